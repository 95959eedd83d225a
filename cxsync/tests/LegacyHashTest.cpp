#include "sync/journal/LegacyHash.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using cxsync::journal::helpers::legacy_hash;

struct HashCase {
    std::string text;
    std::int64_t hash;
};

void PrintTo(const HashCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class LegacyHashTest : public ::testing::TestWithParam<HashCase> {};

TEST_P(LegacyHashTest, MatchesStoredJournals) {
    EXPECT_EQ(legacy_hash(GetParam().text), GetParam().hash);
}

// "abc" is the value the journals already on disk carry. The prefixes of the alphabet cover a
// tail only (23 bytes), one whole block (24) and a block plus a tail (25); their values come from
// a separate script of the published 64-bit hash, cross-checked on "abc".
INSTANTIATE_TEST_SUITE_P(
    Texts, LegacyHashTest,
    ::testing::Values(HashCase{"", -1}, HashCase{"abc", -7155887566424083901LL},
                      HashCase{"abcdefghijklmnopqrstuvw", -2518974035762638620LL},
                      HashCase{"abcdefghijklmnopqrstuvwx", -6239144262267182727LL},
                      HashCase{"abcdefghijklmnopqrstuvwxy", -8150853709585597996LL},
                      HashCase{"Documents/R\xc3\xa9sum\xc3\xa9.pdf", -228244056263906290LL}));

}  // namespace
