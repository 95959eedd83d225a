/*
 * Checks two helpers for secret bytes: a comparison, run over a table of pairs, and a function
 * that turns ordinary text into a secret and wipes the text it came from.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "identity/crypto/SecretBytesTools.h"

namespace {

using cofferix::sameSecret;

struct SecretPair {
    const char* name;
    std::string a;
    std::string b;
    bool same;
};

class SameSecret : public ::testing::TestWithParam<SecretPair> {};

TEST_P(SameSecret, ComparesEveryByte) {
    const auto& c = GetParam();
    const auto a = CXSecretBytes::fromText(c.a);
    const auto b = CXSecretBytes::fromText(c.b);
    EXPECT_EQ(sameSecret(a, b), c.same);
    // The swapped call catches a comparison that stops at the first argument's length: over the 7
    // bytes of "correct" alone, the prefix pair would count as equal.
    EXPECT_EQ(sameSecret(b, a), c.same);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SameSecret,
    ::testing::Values(SecretPair{"equal", "correct horse", "correct horse", true},
                      SecretPair{"both empty", "", "", true},
                      SecretPair{"last byte differs", "correct horse", "correct horsf", false},
                      SecretPair{"first byte differs", "correct horse", "dorrect horse", false},
                      SecretPair{"a prefix", "correct horse", "correct", false},
                      SecretPair{"one empty", "", "x", false},
                      SecretPair{"same length, all differ", "aaaa", "bbbb", false}),
    [](const auto& info) {
        // GoogleTest takes no spaces or commas in these names: "same length, all differ" becomes
        // "same_length__all_differ".
        std::string name = info.param.name;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

TEST(TakeSecretText, LeavesOnlyTheSecretCopyAndAZeroedText) {
    // Cutting 100 characters to 40 leaves old ones in the buffer: index 40 takes the terminator,
    // while 41 to 99 still hold k.
    std::string text(100, 'k');
    text.resize(40);  // characters beyond the size are wiped too
    const CXSecretBytes secret = cofferix::takeSecretText(text);
    EXPECT_EQ(secret.text(), std::string(40, 'k'));
    EXPECT_TRUE(text.empty());
    const std::string_view buffer(text.data(), text.capacity());
    EXPECT_TRUE(std::ranges::all_of(buffer, [](char c) { return c == '\0'; }));
}

}  // namespace
