/*
 * Holds the localisation keys of the create-recovery-key screen in one table and turns them into
 * texts on demand.
 */
#include "identity/creation/CreateRecoveryKeyTexts.h"

#include "uikit/strings/Localization.h"

namespace cofferix {

const RecoveryKeyScreenDTO& createRecoveryKeyKeys() {
    // Built on the first call and then shared, so the returned reference stays valid until the
    // program ends. The initialiser goes by position: swapping two lines would put the wrong text
    // on a control without a compile error.
    static const RecoveryKeyScreenDTO keys{
        QStringLiteral("create_recovery_key_title"),
        QStringLiteral("reset_create_recovery_key_subtitle"),
        QStringLiteral("reset_create_recovery_key_saved_checkbox_title"),
        QStringLiteral("reset_create_loosing_recovery_key_checkbox_title"),
        QStringLiteral("create_recovery_key_button_title")};
    return keys;
}

CreateRecoveryKeyTexts createRecoveryKeyTexts() {
    const RecoveryKeyScreenDTO& keys = createRecoveryKeyKeys();
    return {uikit::localizedString(keys.titleKey), uikit::localizedString(keys.subtitleKey),
            uikit::localizedString(keys.firstCheckboxKey),
            uikit::localizedString(keys.secondCheckboxKey),
            uikit::localizedString(keys.continueKey)};
}

}  // namespace cofferix
