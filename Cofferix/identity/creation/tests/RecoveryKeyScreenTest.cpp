/*
 * Drives the recovery key screen with real clicks and keys, on top of either the identity
 * creation's view model or a test model with a fixed key. The fixture's open() walks the creation
 * flow to the recovery step, builds the screen and normally waits until the key is in the label.
 * Tests that need the time before the key exists ask it not to wait. The creation-only suite calls
 * the save callbacks directly on the screen model and reads the overlay, the button and the
 * recorded alerts.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <functional>

#include "ScreenModels.h"
#include "common/CommonError.h"
#include "dispatch/testing/MainLoop.h"
#include "identity/creation/CreateIdentityScreenModels.h"
#include "uikit/controls/FocusAwareLabel.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/progress/ProgressView.h"
#include "uikit/strings/Localization.h"
#include "uikit/windows/InteractionDisabledView.h"

using namespace cofferix;
using namespace creationtest;

namespace {

// Must have 25 characters, since the shared test expects five groups of five from either model.
const QString kResetKey = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY");

// With creation set, the key is generated by the view model; otherwise it is kResetKey.
struct Variant {
    const char* name;
    bool creation;
};

void PrintTo(const Variant& variant, std::ostream* out) {
    *out << variant.name;
}

class RecoveryKeyScreen : public ::testing::TestWithParam<Variant>, public CreationRig {
public:
    void SetUp() override {
        storeUser(std::string(kUuid));
        makeViewModel();
    }
    // The screen is released before the rig is settled, as its creation model refers to the rig's
    // view model.
    void TearDown() override {
        m_screen.reset();
        settle();
    }

    // With awaitKey false the screen is returned before it is shown and before the main loop is
    // run, so the caller sees the state without a key.
    RecoveryKeyViewController& open(bool awaitKey = true) {
        std::shared_ptr<RecoveryKeyScreenModel> model;
        if (GetParam().creation) {
            m_viewModel->updatePassword(text(QStringLiteral("secret1")));
            m_viewModel->continueFromPassword();
            // The confirmation must equal the first entry, or the flow would not move on to the
            // recovery step.
            m_viewModel->updateConfirmation(text(QStringLiteral("secret1")));
            m_viewModel->continueFromConfirmation();
            m_creationModel = std::make_shared<CreateRecoveryKeyScreenModel>(*m_viewModel);
            model = m_creationModel;
        } else {
            m_testModel = std::make_shared<TestRecoveryModel>();
            m_testModel->key = text(kResetKey);
            model = m_testModel;
        }
        m_screen = std::make_unique<RecoveryKeyViewController>(model, m_rig.collaborators());
        m_screen->resize(700, 500);
        if (!awaitKey) {
            return *m_screen;
        }
        m_screen->show();
        QApplication::setActiveWindow(m_screen.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_screen.get()));
        // In the creation variant the key arrives later through the main loop, so the label is
        // polled while the loop runs.
        EXPECT_TRUE(dispatch::testing::runMainUntil(
            [&] { return !m_screen->recoveryKeyLabel()->text().isEmpty(); }));
        // The overlay's fade-out would still take the clicks.
        m_screen->progressView()->finishAnimation();
        // The key's texts resized the boxes: clicks aim where the layout puts them now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return *m_screen;
    }

    // The bare key, without the spaces the label adds.
    QString modelKey() const { return GetParam().creation ? shownRecoveryKey() : kResetKey; }
    // Counts over all events recorded so far, so a test compares running totals and not single
    // clicks.
    int selectAllEvents() const {
        return static_cast<int>(std::count_if(
            m_rig.events->begin(), m_rig.events->end(), [](const TrackableEvent& event) {
                return event.action == EventAction::recoveryKeySelectAllAction;
            }));
    }

    // Declared before the screen, so it is destroyed after the screen that was built with its
    // collaborators.
    ScreenRig m_rig;
    // Of the two model pointers only the variant's own is set; the other stays null.
    std::shared_ptr<CreateRecoveryKeyScreenModel> m_creationModel;
    std::shared_ptr<TestRecoveryModel> m_testModel;
    std::unique_ptr<RecoveryKeyViewController> m_screen;
};

}  // namespace

TEST_P(RecoveryKeyScreen, TheKeyIsShownInFiveGroupsAndItselfUnchanged) {
    RecoveryKeyViewController& screen = open();
    const QString shown = screen.recoveryKeyLabel()->text();
    // 25 characters and the 4 spaces between five groups make 29.
    EXPECT_EQ(shown.size(), 29);
    const QStringList groups = shown.split(QLatin1Char(' '));
    ASSERT_EQ(groups.size(), 5);
    for (const QString& group : groups) {
        EXPECT_EQ(group.size(), 5);
    }
    // Joining the groups without spaces must give back the model's key, so the spaces belong to
    // the display alone.
    EXPECT_EQ(groups.join(QString()), modelKey());
    EXPECT_EQ(modelKey().size(), 25);
    EXPECT_TRUE(screen.recoveryKeyLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_FALSE(screen.progressView()->visible());
}

TEST_P(RecoveryKeyScreen, ContinueNeedsBothBoxes) {
    RecoveryKeyViewController& screen = open();
    EXPECT_FALSE(screen.continueButton()->isEnabled());
    // The boxes are ticked one at a time to show that the first is not enough on its own.
    QTest::mouseClick(screen.savedRecoveryInSafePlaceCheckbox(), Qt::LeftButton);
    EXPECT_FALSE(screen.continueButton()->isEnabled());
    QTest::mouseClick(screen.understandThatLoosingLocksMeOutCheckbox(), Qt::LeftButton);
    EXPECT_TRUE(screen.continueButton()->isEnabled());
    // The view model's confirmation flag has to agree with the two boxes: set once both are
    // ticked, cleared again when one is unticked.
    if (GetParam().creation) {
        EXPECT_TRUE(m_viewModel->createIdentityPasswordDTO().isCheckboxSelected);
    }
    QTest::mouseClick(screen.savedRecoveryInSafePlaceCheckbox(), Qt::LeftButton);
    EXPECT_FALSE(screen.continueButton()->isEnabled());
    if (GetParam().creation) {
        EXPECT_FALSE(m_viewModel->createIdentityPasswordDTO().isCheckboxSelected);
    }
}

TEST_P(RecoveryKeyScreen, SelectingTheKeyCountsOncePerFocus) {
    RecoveryKeyViewController& screen = open();
    QTest::mouseClick(screen.recoveryKeyLabel(), Qt::LeftButton);
    // The label already has the focus, so this second click must not add an event.
    QTest::mouseClick(screen.recoveryKeyLabel(), Qt::LeftButton);
    EXPECT_EQ(selectAllEvents(), 1);
    // Clicking the container takes the focus from the label, and the next click on the key counts
    // anew: the total goes from 1 to 2.
    QTest::mouseClick(screen.containerView(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(screen.recoveryKeyLabel()->hasFocus());
    QTest::mouseClick(screen.recoveryKeyLabel(), Qt::LeftButton);
    EXPECT_EQ(selectAllEvents(), 2);
    const EventCategory category =
        GetParam().creation ? EventCategory::userOnboarding : EventCategory::manageSettings;
    // The category is checked on every event recorded, not just on the selections.
    for (const TrackableEvent& event : *m_rig.events) {
        EXPECT_EQ(event.category, category);
    }
}

TEST_P(RecoveryKeyScreen, TheKeyIsCopiedWithTheSystemsCopyAfterAClickOrATab) {
    RecoveryKeyViewController& screen = open();
    uikit::FocusAwareLabel* label = screen.recoveryKeyLabel();
    const QString shown = label->text();
    // Each way only brings the focus to the label; selecting the whole key has to follow from
    // that.
    struct Way {
        const char* name;
        std::function<void()> select;
    };
    const Way ways[] = {
        {"click", [&] { QTest::mouseClick(label, Qt::LeftButton); }},
        {"keyboard focus", [&] { label->setFocus(Qt::TabFocusReason); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Emptied for each way, so that the text copied by the first cannot satisfy the second.
        QApplication::clipboard()->clear();
        QTest::mouseClick(screen.containerView(), Qt::LeftButton, {}, QPoint(5, 5));
        // Each way must start without focus, or a selection left from the way before would pass
        // for a new one.
        ASSERT_FALSE(label->hasFocus());
        way.select();
        ASSERT_TRUE(label->hasFocus());
        EXPECT_EQ(label->selectedText(), shown) << "the whole key is selected";
        // Sends the platform's own copy shortcut. What arrives is the label's text, so the
        // clipboard holds the key with its spaces.
        QTest::keySequence(label, QKeySequence::Copy);
        EXPECT_EQ(QApplication::clipboard()->text(), shown);
    }
    EXPECT_EQ(label->accessibleName(), QString()) << "read out as its text, the key";
    EXPECT_TRUE(label->focusPolicy() & Qt::TabFocus) << "the keyboard reaches it";
}

TEST_P(RecoveryKeyScreen, LeavingClearsTheLabelAndAClipboardThatHoldsTheKey) {
    RecoveryKeyViewController& screen = open();
    // Read before leaving, because in the creation variant leaving drops the wrapper.
    const QString key = modelKey();
    // Here the clipboard holds the key without spaces, which must be recognised although the label
    // shows it grouped.
    QApplication::clipboard()->setText(key);
    screen.willDisappear();
    EXPECT_TRUE(screen.recoveryKeyLabel()->text().isEmpty());
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
    if (GetParam().creation) {
        EXPECT_EQ(m_viewModel->identityWrapper(), nullptr);
    } else {
        EXPECT_EQ(m_testModel->leaves, 1);
    }
}

// The clipboard is shared with other programs, so leaving may clear it only when it holds the key.
TEST_P(RecoveryKeyScreen, AClipboardWithOtherTextIsLeftAlone) {
    RecoveryKeyViewController& screen = open();
    QApplication::clipboard()->setText(QStringLiteral("something else"));
    screen.willDisappear();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("something else"));
}

INSTANTIATE_TEST_SUITE_P(RecoveryKeyScreen, RecoveryKeyScreen,
                         ::testing::Values(Variant{"identityCreation", true},
                                           Variant{"recoveryKeyReset", false}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// A suite of its own for behaviour that needs m_creationModel or the real key generation.
class RecoveryKeyScreenCreation : public RecoveryKeyScreen {};

}  // namespace

TEST_P(RecoveryKeyScreenCreation, TheOverlayCoversTheScreenUntilTheKeyIsMade) {
    // Not waiting is essential: the checks before awaitGeneration() describe the screen while
    // there is still no key.
    RecoveryKeyViewController& screen = open(false);
    EXPECT_TRUE(screen.progressView()->visible());
    EXPECT_TRUE(screen.recoveryKeyLabel()->text().isEmpty());
    EXPECT_FALSE(screen.continueButton()->isEnabled());
    awaitGeneration();
    EXPECT_FALSE(screen.progressView()->visible());
    EXPECT_EQ(screen.recoveryKeyLabel()->text().size(), 29);
}

TEST_P(RecoveryKeyScreenCreation, SavingTogglesTheSpinnerAndContinue) {
    RecoveryKeyViewController& screen = open();
    // Both boxes are ticked first, since without them Continue would be disabled anyway and the
    // save would change nothing visible.
    QTest::mouseClick(screen.savedRecoveryInSafePlaceCheckbox(), Qt::LeftButton);
    QTest::mouseClick(screen.understandThatLoosingLocksMeOutCheckbox(), Qt::LeftButton);
    // Called directly on the model, so no request is made. The start must disable Continue in
    // spite of the ticks, and the finish must enable it again.
    m_creationModel->identitySaveStarted();
    EXPECT_FALSE(screen.continueButton()->isEnabled());
    EXPECT_TRUE(screen.progressView()->visible());
    m_creationModel->identitySaveFinished();
    EXPECT_TRUE(screen.continueButton()->isEnabled());
    EXPECT_FALSE(screen.progressView()->visible());
}

TEST_P(RecoveryKeyScreenCreation, AFailedGenerationShowsItsAlertsAndNoKey) {
    // Replaces the user from SetUp with none, and must come before open(), which leads the flow
    // into generation.
    storeUser(std::nullopt);
    RecoveryKeyViewController& screen = open(false);
    // Waits for both alerts and is fatal, because the lines below index the list.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return m_rig.dialogs->alerts.size() == 2; }));
    EXPECT_EQ(m_rig.dialogs->alerts[0].content.title,
              QStringLiteral("Error. Can't get user data or generate user keys."));
    EXPECT_FALSE(m_rig.dialogs->alerts[0].content.subtitle.has_value());
    EXPECT_EQ(m_rig.dialogs->alerts[1].content.title,
              CommonError::failedToGenerateRecoveryKey().errorDescription());
    // A failed generation must not leave a way forward: the label stays empty and Continue
    // disabled.
    EXPECT_TRUE(screen.recoveryKeyLabel()->text().isEmpty());
    EXPECT_FALSE(screen.continueButton()->isEnabled());
}

TEST_P(RecoveryKeyScreenCreation, SaveOutcomesBecomeTheirAlerts) {
    open();
    // The two outcomes are reported one after the other and the alerts are recorded in that order,
    // so index 0 is the failed save and index 1 the offline one.
    m_creationModel->identitySaveFailed();
    m_creationModel->identitySaveOffline();
    ASSERT_EQ(m_rig.dialogs->alerts.size(), 2u);
    EXPECT_EQ(m_rig.dialogs->alerts[0].content.title,
              uikit::localizedString(QStringLiteral("failed_to_save_keys_title")));
    EXPECT_EQ(m_rig.dialogs->alerts[1].content.title,
              uikit::localizedString(QStringLiteral("no_internet_title")));
    EXPECT_EQ(m_rig.dialogs->alerts[1].content.firstButtonTitle,
              uikit::localizedString(QStringLiteral("close")));
}

// Only the creation variant runs, since the test-model variant would leave m_creationModel null.
INSTANTIATE_TEST_SUITE_P(RecoveryKeyScreen, RecoveryKeyScreenCreation,
                         ::testing::Values(Variant{"identityCreation", true}),
                         [](const auto& info) { return std::string(info.param.name); });
