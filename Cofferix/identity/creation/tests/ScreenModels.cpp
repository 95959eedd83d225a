/*
 * Records what the screens under test report and answers them with fixed keys and a simple length
 * rule.
 */
#include "ScreenModels.h"

namespace creationtest {

using namespace cofferix;

// The length counts UTF-8 bytes: "abcde" reports false, while three two-byte letters make 6 and
// report true. The text is recorded even when no callback is attached.
void TestPasswordModel::passwordChanged(const CXSecretBytes& text) {
    changes << QString::fromUtf8(text.text().data(), int(text.size()));
    if (m_continueEnabled) {
        m_continueEnabled(text.size() >= 6);
    }
}

RecoveryKeyScreenDTO TestRecoveryModel::texts() const {
    return {QStringLiteral("new_generated_recovery_key_title"),
            QStringLiteral("reset_create_recovery_key_subtitle"),
            QStringLiteral("reset_create_recovery_key_saved_checkbox_title"),
            QStringLiteral("reset_create_loosing_recovery_key_checkbox_title"),
            QStringLiteral("reset_recovery_key_button_title")};
}

ScreenRig::ScreenRig() : capsLock(std::make_unique<FakeKeyboard>(capsLockOn)) {}

ScreenCollaborators ScreenRig::collaborators() {
    // The recorders capture shared pointers by copy, so they stay valid without the rig. The caps
    // lock goes out as a plain pointer, so the rig must outlive its use.
    auto recorded = events;
    auto crumbs = breadcrumbs;
    return {dialogs, [recorded](const TrackableEvent& event) { recorded->push_back(event); },
            [crumbs](const QString& control, const QString& screen) {
                crumbs->append(control + "|" + screen);
            },
            &capsLock};
}

}  // namespace creationtest
