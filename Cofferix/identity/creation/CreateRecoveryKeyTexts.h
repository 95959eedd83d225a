#pragma once

#include <QString>

#include "identity/screens/RecoveryKeyScreenModel.h"

namespace cofferix {

// The create-recovery-key screen's texts, in the order of its controls.
struct CreateRecoveryKeyTexts {
    QString title;
    QString subtitle;
    QString savedCheckboxTitle;
    QString losingCheckboxTitle;
    QString buttonTitle;

    bool operator==(const CreateRecoveryKeyTexts&) const = default;
};

// The screen's five localisation keys, the one table of them.
const RecoveryKeyScreenDTO& createRecoveryKeyKeys();

// Each key looked up anew in the main string table (a key it lacks is shown as the key). GUI
// thread.
CreateRecoveryKeyTexts createRecoveryKeyTexts();

}  // namespace cofferix
