/*
 * Checks the alerts from their content to the screen: a content object goes into configure(), and
 * the tests read back the buttons, labels and icon that result. Tests that render, measure or
 * press then call presentAsSheet() and wait for the window to be exposed, since sizes and
 * visibility mean little before that. Fixtures are built anew for each test, but the string table
 * is shared by the whole process, so a test that replaces it has to restore it. The dynamic alert
 * is driven through modifiersChanged() directly, and in the last test through real key events.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <map>

#include "support/Rendering.h"
#include "uikit/alerts/AlertViewController.h"
#include "uikit/alerts/DynamicAlert.h"
#include "uikit/alerts/WrongPasswordAlertContent.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/strings/Localization.h"

using namespace uikit;

TEST(AlertContents, FillTheirTextsFromTheStringTable) {
    const RemoveInaccessibleLockerDTO remove;
    EXPECT_EQ(remove.title,
              localizedString(QStringLiteral("inaccessible_locker_remove_sidebar_alert_title")));
    EXPECT_EQ(
        remove.secondButtonTitle,
        localizedString(QStringLiteral("inaccessible_locker_remove_sidebar_alert_remove_button")));
    // Only the presence of the optional title is tested here; an empty string in it would still
    // count as true.
    EXPECT_FALSE(InternetConnectionDTO().secondButtonTitle);
    EXPECT_TRUE(UnableToSyncDTO().secondButtonTitle);
}

TEST(AlertContents, InvalidCharactersSubtitleListsTheNineCharactersSpaced) {
    const QString listed = QStringLiteral("< > : \" / \\ | ? *");
    // Nine characters and the eight spaces between them make 17, which guards the escapes in the
    // literal. The assertion comes before the table is replaced, so stopping here leaves the table
    // as it was.
    ASSERT_EQ(listed.size(), 17);
    // With the entry cut down to its bare placeholder, the subtitle must equal the list exactly,
    // whatever the real wording is.
    StringTable::main().replace({{QStringLiteral("invalid_name_subtitle"), QStringLiteral("%@")}});
    // EXPECT rather than ASSERT, so that a mismatch does not leave the test before the table is
    // restored.
    EXPECT_EQ(InvalidCharactersDTO().subtitle, listed);
    StringTable::main().restoreDefault();
    EXPECT_TRUE(InvalidCharactersDTO().subtitle->endsWith(listed));
}

namespace {

// `screen` is declared before `alert` and so is destroyed after it, which keeps the window given
// to presentAsSheet() alive as long as the alert.
struct AlertFixture : ::testing::Test {
    QWidget screen;
    AlertViewController alert;
    void SetUp() override {
        screen.setObjectName(QStringLiteral("screen"));
        screen.resize(400, 300);
        screen.show();
    }
};

}  // namespace

TEST_F(AlertFixture, OneButtonAlertShowsTheAccentButtonAloneAndNoSecondRow) {
    alert.configure(InternetConnectionDTO());
    // isHidden() tells whether a widget was hidden explicitly, so it works although the alert is
    // not shown yet; isVisible() would be false for both buttons here.
    EXPECT_FALSE(alert.primaryButton()->isHidden());
    EXPECT_TRUE(alert.secondaryButton()->isHidden());
    EXPECT_EQ(alert.secondaryButtonRowHeight(), 0);
    EXPECT_EQ(alert.primaryButton()->dto(), LockerButtonDTO::primary());
    EXPECT_FALSE(alert.iconImageView()->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_EQ(alert.titleLabel()->font().pixelSize(), 13);
    EXPECT_EQ(alert.subtitleLabel()->textColor(), Palette::white60());
}

TEST_F(AlertFixture, TheIconFollowsTheAlertsStyle) {
    AlertInformationDataProviding about{QStringLiteral("Cofferix 1.0"), QStringLiteral("(c)"),
                                        QStringLiteral("OK"), std::nullopt};
    AlertInformationDataProviding choice = about;
    choice.secondButtonTitle = QStringLiteral("Later");
    AlertInformationDataProviding informedChoice = choice;
    informedChoice.style = AlertStyle::informational;
    AlertInformationDataProviding warnedNotice = about;
    warnedNotice.style = AlertStyle::warning;
    AlertInformationDataProviding failure = about;
    failure.style = AlertStyle::critical;
    struct Case {
        const char* name;
        AlertInformationDataProviding content;
        AlertStyle style;
    };
    // Without a style of its own, content is judged by its buttons: one gives informational, two
    // give a warning. A stated style wins in both directions, as the third and fourth cases show.
    // InternetConnectionDTO has one button and is still expected to warn, so the count alone
    // cannot explain it.
    const Case cases[] = {
        {"one-button notice", about, AlertStyle::informational},
        {"two-button choice", choice, AlertStyle::warning},
        {"choice said to inform", informedChoice, AlertStyle::informational},
        {"notice said to warn", warnedNotice, AlertStyle::warning},
        {"problem report, one button", InternetConnectionDTO(), AlertStyle::warning},
        {"problem report, two buttons", UnableToSyncDTO(), AlertStyle::warning},
        {"failure", failure, AlertStyle::critical},
    };
    struct Icon {
        const char* image;
        const char* nameKey;
    };
    const std::map<AlertStyle, Icon> icons = {
        {AlertStyle::informational, {"alert_info_icon", "alert_icon_information"}},
        {AlertStyle::warning, {"alert_warning_icon", "alert_icon_warning"}},
        {AlertStyle::critical, {"alert_critical_icon", "alert_icon_critical"}},
    };
    // Keyed by style, so a later case of the same style overwrites the earlier picture and the
    // seven cases leave three entries.
    std::map<AlertStyle, QImage> pictures;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rule is checked by itself before the alert is configured, so a failure shows whether
        // the choice of style or its display went wrong.
        EXPECT_EQ(alertStyleOf(c.content), c.style);
        alert.configure(c.content);
        const Icon& icon = icons.at(c.style);
        EXPECT_EQ(alert.iconName(), QString::fromLatin1(icon.image));
        EXPECT_EQ(alert.iconImageView()->accessibleName(),
                  localizedString(QString::fromLatin1(icon.nameKey)));
        const QImage shown = alert.iconImageView()->pixmap(Qt::ReturnByValue).toImage();
        ASSERT_FALSE(shown.isNull());
        pictures[c.style] = shown;
    }
    // Three different pictures, not one icon under three names.
    ASSERT_EQ(pictures.size(), 3u);
    // The size check above matters here: operator[] would insert a null image for a style that was
    // never drawn, and that would differ from the others and pass.
    EXPECT_NE(pictures[AlertStyle::warning], pictures[AlertStyle::informational]);
    EXPECT_NE(pictures[AlertStyle::warning], pictures[AlertStyle::critical]);
    EXPECT_NE(pictures[AlertStyle::critical], pictures[AlertStyle::informational]);
}

TEST_F(AlertFixture, TwoButtonAlertShowsTheGraphiteFirstAndTheAccentSecond) {
    alert.configure(RemoveInaccessibleLockerDTO());
    EXPECT_FALSE(alert.secondaryButton()->isHidden());
    EXPECT_EQ(alert.secondaryButtonRowHeight(), AlertViewController::kButtonHeight);
    const LockerButtonDTO& first = *alert.primaryButton()->dto();
    EXPECT_EQ(first.backgroundColor, Palette::graphite());
    EXPECT_EQ(first.weight, FontWeight::Medium);
    EXPECT_EQ(first.horizontalInset, 16);
    EXPECT_EQ(first.verticalInset, 2);
    EXPECT_EQ(first.borderColor, Palette::black15());
    EXPECT_EQ(alert.secondaryButton()->dto(), LockerButtonDTO::primary());

    // And they are drawn so: graphite first button, accent gradient second.
    alert.presentAsSheet(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));
    const QImage first_ = uikit::testing::render(*alert.primaryButton());
    // The sample lies 3 pixels from the left at half height, within the horizontal inset of 16
    // checked above, so the title does not colour it.
    EXPECT_PIXEL(first_, 3, first_.height() / 2, Palette::graphite());
    const QImage second = uikit::testing::render(*alert.secondaryButton());
    // The accent is a gradient with no single colour to expect, so it is enough that the pixel is
    // not within the tolerance of 10 around graphite.
    EXPECT_FALSE(
        uikit::testing::near(second.pixelColor(3, second.height() / 2), Palette::graphite(), 10));
}

// A long text, with a word longer than any line, is shown whole on more lines: nothing past
// the alert's edge, nothing cut at its bottom.
TEST_F(AlertFixture, LongTextWrapsWithinTheAlertAndShowsWhole) {
    const QString longWord =
        QStringLiteral("https://api.example.test/v1/lockers/0b0e7a52-5b1c-4d4e-9c1f-6f1f2b3c4d5e");
    const QString text = QStringLiteral("The locker could not be created because the service at ") +
                         longWord +
                         QStringLiteral(
                             " did not answer in time. Check your connection and try "
                             "again; if it goes on, contact support.");
    alert.configure({QStringLiteral("Error"), text, QStringLiteral("Close"), std::nullopt});
    alert.presentAsSheet(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));

    const LockerLabel* label = alert.subtitleLabel();
    EXPECT_TRUE(label->wordWrap());
    // Zero-width spaces are invisible places where a long word may break. They are taken out
    // before comparing, so the label may add them but must not change any other character.
    EXPECT_EQ(QString(label->text()).remove(QChar(0x200B)), text);
    EXPECT_EQ(alert.width(), 260);
    EXPECT_LE(alert.sizeHint().width(), alert.width());
    EXPECT_LE(label->minimumSizeHint().width(), label->width());
    EXPECT_LE(label->geometry().right(), alert.width());
    // heightForWidth() gives the height the wrapped text needs at the present width, so a label
    // lower than that would lose lines.
    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "last lines cut off";
    EXPECT_GT(label->height(), 2 * label->fontMetrics().height()) << "one clipped line";
    EXPECT_GE(alert.height(), alert.sizeHint().height());
}

TEST_F(AlertFixture, ReconfiguringWithOneButtonCollapsesTheSecondRowAgain) {
    alert.configure(UnableToSyncDTO());
    // The same alert is configured twice on purpose: nothing of the two-button layout may survive
    // the second call.
    alert.configure(InternetConnectionDTO());
    EXPECT_TRUE(alert.secondaryButton()->isHidden());
    EXPECT_EQ(alert.secondaryButtonRowHeight(), 0);
}

TEST_F(AlertFixture, APressRunsTheCallbackWhileShownThenDismisses) {
    alert.configure(UnableToSyncDTO());
    bool shownDuringCallback = false;
    int runs = 0;
    alert.secondaryButtonAction = [&] {
        ++runs;
        shownDuringCallback = alert.isVisible();
    };
    alert.presentAsSheet(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));
    // click() runs its handlers before it returns, so the checks below see the finished press: the
    // callback saw the alert visible, and afterwards it is hidden.
    alert.secondaryButton()->click();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(shownDuringCallback);
    EXPECT_FALSE(alert.isVisible());

    // Without a callback the press only dismisses; the sheet can be shown again.
    alert.presentAsSheet(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));
    // No action was set for the first button, and `runs` staying at 1 also shows that its press
    // does not reach the second button's callback.
    alert.primaryButton()->click();
    EXPECT_FALSE(alert.isVisible());
    EXPECT_EQ(runs, 1);
}

// Both alert styles handle Return; the button configured last owns it, and a hidden one hands
// it back.
TEST_F(AlertFixture, ReturnPressesOneButtonOfATwoButtonAlert) {
    int first = 0;
    int second = 0;
    alert.primaryButtonAction = [&] { ++first; };
    alert.secondaryButtonAction = [&] { ++second; };
    alert.configure(RemoveInaccessibleLockerDTO());
    alert.presentAsSheet(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));
    // The key goes to the alert rather than to a button, so the alert has to find the button that
    // owns Return.
    QTest::keyClick(&alert, Qt::Key_Return);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 0);
    EXPECT_FALSE(alert.isVisible());

    alert.configure(InternetConnectionDTO());
    alert.presentAsSheet(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));
    // Qt reports the keypad's Enter as a key separate from Return, so both need handling. The
    // counters carry on from the first sheet, which is why `second` is still 1.
    QTest::keyClick(&alert, Qt::Key_Enter);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

// An alert whose second button leads away gives Return to the first, though the second is
// configured after it.
TEST_F(AlertFixture, ReturnPressesTheFirstButtonWhenTheContentSaysSo) {
    int first = 0;
    int second = 0;
    alert.primaryButtonAction = [&] { ++first; };
    alert.secondaryButtonAction = [&] { ++second; };
    AlertInformationDataProviding content = UnableToSyncDTO();
    // Without this flag the second button would take Return, as in the test above. It must be set
    // before configure(), which reads the content.
    content.firstButtonAnswersReturn = true;
    alert.configure(content);
    EXPECT_FALSE(alert.secondaryButton()->handlesReturnKey());
    // The alert is presented twice without a new configure(), so the choice of button must outlast
    // a dismissal; one press for each key brings `first` to 2.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        alert.presentAsSheet(&screen);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));
        QTest::keyClick(&alert, key);
        EXPECT_FALSE(alert.isVisible());
    }
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 0);
}

TEST(WrongPasswordAlert, OffersTheForgotButtonOnlyWhenAsked) {
    EXPECT_TRUE(makeWrongPasswordAlert(nullptr, true).forgotButtonTitle);
    EXPECT_FALSE(makeWrongPasswordAlert(nullptr, false).forgotButtonTitle);
    EXPECT_EQ(makeWrongPasswordAlert(nullptr, false).tryAgainButtonTitle,
              localizedString(QStringLiteral("wrong_password_try_again_button_title")));
}

namespace {

// Member initializers run in declaration order: the alert exists before buttons are added to it,
// and Quit is added after Cancel, which makes it the last button whose title can change.
// Reordering these members would break that.
struct DynamicAlertFixture : ::testing::Test {
    DynamicAlert alert;
    QPushButton* cancel = alert.addAlertButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton* last = alert.addAlertButton(QStringLiteral("Quit"), QMessageBox::AcceptRole);
    void SetUp() override { alert.setObjectName(QStringLiteral("dynamicAlert")); }
};

}  // namespace

TEST_F(DynamicAlertFixture, WithoutAnAlternativeTitleNothingChanges) {
    alert.modifiersChanged(Qt::AltModifier);
    alert.modifiersChanged(Qt::NoModifier);
    EXPECT_EQ(last->text(), QStringLiteral("Quit"));
    EXPECT_FALSE(alert.lastButtonAltered());
}

TEST_F(DynamicAlertFixture, AltShowsTheAlternativeAndReleasingRestores) {
    alert.setLastButtonAlterTitle(QStringLiteral("Quit and lock"));
    alert.modifiersChanged(Qt::AltModifier);
    EXPECT_EQ(last->text(), QStringLiteral("Quit and lock"));
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(alert.lastButtonAltered());
    alert.modifiersChanged(Qt::NoModifier);
    EXPECT_EQ(last->text(), QStringLiteral("Quit"));
    EXPECT_FALSE(alert.lastButtonAltered());
}

// Each call that includes Alt flips the title instead of mirroring the key's state: Alt shows the
// alternative, Alt with Control brings back Quit, and Alt again shows the alternative.
TEST_F(DynamicAlertFixture, EveryChangeThatStillReportsAltToggles) {
    alert.setLastButtonAlterTitle(QStringLiteral("Quit and lock"));
    alert.modifiersChanged(Qt::AltModifier);
    alert.modifiersChanged(Qt::AltModifier | Qt::ControlModifier);
    EXPECT_EQ(last->text(), QStringLiteral("Quit"));
    alert.modifiersChanged(Qt::AltModifier);
    EXPECT_EQ(last->text(), QStringLiteral("Quit and lock"));
    // Another modifier alone changes nothing.
    alert.modifiersChanged(Qt::ShiftModifier);
    // Shift alone keeps the alternative title, whereas NoModifier restores the usual one in the
    // test above, so the absence of Alt is not by itself what restores it.
    EXPECT_EQ(last->text(), QStringLiteral("Quit and lock"));
}

TEST_F(DynamicAlertFixture, ReadsRealAltKeyEventsAndPassesThemOn) {
    alert.setLastButtonAlterTitle(QStringLiteral("Quit and lock"));
    alert.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));
    // Sending the key to the window handle takes it through Qt's window event delivery instead of
    // calling the alert directly. The handle exists only once the native window does, hence show()
    // and the wait first.
    QTest::keyPress(alert.windowHandle(), Qt::Key_Alt);
    EXPECT_EQ(last->text(), QStringLiteral("Quit and lock"));
    QTest::keyRelease(alert.windowHandle(), Qt::Key_Alt);
    EXPECT_EQ(last->text(), QStringLiteral("Quit"));
}
