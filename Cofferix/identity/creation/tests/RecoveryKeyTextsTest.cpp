/*
 * Checks the recovery-key step's texts from two sides: the finished strings, and the keys that the
 * creation flow's screen model hands out. Both sides meet in the process-wide main string table,
 * which the cases replace with a small one of their own. Because that table is shared, the fixture
 * has to restore it after each case.
 */
#include <gtest/gtest.h>

#include "CreationFixture.h"
#include "identity/creation/CreateIdentityScreenModels.h"
#include "identity/creation/CreateRecoveryKeyTexts.h"
#include "uikit/strings/Localization.h"

using namespace cofferix;

namespace {

// The five values all differ, so two swapped fields would fail the comparison.
const QHash<QString, QString> kTable{{"create_recovery_key_title", "Title"},
                                     {"reset_create_recovery_key_subtitle", "Subtitle"},
                                     {"reset_create_recovery_key_saved_checkbox_title", "Saved"},
                                     {"reset_create_loosing_recovery_key_checkbox_title", "Losing"},
                                     {"create_recovery_key_button_title", "Continue"}};

// Each case fills the main table itself and leaves the kit's own behind.
class RecoveryKeyScreenTexts : public ::testing::Test {
protected:
    // Restoring in the destructor covers a case that ends early on a failed assertion too.
    ~RecoveryKeyScreenTexts() override { uikit::StringTable::main().restoreDefault(); }
};

TEST_F(RecoveryKeyScreenTexts, FiveKeysReadAnewFromTheTable) {
    uikit::StringTable::main().replace(kTable);
    EXPECT_EQ(createRecoveryKeyTexts(),
              (CreateRecoveryKeyTexts{"Title", "Subtitle", "Saved", "Losing", "Continue"}));

    // The title's key is missing and the button's text is changed. A missing key comes back as the
    // key itself, and "Next" in place of "Continue" shows that the first reading was not kept.
    QHash<QString, QString> lacking = kTable;
    lacking.remove("create_recovery_key_title");
    lacking["create_recovery_key_button_title"] = "Next";
    uikit::StringTable::main().replace(lacking);
    EXPECT_EQ(createRecoveryKeyTexts(),
              (CreateRecoveryKeyTexts{"create_recovery_key_title", "Subtitle", "Saved", "Losing",
                                      "Next"}));
}

TEST_F(RecoveryKeyScreenTexts, TheCreateScreensModelAnswersTheSameKeys) {
    creationtest::CreationRig rig;
    rig.makeViewModel();
    const RecoveryKeyScreenDTO keys = CreateRecoveryKeyScreenModel(*rig.m_viewModel).texts();
    // The model answers keys, not finished texts, so these checks hold before the table is
    // replaced.
    EXPECT_EQ(keys.titleKey, "create_recovery_key_title");
    EXPECT_EQ(keys.subtitleKey, "reset_create_recovery_key_subtitle");
    EXPECT_EQ(keys.firstCheckboxKey, "reset_create_recovery_key_saved_checkbox_title");
    EXPECT_EQ(keys.secondCheckboxKey, "reset_create_loosing_recovery_key_checkbox_title");
    EXPECT_EQ(keys.continueKey, "create_recovery_key_button_title");
    uikit::StringTable::main().replace(kTable);
    const CreateRecoveryKeyTexts texts = createRecoveryKeyTexts();
    // Looking up the model's key gives the same string as the ready-made texts, "Title" here and
    // "Continue" below.
    EXPECT_EQ(uikit::localizedString(keys.titleKey), texts.title);
    EXPECT_EQ(uikit::localizedString(keys.continueKey), texts.buttonTitle);
}

}  // namespace
