#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cloudsync/disk/CloudLocker.h"

namespace vexo {
class Logger;
}

namespace cofferix {

// One index below the bound, uniformly drawn.
using RandomIndexSource = std::function<std::uint32_t(std::uint32_t bound)>;

inline constexpr std::string_view kReconcileIdentifierAlphabet =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
inline constexpr std::size_t kReconcileIdentifierLength = 6;

// The system's generator. Identifiers tag log lines and are no secret.
RandomIndexSource systemRandomIndex();

// A reconcile or handle identifier: 6 characters of the alphabet, each drawn on its own.
std::string makeReconcileIdentifier(const RandomIndexSource& source = systemRandomIndex());

// The lines of one pass of the cloud locker list reconciler, each ending with the pass's tag.
// Immutable after construction; any thread. `logger` must outlive it.
class CloudLockersListReconcilerLogger {
public:
    explicit CloudLockersListReconcilerLogger(
        vexo::Logger& logger, const RandomIndexSource& source = systemRandomIndex());

    void startReconcileProcess() const;
    void masterPasswordUnlocked() const;
    void fetchIdentityItems() const;
    void log(const std::string& message) const;
    void error(const std::string& message) const;

    // " reconcileID: " and the identifier.
    const std::string& reconcileId() const { return m_reconcileId; }
    // Handed to the pass's instruction handler.
    const std::string& reconcileIdentifier() const { return m_reconcileIdentifier; }

private:
    vexo::Logger& m_logger;
    std::string m_reconcileId;
    std::string m_reconcileIdentifier;
};

// The lines of one run of the instruction handler: each followed by the pass's tag, then the
// run's. Immutable after construction; any thread. `logger` must outlive it.
class ReconcileInstructionsHandlerLogger {
public:
    ReconcileInstructionsHandlerLogger(const std::string& reconcileIdentifier,
                                       const std::string& handleIdentifier, vexo::Logger& logger);

    void handleInstructionsStart() const;
    void createInstructionsStart() const;
    void createInstructionsComplete() const;
    void deleteInstructionStart(const std::vector<CloudLocker>& instructions) const;
    void deleteInstructionComplete() const;
    void renameInstructionStart(const std::vector<CloudLocker>& instructions) const;
    void renameInstructionComplete() const;
    void removeAcessInstructionStart(const std::vector<CloudLocker>& instructions) const;
    void removeAccessInstructionComplete() const;
    void handleInstructionsComplete() const;

    const std::string& reconcileID() const { return m_reconcileID; }
    const std::string& handleId() const { return m_handleId; }

private:
    void line(std::string text, const char* function) const;

    std::string m_reconcileID;
    std::string m_handleId;
    vexo::Logger& m_logger;
};

}  // namespace cofferix
