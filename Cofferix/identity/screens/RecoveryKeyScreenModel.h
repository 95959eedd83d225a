#pragma once

#include <QString>
#include <functional>

#include "common/analytics/EventCategory.h"
#include "uikit/alerts/AlertContents.h"

class CXSecretBytes;

namespace cofferix {

// The five texts of a recovery-key screen, as localisation keys.
struct RecoveryKeyScreenDTO {
    QString titleKey;
    QString subtitleKey;
    QString firstCheckboxKey;
    QString secondCheckboxKey;
    QString continueKey;
};

// What the model tells its screen.
class RecoveryKeyScreenObserver {
public:
    virtual ~RecoveryKeyScreenObserver() = default;
    virtual void showProgress() = 0;
    virtual void hideProgress() = 0;
    virtual void showAlert(const uikit::AlertInformationDataProviding& alert) = 0;
};

// What a recovery-key screen asks of its flow (the identity creation or the recovery-key
// reset): its texts and event category, the key, where the boxes and continue go, and what is
// dropped when the screen goes. GUI thread.
class RecoveryKeyScreenModel {
public:
    virtual ~RecoveryKeyScreenModel() = default;

    virtual RecoveryKeyScreenDTO texts() const = 0;
    virtual EventCategory category() const = 0;
    // Starts what must end before the key can be shown; `ready` runs on the GUI thread once it
    // has (at once when there is nothing to wait for), not at all when the screen went first.
    virtual void prepare(std::function<void()> ready) = 0;
    // The plain key; null when there is none.
    virtual const CXSecretBytes* recoveryKey() const = 0;
    virtual void checkboxesChanged(bool bothTicked) = 0;
    virtual void continueAction() = 0;
    // The screen goes: the model drops what it held for it and stops telling `observer`.
    virtual void leave() = 0;
    virtual void attach(RecoveryKeyScreenObserver* observer) = 0;
};

}  // namespace cofferix
