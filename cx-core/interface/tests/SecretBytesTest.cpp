#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "cxinterface/CXSecretBytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes content(const CXSecretBytes& secret) {
    return {secret.bytes().begin(), secret.bytes().end()};
}

template <typename T>
concept Streamable = requires(std::ostream& out, const T& value) {
    out << value;
};

// Key material never reaches a text by accident.
static_assert(!Streamable<CXSecretBytes>);
static_assert(!std::is_convertible_v<CXSecretBytes, std::string>);
static_assert(!std::is_constructible_v<std::string, CXSecretBytes>);

TEST(SecretBytes, ACopyIsASecondAllocationOfTheSameBytes) {
    const CXSecretBytes key(Bytes{1, 2, 3});
    const CXSecretBytes copy = key;
    EXPECT_EQ(content(copy), (Bytes{1, 2, 3}));
    EXPECT_NE(copy.bytes().data(), key.bytes().data());
}

TEST(SecretBytes, AMoveTakesTheAllocationAndLeavesNothingBehind) {
    CXSecretBytes key(Bytes(64, 9));
    const auto* data = key.bytes().data();
    CXSecretBytes moved = std::move(key);
    EXPECT_EQ(moved.bytes().data(), data);
    EXPECT_EQ(moved.size(), 64u);
    EXPECT_TRUE(key.empty());  // NOLINT: the moved-from state is part of the contract
    moved = CXSecretBytes(Bytes{5});
    EXPECT_EQ(content(moved), Bytes{5});
}

TEST(SecretBytes, TextFormsKeepTheirCharacters) {
    const auto secret = CXSecretBytes::fromText("AAEC/w==");
    EXPECT_EQ(secret.text(), "AAEC/w==");
    EXPECT_EQ(secret.size(), 8u);
    EXPECT_TRUE(CXSecretBytes::fromText("").empty());
    EXPECT_TRUE(CXSecretBytes().text().empty());
}

}  // namespace
