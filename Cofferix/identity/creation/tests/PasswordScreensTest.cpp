/*
 * Drives the create and confirm password screens with real Qt key and mouse events and reads the
 * widgets back. The fixture's open() puts either the identity creation's model or a test model
 * behind the screen, brings the creation flow to the matching step and shows the window. Two
 * further suites reuse the fixture through empty subclasses: one follows Continue into the flow,
 * the breadcrumbs and the events, the other checks the message under the field. The screen must be
 * destroyed before the rig is settled.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <vector>

#include "ScreenModels.h"
#include "identity/creation/CreateIdentityScreenModels.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/strings/Localization.h"
#include "uikit/textfields/LockerSecureTextField.h"
#include "uikit/textfields/LockerTextField.h"

using namespace cofferix;
using namespace creationtest;

namespace {

using Kind = PasswordEntryViewController::Kind;
using Entry = CreateIdentityPasswordScreenModel::Entry;

// The kind picks the controller class and, for the creation model, how far the flow is advanced
// before the screen opens.
struct Variant {
    const char* name;
    Kind kind;
    bool creation;  // the identity creation's model; else the resets' test model
};

// Typed as the keyboard would, also characters beyond ASCII.
void type(QWidget* field, const QString& text) {
    for (const QChar c : text) {
        // The line edit inserts the event's text, so the key code may stay unknown.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        // Delivery is synchronous: the event can live on the stack, and the field has its new text
        // when the call returns.
        QApplication::sendEvent(field, &press);
    }
}

// Lets GoogleTest print the variant's name instead of its raw bytes.
void PrintTo(const Variant& variant, std::ostream* out) {
    *out << variant.name;
}

class PasswordScreens : public ::testing::TestWithParam<Variant>, public CreationRig {
public:
    void SetUp() override {
        storeUser(std::string(kUuid));
        makeViewModel();
    }
    // The screen goes first because its model was built on a reference to the rig's view model.
    void TearDown() override {
        m_screen.reset();
        settle();
    }

    // The screen of the variant; `earlier` is what the flow holds from an earlier visit.
    PasswordEntryViewController& open(const QString& earlier = {}) {
        std::shared_ptr<PasswordScreenModel> model;
        if (GetParam().creation) {
            const bool confirm = GetParam().kind == Kind::confirm;
            // The earlier text lands where the screen will look for it. For confirm, the first
            // entry is always \"secret1\" and the earlier text becomes the confirmation. For
            // create, the earlier text is the password itself.
            m_viewModel->updatePassword(text(confirm ? QStringLiteral("secret1") : earlier));
            if (confirm) {
                // The confirmation step is reached only through an accepted first entry, so the
                // password is set before this call.
                m_viewModel->continueFromPassword();
                m_viewModel->updateConfirmation(text(earlier));
            }
            model = std::make_shared<CreateIdentityPasswordScreenModel>(
                *m_viewModel, confirm ? Entry::confirmation : Entry::password);
        } else {
            m_testModel = std::make_shared<TestPasswordModel>();
            // With no earlier text the test model's restored value is left as constructed.
            if (!earlier.isEmpty()) {
                m_testModel->restored = text(earlier);
            }
            model = m_testModel;
        }
        // The class follows the kind alone, so both classes run with both models.
        if (GetParam().kind == Kind::create) {
            m_screen = std::make_unique<CreatePasswordViewController>(model, m_rig.collaborators());
        } else {
            m_screen =
                std::make_unique<ConfirmPasswordViewController>(model, m_rig.collaborators());
        }
        m_screen->resize(700, 500);
        m_screen->show();
        // Qt gives the keyboard focus only inside the active window, and the focus checks depend
        // on it.
        QApplication::setActiveWindow(m_screen.get());
        // A fatal ASSERT cannot be used here, since it returns without a value and this method
        // returns a reference.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_screen.get()));
        return *m_screen;
    }

    // The flag is changed before the refresh, so that the refresh sees the new state.
    void setCapsLock(bool on) {
        *m_rig.capsLockOn = on;
        m_rig.capsLock.refresh();
    }
    // Reads a property by name; if it is absent, the result is an empty string and the comparison
    // fails.
    QString imageName() const {
        return m_screen->capsLockIndicatorImage()->property("imageName").toString();
    }

    // Declared before the screen and therefore destroyed after it, as the screen is built with
    // this rig's collaborators.
    ScreenRig m_rig;
    // Null in the creation variants, so tests look at the variant before using it.
    std::shared_ptr<TestPasswordModel> m_testModel;
    std::unique_ptr<PasswordEntryViewController> m_screen;
};

}  // namespace

// Typing goes into whichever field is shown, and the hidden one is read to see that it followed:
// \"abc\" from secure to plain, then \"d\" from plain to secure.
TEST_P(PasswordScreens, TheTwoFieldsStayInStepBothWays) {
    PasswordEntryViewController& screen = open();
    QTest::keyClicks(screen.securePasswordTextfield(), QStringLiteral("abc"));
    EXPECT_EQ(screen.passwordTextField()->text(), QStringLiteral("abc"));
    EXPECT_TRUE(screen.passwordTextField()->isHidden());
    QTest::mouseClick(screen.showPasswordButton(), Qt::LeftButton);
    EXPECT_TRUE(screen.shouldPasswordBeShown());
    EXPECT_TRUE(screen.securePasswordTextfield()->isHidden());
    QTest::keyClicks(screen.passwordTextField(), QStringLiteral("d"));
    EXPECT_EQ(screen.securePasswordTextfield()->text(), QStringLiteral("abcd"));
}

// The button follows the text in both directions: one character brings it up, and deleting that
// character hides it again.
TEST_P(PasswordScreens, AnEmptyFieldHidesShowHide) {
    PasswordEntryViewController& screen = open();
    EXPECT_TRUE(screen.showPasswordButton()->isHidden());
    QTest::keyClicks(screen.securePasswordTextfield(), QStringLiteral("a"));
    EXPECT_FALSE(screen.showPasswordButton()->isHidden());
    QTest::keyClick(screen.securePasswordTextfield(), Qt::Key_Backspace);
    EXPECT_TRUE(screen.showPasswordButton()->isHidden());
}

TEST_P(PasswordScreens, CapsLockImageAndConstraintsFollowTheTable) {
    PasswordEntryViewController& screen = open();
    struct Row {
        bool capsLock;
        bool shown;
        const char* image;
        int constant;
        bool tooltip;
    };
    // The rows run on one screen, so each starts from the state the last one left. The capsLockOn
    // image and its tooltip need caps lock on and the text hidden. The constant is 45 only with
    // caps lock off and the text hidden, and 40 in the other combinations.
    for (const Row& row :
         {Row{false, false, "capsLockOff", 45, false}, Row{true, false, "capsLockOn", 40, true},
          Row{true, true, "capsLockOff", 40, false}, Row{true, false, "capsLockOn", 40, true},
          Row{false, true, "capsLockOff", 40, false}}) {
        setCapsLock(row.capsLock);
        // The action toggles, so it is called only when the mode differs from the row's.
        if (screen.shouldPasswordBeShown() != row.shown) {
            screen.showPasswordButtonAction();
        }
        SCOPED_TRACE(::testing::Message() << row.capsLock << row.shown);
        EXPECT_EQ(imageName(), QString::fromLatin1(row.image));
        EXPECT_EQ(screen.capsLockIndicatorTrailing(), row.constant);
        EXPECT_EQ(screen.whiteCoverWidth(), row.constant);
        EXPECT_EQ(!screen.capsLockIndicatorImage()->toolTip().isEmpty(), row.tooltip);
    }
}

TEST_P(PasswordScreens, TheIndicatorShowsOnlyWhileTheSecureFieldIsActive) {
    PasswordEntryViewController& screen = open();
    setCapsLock(true);
    // The state change is reported directly, without moving the focus, which leaves caps lock on
    // as the only other condition.
    screen.textFieldActiveStateChanged(false);
    EXPECT_TRUE(screen.capsLockIndicatorImage()->isHidden());
    EXPECT_TRUE(screen.whiteCoverImage()->isHidden());
    screen.textFieldActiveStateChanged(true);
    EXPECT_FALSE(screen.capsLockIndicatorImage()->isHidden());
    EXPECT_FALSE(screen.whiteCoverImage()->isHidden());
    // Turning caps lock off must not hide the indicator while the field is active; only its image
    // changes, as the table test shows.
    setCapsLock(false);
    EXPECT_FALSE(screen.capsLockIndicatorImage()->isHidden());
}

TEST_P(PasswordScreens, TheEarlierTextComesBackWhenTheScreenReappears) {
    PasswordEntryViewController& screen = open(QStringLiteral("earlier1"));
    EXPECT_EQ(screen.securePasswordTextfield()->text(), QStringLiteral("earlier1"));
    EXPECT_EQ(screen.passwordTextField()->text(), QStringLiteral("earlier1"));
    // \"earlier1\" has eight characters, enough for create. On confirm it differs from the
    // \"secret1\" that open() entered first, so Continue stays disabled.
    if (GetParam().creation) {
        // By the view model's rule: long enough, or equal to the first entry.
        EXPECT_EQ(screen.primaryButton()->isEnabled(), GetParam().kind == Kind::create);
    }
    // Restored text counts like typed text: the field is not empty, so the button shows.
    EXPECT_FALSE(screen.showPasswordButton()->isHidden());
}

// Both fields must be cleared, the hidden one too, since each holds a full copy of the password.
TEST_P(PasswordScreens, FieldsAreEmptiedWhenTheScreenGoes) {
    PasswordEntryViewController& screen = open(QStringLiteral("earlier1"));
    screen.willDisappear();
    EXPECT_TRUE(screen.securePasswordTextfield()->text().isEmpty());
    EXPECT_TRUE(screen.passwordTextField()->text().isEmpty());
}

TEST_P(PasswordScreens, ShowAndHideKeepTheFieldsBoxAndTheKeyboardFocus) {
    PasswordEntryViewController& screen = open();
    QTest::keyClicks(screen.securePasswordTextfield(), QStringLiteral("abc"));
    // The loop checks that focus moves between the fields, which means nothing unless the secure
    // field had it at the start.
    ASSERT_TRUE(screen.securePasswordTextfield()->hasFocus());
    // Both fields draw their own box, so neither mode shows bare text on the background.
    EXPECT_TRUE(screen.securePasswordTextfield()->isLayerBacked());
    EXPECT_TRUE(screen.passwordTextField()->isLayerBacked());
    // Measured once before the first switch, so each later mode is compared with the same
    // rectangle.
    const QRect box = screen.securePasswordTextfield()->geometry();
    // The screen opens with the text hidden and each click toggles, hence true, false, true.
    for (const bool shown : {true, false, true}) {
        SCOPED_TRACE(shown);
        QTest::mouseClick(screen.showPasswordButton(), Qt::LeftButton);
        ASSERT_EQ(screen.shouldPasswordBeShown(), shown);
        // The two fields have different types, so one side is cast to give the conditional
        // expression a common type.
        QWidget* visible = shown ? static_cast<QWidget*>(screen.passwordTextField())
                                 : screen.securePasswordTextfield();
        EXPECT_EQ(QApplication::focusWidget(), visible);
        EXPECT_EQ(visible->geometry(), box) << "the same box in both modes";
        // The name tells what the next click does, not the present mode: HIDE while the text is
        // shown.
        EXPECT_EQ(screen.showPasswordButton()->accessibleName(),
                  shown ? QStringLiteral("HIDE") : QStringLiteral("SHOW"));
    }
    // Typing goes on where it was, in the field now shown.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("d"));
    // The loop ended with the plain field shown, so the letter was typed there and is read back
    // from the secure one.
    EXPECT_EQ(screen.securePasswordTextfield()->text(), QStringLiteral("abcd"));
}

TEST_P(PasswordScreens, LongInputEndsBeforeTheShowHideButton) {
    PasswordEntryViewController& screen = open();
    // Eighty wide letters, so that the text is long compared with the field.
    QTest::keyClicks(screen.securePasswordTextfield(), QString(80, QLatin1Char('w')));
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        if (screen.shouldPasswordBeShown() != shown) {
            screen.showPasswordButtonAction();
        }
        QLineEdit* field = shown ? static_cast<QLineEdit*>(screen.passwordTextField())
                                 : screen.securePasswordTextfield();
        // The right text margin is what holds the text back. For instance, a field 300 wide with a
        // margin of 60 ends its text at 240, which must not pass the button's x and must exceed
        // 150. The second bound stops an overlarge margin from passing.
        const int textEnd = field->width() - field->textMargins().right();
        EXPECT_LE(textEnd, screen.showPasswordButton()->x());
        EXPECT_GT(textEnd, field->width() / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(PasswordScreens, PasswordScreens,
                         ::testing::Values(Variant{"identityCreate", Kind::create, true},
                                           Variant{"identityConfirm", Kind::confirm, true},
                                           Variant{"resetCreate", Kind::create, false},
                                           Variant{"resetConfirm", Kind::confirm, false}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// An empty subclass gives the same fixture a suite of its own, with its own test body and
// variants.
class PasswordScreensContinue : public PasswordScreens {};

}  // namespace

TEST_P(PasswordScreensContinue, TheModelEnablesContinueAndGetsThePrimaryAction) {
    PasswordEntryViewController& screen = open();
    const bool creation = GetParam().creation;
    const bool confirm = GetParam().kind == Kind::confirm;
    // Five characters in six bytes, then six characters.
    type(screen.securePasswordTextfield(),
         confirm ? QStringLiteral("secret") : QStringLiteral("abcd\u00e9"));
    EXPECT_EQ(screen.primaryButton()->isEnabled(), !creation);
    // One more character makes six, or completes the match with the first entry.
    type(screen.securePasswordTextfield(), confirm ? QStringLiteral("1") : QStringLiteral("f"));
    EXPECT_TRUE(screen.primaryButton()->isEnabled());
    QTest::mouseClick(screen.primaryButton(), Qt::LeftButton);
    EXPECT_EQ(m_rig.breadcrumbs->size(), 1);
    EXPECT_TRUE(
        m_rig.breadcrumbs->first().endsWith(confirm ? "|Confirm pass" : "|Create password"));
    // With the creation model the click is judged by the flow's new step, with the test model by
    // the count of primary actions.
    if (creation) {
        EXPECT_EQ(m_viewModel->identityCreationFlowStep(),
                  confirm ? IdentityCreationFlowStep::recoveryPresentation
                          : IdentityCreationFlowStep::confirmPasswordScreen);
    } else {
        EXPECT_EQ(m_testModel->primaryActions, 1);
    }
    // Fatal, because front() on an empty list is undefined.
    ASSERT_FALSE(m_rig.events->empty());
    EXPECT_EQ(m_rig.events->front().action,
              confirm ? EventAction::masterPassSecondScreen : EventAction::masterPassFirstScreen);
}

INSTANTIATE_TEST_SUITE_P(PasswordScreens, PasswordScreensContinue,
                         ::testing::Values(Variant{"identityCreate", Kind::create, true},
                                           Variant{"identityConfirm", Kind::confirm, true},
                                           Variant{"resetCreate", Kind::create, false},
                                           Variant{"resetConfirm", Kind::confirm, false}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

class PasswordScreensMessage : public PasswordScreens {};

}  // namespace

// The identity creation's own rules: six characters, then the same text again.
TEST_P(PasswordScreensMessage, ARefusedEntryShowsWhyUnderTheField) {
    // The field starts empty, so the neutral hint must show before anything is typed.
    PasswordEntryViewController& screen = open();
    const bool confirm = GetParam().kind == Kind::confirm;
    const QString hint = uikit::localizedString(QStringLiteral("minimum_password_length_label"));
    const QString refused =
        uikit::localizedString(confirm ? QStringLiteral("confirm_password_mismatch_label")
                                       : QStringLiteral("create_password_too_short_label"));
    // If the two texts were equal, the checks below could not tell a refusal from the hint.
    ASSERT_NE(refused, hint);
    uikit::LockerLabel* message = screen.minimumPasswordLengthLabel();
    EXPECT_EQ(message->text(), hint) << "nothing typed yet";
    struct Step {
        const char* typed;  // appended; empty: one Backspace
        bool accepted;
    };
    // The steps build on each other. Confirm goes \"secre\", \"secret\", \"secret1\" and back to
    // \"secret\", and only the third is accepted. Create goes from five characters to six and back
    // to five.
    const std::vector<Step> steps =
        confirm ? std::vector<Step>{{"secre", false}, {"t", false}, {"1", true}, {"", false}}
                : std::vector<Step>{{"abcd\u00e9", false}, {"f", true}, {"", false}};
    for (const Step& step : steps) {
        // Tests the first character: an empty string starts with its terminator and means
        // Backspace.
        if (*step.typed) {
            type(screen.securePasswordTextfield(), QString::fromUtf8(step.typed));
        } else {
            QTest::keyClick(screen.securePasswordTextfield(), Qt::Key_Backspace);
        }
        SCOPED_TRACE(screen.securePasswordTextfield()->text().toStdString());
        EXPECT_EQ(screen.primaryButton()->isEnabled(), step.accepted);
        // Acceptance brings the hint back, and the last Backspace must bring the refusal again, so
        // the message follows the text in both directions.
        EXPECT_EQ(message->text(), step.accepted ? hint : refused);
        EXPECT_TRUE(message->isVisible());
    }
}

// Only the creation variants run, because the expected refusals are rules of the creation's view
// model.
INSTANTIATE_TEST_SUITE_P(PasswordScreens, PasswordScreensMessage,
                         ::testing::Values(Variant{"identityCreate", Kind::create, true},
                                           Variant{"identityConfirm", Kind::confirm, true}),
                         [](const auto& info) { return std::string(info.param.name); });
