/*
 * Builds the text of the reconcile log lines and hands each one to a vexo::Logger, tagged so that
 * the lines of one pass can be picked out of a shared log. The pass logger draws its identifier
 * once, at construction; the handler logger receives that identifier and one of its own as text,
 * and puts both tags after each message. The methods change no state, so no order of calls is
 * enforced here. The tests compare the texts with their spacing, so a changed blank is a changed
 * line.
 */
#include "cloudsync/disk/ReconcileLog.h"

#include <QRandomGenerator>

#include "VexoLogger/Logger.h"

namespace cofferix {

namespace {

vexo::LogCall reconcileCall(const char* function) {
    return vexo::LogCall{.function = function};
}

// Only the number of instructions reaches the log, not their contents: two lockers give "...
// delete lockers 2", an empty list "... 0". The text has to bring its own trailing space.
std::string counted(const char* text, const std::vector<CloudLocker>& instructions) {
    return text + std::to_string(instructions.size());
}

}  // namespace

RandomIndexSource systemRandomIndex() {
    // bounded() excludes its argument, so a bound of 62 gives 0 to 61, each a valid index of the
    // alphabet.
    return [](std::uint32_t bound) { return QRandomGenerator::system()->bounded(bound); };
}

std::string makeReconcileIdentifier(const RandomIndexSource& source) {
    std::string identifier;
    identifier.reserve(kReconcileIdentifierLength);
    const auto size = static_cast<std::uint32_t>(kReconcileIdentifierAlphabet.size());
    for (std::size_t i = 0; i < kReconcileIdentifierLength; ++i) {
        // The remainder keeps the index inside the alphabet even for a source that ignores its
        // bound. For one that obeys it nothing changes: 61 % 62 is 61, the character '9'.
        identifier.push_back(kReconcileIdentifierAlphabet[source(size) % size]);
    }
    return identifier;
}

CloudLockersListReconcilerLogger::CloudLockersListReconcilerLogger(vexo::Logger& logger,
                                                                   const RandomIndexSource& source)
    : m_logger(logger), m_reconcileIdentifier(makeReconcileIdentifier(source)) {
    // Set in the body, not in the initialiser list: m_reconcileId is declared before
    // m_reconcileIdentifier, so there it would be built from a string not yet constructed.
    m_reconcileId = " reconcileID: " + m_reconcileIdentifier;
}

void CloudLockersListReconcilerLogger::startReconcileProcess() const {
    // The text ends with a space and the tag begins with one, which puts two spaces before
    // "reconcileID:".
    m_logger.info("Reconcile: Start reconcile process " + m_reconcileId,
                  reconcileCall("startReconcileProcess()"));
}

void CloudLockersListReconcilerLogger::masterPasswordUnlocked() const {
    m_logger.info("Reconcile: Master password unlock " + m_reconcileId,
                  reconcileCall("masterPasswordUnlocked()"));
}

void CloudLockersListReconcilerLogger::fetchIdentityItems() const {
    m_logger.info("Reconcile: Fetch items " + m_reconcileId, reconcileCall("fetchIdentityItems()"));
}

void CloudLockersListReconcilerLogger::log(const std::string& message) const {
    // An empty message keeps both plus signs, and three spaces precede "reconcileID:", two from
    // here and one from the tag.
    m_logger.info("Reconcile: + " + message + " +  " + m_reconcileId, reconcileCall("log(_:)"));
}

void CloudLockersListReconcilerLogger::error(const std::string& message) const {
    m_logger.error("Reconcile: + " + message + " +  " + m_reconcileId, reconcileCall("error(_:)"));
}

ReconcileInstructionsHandlerLogger::ReconcileInstructionsHandlerLogger(
    const std::string& reconcileIdentifier, const std::string& handleIdentifier,
    vexo::Logger& logger)
    : m_reconcileID(" reconcileID: " + reconcileIdentifier),
      m_handleId(" handleID: " + handleIdentifier),
      m_logger(logger) {}

// The handler's methods all write through here, so the order of the tags, pass before run, is
// fixed in one place. `function` is the caller's name for the log call, since the logger would
// otherwise be told of this helper.
void ReconcileInstructionsHandlerLogger::line(std::string text, const char* function) const {
    m_logger.info(text + m_reconcileID + m_handleId, reconcileCall(function));
}

void ReconcileInstructionsHandlerLogger::handleInstructionsStart() const {
    line("Reconcile: Handle instructions start ", "handleInstructionsStart()");
}

void ReconcileInstructionsHandlerLogger::createInstructionsStart() const {
    line("Reconcile: Handle instructions create lockers start", "createInstructionsStart()");
}

void ReconcileInstructionsHandlerLogger::createInstructionsComplete() const {
    line("Reconcile: Handle instructions create lockers completion",
         "createInstructionsComplete()");
}

void ReconcileInstructionsHandlerLogger::deleteInstructionStart(
    const std::vector<CloudLocker>& instructions) const {
    line(counted("Reconcile: Handle instructions delete lockers ", instructions),
         "deleteInstructionStart(_:)");
}

void ReconcileInstructionsHandlerLogger::deleteInstructionComplete() const {
    line("Reconcile: Handle instructions delete lockers completion", "deleteInstructionComplete()");
}

void ReconcileInstructionsHandlerLogger::renameInstructionStart(
    const std::vector<CloudLocker>& instructions) const {
    line(counted("Reconcile: Handle instructions rename lockers ", instructions),
         "renameInstructionStart(_:)");
}

void ReconcileInstructionsHandlerLogger::renameInstructionComplete() const {
    line("Reconcile: Handle instructions rename lockers completion", "renameInstructionComplete()");
}

void ReconcileInstructionsHandlerLogger::removeAcessInstructionStart(
    const std::vector<CloudLocker>& instructions) const {
    line(counted("Reconcile: Handle instructions remove access lockers ", instructions),
         "removeAcessInstructionStart(_:)");
}

void ReconcileInstructionsHandlerLogger::removeAccessInstructionComplete() const {
    line("Reconcile: Handle instructions remove access lockers completion",
         "removeAccessInstructionComplete()");
}

void ReconcileInstructionsHandlerLogger::handleInstructionsComplete() const {
    line("Reconcile: Handle instructions complete", "handleInstructionsComplete()");
}

}  // namespace cofferix
