/*
 * Checks how the user agent is put together from an app version and a kernel release, first with
 * given texts and then with the running system. The table fixes the exact output for given inputs,
 * the bundle tests cover where the version comes from, and the last test joins both for the main
 * bundle.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "VexoLogger/Bundle.h"
#include "VexoLogger/BundleInfo.h"
#include "common/device/BundleInformation.h"

namespace cofferix {
namespace {

struct AgentCase {
    const char* name;
    std::optional<QString> version;
    QString kernelRelease;
    QString expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name on failure instead
// of the raw bytes of the struct.
void PrintTo(const AgentCase& c, std::ostream* out) {
    *out << c.name;
}

class UserAgent : public testing::TestWithParam<AgentCase> {};

TEST_P(UserAgent, NamesTheVersionAndTheKernel) {
    const AgentCase& c = GetParam();
    EXPECT_EQ(userAgent(c.version, c.kernelRelease), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserAgent,
    testing::Values(
        AgentCase{"debianKernel", "1.2.3", "6.1.0-18-amd64",
                  "VexoApp Linux (regular/1.2.3) Linux/6.1.0"},
        AgentCase{"noPatchLevel", "1.2.3", "6.1", "VexoApp Linux (regular/1.2.3) Linux/6.1.0"},
        AgentCase{"cloudKernel", std::nullopt, "5.10.0-28-cloud-amd64",
                  "VexoApp Linux (regular/) Linux/5.10.0"},
        AgentCase{"plainRelease", std::nullopt, "4.19.0", "VexoApp Linux (regular/) Linux/4.19.0"},
        AgentCase{"fourNumbers", "2.0", "6.8.12.3-x", "VexoApp Linux (regular/2.0) Linux/6.8.12"},
        AgentCase{"noNumbers", "2.0", "custom", "VexoApp Linux (regular/2.0) Linux/0.0.0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BundleInformation, AnEmptyOrAbsentVersionIsNone) {
    using Info = vexo::Bundle::InfoDictionary;
    const std::string key = "CFBundleShortVersionString";
    EXPECT_EQ(shortVersionString(vexo::Bundle(std::nullopt, std::nullopt)), std::nullopt);
    EXPECT_EQ(shortVersionString(vexo::Bundle("a.b", Info{})), std::nullopt);
    EXPECT_EQ(shortVersionString(vexo::Bundle("a.b", Info{{key, ""}})), std::nullopt);
    EXPECT_EQ(shortVersionString(vexo::Bundle("a.b", Info{{key, "3.4.5"}})), "3.4.5");
    EXPECT_TRUE(userAgent(vexo::Bundle(std::nullopt, std::nullopt))
                    .startsWith("VexoApp Linux (regular/) Linux/"));
}

TEST(BundleInformation, TheMainBundleCarriesTheProjectVersionAndTheRunningKernel) {
    // Built from pointer and length, so the text needs no terminating zero.
    const QString version = QString::fromUtf8(vexo::bundleinfo::shortVersion.data(),
                                              int(vexo::bundleinfo::shortVersion.size()));
    EXPECT_EQ(shortVersionString(*vexo::Bundle::main()), version);
    const QString agent = userAgent(*vexo::Bundle::main());
    EXPECT_EQ(agent, "VexoApp Linux (regular/" + version + ") Linux/" +
                         kernelVersion(runningKernelRelease()));
    // The comparison above uses `kernelVersion` for the expected text, so this pattern checks the
    // three-number form on its own.
    EXPECT_TRUE(QRegularExpression(R"(Linux/\d+\.\d+\.\d+$)").match(agent).hasMatch())
        << agent.toStdString();
}

}  // namespace
}  // namespace cofferix
