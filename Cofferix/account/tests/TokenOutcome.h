#pragma once

#include <QString>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "account/token/VaultTokenService.h"
#include "core/testing/FakeCore.h"

namespace accounttest {

// How one subscription of refreshToken() ended; filled in on the thread that delivers it.
struct TokenOutcome {
    mutable std::mutex mutex;
    std::vector<QString> tokens;
    int errors = 0;
    int ends = 0;

    bool ended() const {
        std::lock_guard lock(mutex);
        return ends > 0;
    }
};

// Subscribes on the calling thread.
inline void subscribe(cofferix::VaultTokenService& service,
                      const std::shared_ptr<TokenOutcome>& outcome) {
    service.refreshToken().subscribe(
        [outcome](const QString& token) {
            std::lock_guard lock(outcome->mutex);
            outcome->tokens.push_back(token);
        },
        [outcome](rx::Error) {
            std::lock_guard lock(outcome->mutex);
            ++outcome->errors;
            ++outcome->ends;
        },
        [outcome] {
            std::lock_guard lock(outcome->mutex);
            ++outcome->ends;
        });
}

// The tokens handed to the core, in order.
inline std::vector<std::string> coreTokens(const coretest::FakeCore& core) {
    std::vector<std::string> tokens;
    for (const auto& call : core.calls()) {
        if (call.operation == "updateToken") {
            tokens.push_back(call.arguments.at(0));
        }
    }
    return tokens;
}

}  // namespace accounttest
