/*
 * Checks that text meant for the transfer log loses Authorization values and URL queries while the
 * text around them stays.
 */
#include <gtest/gtest.h>

#include "cxnet/curl/TransferLog.h"

using cxnet::curl::redactHeaders;
using cxnet::curl::redactUrls;

TEST(TransferLog, AuthorizationIsMaskedWhateverItsSpelling) {
    EXPECT_EQ(redactHeaders("Authorization: Bearer token:SECRET"), "Authorization: <hidden>");
    // Masking ends at the line break, so the next header survives.
    EXPECT_EQ(redactHeaders("authorization: Bearer token:SECRET\r\nX: 1\r\n"),
              "authorization: <hidden>\r\nX: 1\r\n");
    // The output has a space after the colon even where the input had none.
    EXPECT_EQ(redactHeaders("Content-Type: application/json\r\nAUTHORIZATION:SECRET\r\n"),
              "Content-Type: application/json\r\nAUTHORIZATION: <hidden>\r\n");
}

TEST(TransferLog, QueriesOfUrlsAreCut) {
    EXPECT_EQ(redactHeaders("PUT /bucket/part?X-Sig=abc&e=1 HTTP/1.1\r\nHost: h\r\n"),
              "PUT /bucket/part HTTP/1.1\r\nHost: h\r\n");
    EXPECT_EQ(redactHeaders("Location: https://h.example/x?sig=abc\r\n"),
              "Location: https://h.example/x\r\n");
    // The closing quote ends the query and is kept.
    EXPECT_EQ(redactUrls("Issue another request to this URL: 'https://h/x?sig=1' now"),
              "Issue another request to this URL: 'https://h/x' now");
    EXPECT_EQ(redactUrls("a https://h/x?q b http://g/y?r"), "a https://h/x b http://g/y");
    // A question mark outside a URL is ordinary text.
    EXPECT_EQ(redactUrls("no url? here"), "no url? here");
}
