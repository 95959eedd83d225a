#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "cxinterface/CXSecretBytes.h"

namespace cofferix {

// What a password screen (new password or its confirmation) asks of its flow: the title, the
// text to restore, where typed text and the primary action go, and the continue button's state.
// The identity creation and the master-password reset each give one. GUI thread.
class PasswordScreenModel {
public:
    virtual ~PasswordScreenModel() = default;

    virtual QString titleKey() const = 0;
    // The text put back when the screen appears; none: the screen's own last text.
    virtual std::optional<CXSecretBytes> restoredPassword() const = 0;
    virtual void passwordChanged(const CXSecretBytes& text) = 0;
    virtual void primaryAction() = 0;
    // The screen's continue button follows `continueEnabled` from now until detach().
    virtual void attach(std::function<void(bool)> continueEnabled) = 0;
    virtual void detach() = 0;
};

}  // namespace cofferix
