/*
 * Pins the exact messages and levels that the two reconcile loggers write, and the form of the
 * identifiers they carry. Each logger test puts its calls in a table beside the expected lines,
 * runs the calls in order and then compares the table with what the capture recorded. A counting
 * index source makes the pass identifier predictable there; the last test uses the system's
 * generator.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "api/testing/RecordingDoubles.h"
#include "cloudsync/disk/ReconcileLog.h"

namespace cofferix {
namespace {

// Indices 0, 1, 2, ... in turn: identifiers the test can spell.
RandomIndexSource countingSource() {
    // The counter is shared because copying a std::function copies the lambda: each copy then goes
    // on counting instead of starting again at 0. Six draws from 0 give "abcdef".
    auto next = std::make_shared<std::uint32_t>(0);
    return [next](std::uint32_t bound) { return (*next)++ % bound; };
}

// One call and the line it must produce. Building the table writes nothing; the line appears when
// `write` runs.
struct GoldenLine {
    std::function<void()> write;
    std::string level;
    std::string message;
};

// Every line as the log file holds it: "... [<level>] ... > <message>" (the capture's lines name
// no function).
void expectLines(const apitest::LogCapture& log, const std::vector<GoldenLine>& golden) {
    const std::vector<std::string> lines = log.lines();
    // ASSERT leaves this helper at once, so the loop below never indexes past the captured lines.
    ASSERT_EQ(lines.size(), golden.size());
    for (std::size_t i = 0; i < golden.size(); ++i) {
        // With "> " in front, the message is matched from its first character, so additional text
        // before it fails as well.
        const std::string tail = "> " + golden[i].message;
        EXPECT_TRUE(lines[i].ends_with(tail)) << lines[i] << "\nwanted the end: " << tail;
        EXPECT_NE(lines[i].find("[" + golden[i].level + "]"), std::string::npos) << lines[i];
    }
}

TEST(ReconcileLogLines, TheReconcilersLinesCarryThePassTag) {
    apitest::LogCapture log;
    const CloudLockersListReconcilerLogger logger(log.logger(), countingSource());
    EXPECT_EQ(logger.reconcileIdentifier(), "abcdef");
    EXPECT_EQ(logger.reconcileId(), " reconcileID: abcdef");
    const std::vector<GoldenLine> golden = {
        {[&] { logger.startReconcileProcess(); }, "Info",
         "Reconcile: Start reconcile process  reconcileID: abcdef"},
        {[&] { logger.masterPasswordUnlocked(); }, "Info",
         "Reconcile: Master password unlock  reconcileID: abcdef"},
        {[&] { logger.fetchIdentityItems(); }, "Info",
         "Reconcile: Fetch items  reconcileID: abcdef"},
        {[&] { logger.log("fetched data from /items endpoint 3"); }, "Info",
         "Reconcile: + fetched data from /items endpoint 3 +   reconcileID: abcdef"},
        {[&] { logger.log(""); }, "Info", "Reconcile: +  +   reconcileID: abcdef"},
        {[&] { logger.error("error occured during fetching items from cloud: offline"); }, "Error",
         "Reconcile: + error occured during fetching items from cloud: offline +   reconcileID: "
         "abcdef"},
    };
    // Lines are compared by position, so the calls must run in table order with no other logging
    // between them.
    for (const GoldenLine& line : golden) {
        line.write();
    }
    expectLines(log, golden);
}

TEST(ReconcileLogLines, TheHandlersLinesCarryThePassTagThenItsOwn) {
    apitest::LogCapture log;
    // The identifiers are passed bare; the labels " reconcileID: " and " handleID: " are added by
    // the logger.
    const ReconcileInstructionsHandlerLogger logger("abcdef", "XYZ012", log.logger());
    const std::string tags = " reconcileID: abcdef handleID: XYZ012";
    // Parentheses make two and three default lockers. Their content does not matter, as only the
    // count is logged; the empty list further down must give 0.
    const std::vector<CloudLocker> two(2), three(3);
    const std::vector<GoldenLine> golden = {
        {[&] { logger.handleInstructionsStart(); }, "Info",
         "Reconcile: Handle instructions start " + tags},
        {[&] { logger.createInstructionsStart(); }, "Info",
         "Reconcile: Handle instructions create lockers start" + tags},
        {[&] { logger.createInstructionsComplete(); }, "Info",
         "Reconcile: Handle instructions create lockers completion" + tags},
        {[&] { logger.deleteInstructionStart(two); }, "Info",
         "Reconcile: Handle instructions delete lockers 2" + tags},
        {[&] { logger.deleteInstructionComplete(); }, "Info",
         "Reconcile: Handle instructions delete lockers completion" + tags},
        {[&] { logger.renameInstructionStart(three); }, "Info",
         "Reconcile: Handle instructions rename lockers 3" + tags},
        {[&] { logger.renameInstructionComplete(); }, "Info",
         "Reconcile: Handle instructions rename lockers completion" + tags},
        {[&] { logger.removeAcessInstructionStart({}); }, "Info",
         "Reconcile: Handle instructions remove access lockers 0" + tags},
        {[&] { logger.removeAccessInstructionComplete(); }, "Info",
         "Reconcile: Handle instructions remove access lockers completion" + tags},
        {[&] { logger.handleInstructionsComplete(); }, "Info",
         "Reconcile: Handle instructions complete" + tags},
    };
    for (const GoldenLine& line : golden) {
        line.write();
    }
    expectLines(log, golden);
    EXPECT_EQ(logger.reconcileID(), " reconcileID: abcdef");
    EXPECT_EQ(logger.handleId(), " handleID: XYZ012");
}

TEST(ReconcileLogLines, IdentifiersAreSixCharactersOfTheAlphabet) {
    apitest::LogCapture log;
    const CloudLockersListReconcilerLogger first(log.logger());
    const CloudLockersListReconcilerLogger second(log.logger());
    // There are 62^6, about 57 billion, identifiers, so two equal ones in a row are not a
    // practical concern.
    EXPECT_NE(first.reconcileIdentifier(), second.reconcileIdentifier());

    // A thousand identifiers make 6000 draws, about 97 for each of the 62 characters, so a
    // character that is still missing at the end points to a range that is cut short.
    std::set<char> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string identifier = makeReconcileIdentifier();
        ASSERT_EQ(identifier.size(), 6u);
        for (const char c : identifier) {
            ASSERT_NE(kReconcileIdentifierAlphabet.find(c), std::string_view::npos) << identifier;
            seen.insert(c);
        }
    }
    // Each character was checked against the alphabet above, so 62 different ones mean that all of
    // it was reached.
    EXPECT_EQ(seen.size(), 62u);
    // The source decides each character: the last index is the last letter of the alphabet.
    EXPECT_EQ(makeReconcileIdentifier([](std::uint32_t bound) { return bound - 1; }), "999999");
}

}  // namespace
}  // namespace cofferix
