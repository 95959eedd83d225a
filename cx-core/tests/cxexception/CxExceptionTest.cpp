/*
 * Checks how an exception turns its category, type and optional message into a numeric code, a
 * text and log lines. The code is category * 100000 + type; the text pads the category to two
 * digits and the type to five. Logging happens during construction, so the tests start a
 * LogCapture before they build the exceptions. The last test runs the same rules through two
 * derived exception types.
 */
#include <gtest/gtest.h>

#include "cxexception/CxCoreException.h"
#include "cxexception/CxException.h"
#include "cxexception/ZkApiException.h"
#include "support/LogCapture.h"

namespace {

// One row of the table: the first three fields go into the exception, code and text are what must
// come out.
struct CodeCase {
    std::uint8_t category;
    std::uint32_t type;
    // Absent and empty differ: no message ends the text after the type, while an empty one still
    // adds the colon and space, as in "Error 07-00012: ".
    std::optional<std::string> message;
    std::uint32_t code;
    std::string text;
};

class CxExceptionCodes : public testing::TestWithParam<CodeCase> {};

TEST_P(CxExceptionCodes, CodeAndTextFollowCategoryAndType) {
    const CodeCase& c = GetParam();
    const cxexception::CxException error(c.category, c.type, c.message, cxlog::Level::off);
    EXPECT_EQ(error.errorCategory(), c.category);
    EXPECT_EQ(error.errorType(), c.type);
    EXPECT_EQ(error.errorCode(), c.code);
    // The static helpers must agree with the constructed object.
    EXPECT_EQ(cxexception::CxException::generateErrorCode(c.category, c.type), c.code);
    EXPECT_STREQ(error.what(), c.text.c_str());
    EXPECT_EQ(cxexception::CxException::generateErrorMessage(c.category, c.type, c.message),
              c.text);
}

// A type above 99999 carries into the category digits: 4 * 100000 + 123456 = 523456. So codes are
// not unique: 5/5 and 4/100005 both give 500005, and only category, type and text tell them apart.
// Padding sets a minimum width and cuts nothing, as 255 and 123456 show.
INSTANTIATE_TEST_SUITE_P(
    Table, CxExceptionCodes,
    testing::Values(CodeCase{1, 3, std::nullopt, 100003, "Error 01-00003"},
                    CodeCase{10, 1002, std::string("x"), 1001002, "Error 10-01002: x"},
                    CodeCase{7, 12, std::string(), 700012, "Error 07-00012: "},
                    CodeCase{4, 123456, std::nullopt, 523456, "Error 04-123456"},
                    CodeCase{5, 5, std::nullopt, 500005, "Error 05-00005"},
                    CodeCase{4, 100005, std::nullopt, 500005, "Error 04-100005"},
                    CodeCase{0, 0, std::string("none"), 0, "Error 00-00000: none"},
                    CodeCase{255, 99999, std::nullopt, 25599999, "Error 255-99999"},
                    CodeCase{1, 2000, std::string("Decode from base64 failed"), 102000,
                             "Error 01-02000: Decode from base64 failed"}),
    [](const testing::TestParamInfo<CodeCase>& info) {
        // Test names may hold only letters, digits and underscores and must be unique, which the
        // index ensures. The message counts as present even when empty, so the third row becomes
        // "Category7Type12WithText_2".
        return "Category" + std::to_string(info.param.category) + "Type" +
               std::to_string(info.param.type) + (info.param.message ? "WithText" : "") + "_" +
               std::to_string(info.index);
    });

TEST(CxException, ConstructionLogsTheCodeAtTheGivenLevelAndTheTextAtDebug) {
    cxtest::LogCapture log;
    // Gives two lines: the bare code at error level, then the code with the text at debug.
    const cxexception::CxException logged(7, 2038, std::string("T"), cxlog::Level::error);
    const cxexception::CxException bare(7, 5, std::nullopt, cxlog::Level::warning);
    const cxexception::CxException chatty(7, 6, std::string("D"), cxlog::Level::debug);
    // Level off silences the debug line with the text as well.
    const cxexception::CxException silent(6, 2, std::string("quiet"), cxlog::Level::off);
    const std::string text = log.text();
    EXPECT_NE(text.find("[E]"), std::string::npos) << text;
    // The newline in the pattern matters: without it the line that carries the text would match
    // too.
    EXPECT_NE(text.find("[cxexception] Error 07-02038\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[cxexception] Error 07-02038: T\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[cxexception] Error 07-00005\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[cxexception] Error 07-00006: D\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("quiet"), std::string::npos);
}

// At the shipped levels a text naming a file of a locker stays out of the log.
TEST(CxException, AboveDebugTheTextStaysOutOfTheLog) {
    // Info level drops the debug line, so the code is logged without the file name.
    cxtest::LogCapture log({"cxexception"}, cxlog::Level::info);
    const cxexception::CxException error(8, 1, std::string("failed to open 'Tax return.pdf'"),
                                         cxlog::Level::error);
    const std::string text = log.text();
    EXPECT_NE(text.find("[cxexception] Error 08-00001\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Tax return"), std::string::npos) << text;
}

TEST(CxException, CopiesKeepEverything) {
    const cxexception::CxException original(9, 42, std::string("m"), cxlog::Level::off);
    const cxexception::CxException copy = original;
    // 9 * 100000 + 42.
    EXPECT_EQ(copy.errorCode(), 900042u);
    EXPECT_STREQ(copy.what(), original.what());
}

// No LogCapture is alive here, yet the constructor asks for a line at error level.
TEST(CxException, BeforeLoggingIsSetUpNothingIsWrittenAndNothingFails) {
    EXPECT_NO_THROW(cxexception::CxException(3, 1, std::string("early"), cxlog::Level::error));
}

}  // namespace

namespace {

TEST(CoreExceptions, VaultsAndCoreCategoriesFormTheirCodes) {
    const zkapi::ZkApiException signature(zkapi::ZkApiException::SignatureValidationFailed,
                                          "Signature validation failed");
    EXPECT_EQ(signature.errorCode(), 302000u);
    EXPECT_STREQ(signature.what(), "Error 03-02000: Signature validation failed");
    const zkapi::ZkApiException bare(zkapi::ZkApiException::InvalidRecoveryKeySize);
    // Without a message argument this type passes an empty text and not an absent one, hence the
    // trailing colon and space.
    EXPECT_STREQ(bare.what(), "Error 03-01000: ");
    const cxcore::CxCoreException token(cxcore::CxCoreException::MissingToken,
                                        "Token wasn't provided");
    EXPECT_EQ(token.errorCode(), 701004u);
    EXPECT_STREQ(token.what(), "Error 07-01004: Token wasn't provided");
    // Category and codes stay readable through the base class, so a handler for CxException can
    // use them.
    const cxexception::CxException& base = token;
    EXPECT_EQ(base.errorCategory(), 7);
}

}  // namespace
