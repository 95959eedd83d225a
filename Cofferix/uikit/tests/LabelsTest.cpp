/*
 * Configures the kit's labels and its star button and reads back what a user would notice: text,
 * font, colour, visibility, selection and reported actions. Style records go in through configure,
 * and the results come from the widget's own getters or, for the underlined preset, also from a
 * rendered image. The focus test needs an active window, and the version test changes an
 * application-wide setting that it puts back.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include "support/Rendering.h"
#include "uikit/controls/BuildVersionLabel.h"
#include "uikit/controls/FocusAwareLabel.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/controls/StarButton.h"
#include "uikit/style/Palette.h"

using namespace uikit;

TEST(LockerLabel, AbsentTextHidesAndChangesNothingElse) {
    LockerLabel label;
    label.setObjectName(QStringLiteral("label"));
    label.configure(QStringLiteral("Hello"), LockerLabelDTO::bold24White());
    label.show();
    const QFont font = label.font();
    // This style differs from the first in weight, size and colour, so any part of it applied
    // along with the hiding would show in the checks below.
    label.configure(std::nullopt, LockerLabelDTO::regular11White40());
    EXPECT_TRUE(label.isHidden());
    EXPECT_EQ(label.text(), QStringLiteral("Hello"));
    EXPECT_EQ(label.font(), font);
    EXPECT_EQ(label.textColor(), Palette::white());
}

TEST(LockerLabel, TakesTheStylesFontAndColour) {
    LockerLabel label;
    label.setObjectName(QStringLiteral("label"));
    label.configure(QStringLiteral("Body"), LockerLabelDTO::regular14White60());
    EXPECT_EQ(label.font().pixelSize(), 14);
    EXPECT_EQ(label.font().weight(), QFont::Normal);
    EXPECT_EQ(label.textColor(), Palette::white60());
    EXPECT_FALSE(label.textInteractionFlags() & Qt::TextSelectableByMouse);
}

TEST(LockerLabel, UnderlinedPresetShowsUnderlinedTextInItsColour) {
    LockerLabel label;
    label.setObjectName(QStringLiteral("label"));
    label.configure(QStringLiteral("Upgrade"), LockerLabelDTO::regular12LightRedUnderlined());
    EXPECT_TRUE(label.font().underline());
    EXPECT_EQ(label.font().pixelSize(), 12);
    EXPECT_EQ(label.textColor(), Palette::lightRed());

    // The text is drawn in that colour: some pixel of the rendering is (nearly) light red.
    label.resize(label.sizeHint());
    const QImage image = uikit::testing::render(label);
    bool found = false;
    for (int y = 0; y < image.height() && !found; ++y) {
        for (int x = 0; x < image.width() && !found; ++x) {
            // Glyph edges blend with the background, so one pixel within the margin is enough, and
            // both loops stop at the first one found.
            found = uikit::testing::near(image.pixelColor(x, y), Palette::lightRed(), 12);
        }
    }
    EXPECT_TRUE(found);
}

TEST(FocusAwareLabel, ReportsFocusAndSelectsAllOnClick) {
    QWidget window;
    window.setObjectName(QStringLiteral("window"));
    auto* label = new FocusAwareLabel(&window);
    label->setObjectName(QStringLiteral("recoveryKey"));
    LockerLabelDTO style = LockerLabelDTO::regular14White85();
    style.selectable = true;
    label->configure(QStringLiteral("ABCD-EFGH"), style);
    int told = 0;
    label->onBecameFirstResponder = [&told] { ++told; };
    window.show();
    // Keyboard focus reaches a widget only in the active window, so the click has to wait for
    // activation; without it the focus handler might not run.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(label->selectedText(), QStringLiteral("ABCD-EFGH"));
}

TEST(BuildVersionLabel, ShowsBuildAloneWithoutAVersion) {
    // The application version is shared by the whole process, so it is saved here and put back
    // last. The checks are EXPECT and not ASSERT, which would return before the restoring line.
    const QString before = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion({});
    // Each label is built after the version it is to show has been set.
    BuildVersionLabel bare;
    bare.setObjectName(QStringLiteral("buildWithoutVersion"));
    EXPECT_EQ(bare.text(), QStringLiteral("Build: "));
    QCoreApplication::setApplicationVersion(QStringLiteral("412"));
    BuildVersionLabel numbered;
    numbered.setObjectName(QStringLiteral("buildWithVersion"));
    EXPECT_EQ(numbered.text(), QStringLiteral("Build: 412"));
    EXPECT_EQ(numbered.font().pixelSize(), 16);
    EXPECT_EQ(numbered.font().weight(), QFont::Bold);
    QCoreApplication::setApplicationVersion(before);
}

TEST(StarButton, ReportsEnteringLeavingAndClickingWithItsTag) {
    std::vector<std::pair<StarButton::ActionType, int>> reports;
    StarButton star(
        StarButton::ButtonType::Regular, QRect(0, 0, 24, 24), QIcon(), 3,
        [&reports](StarButton::ActionType action, int tag) { reports.emplace_back(action, tag); });
    star.setObjectName(QStringLiteral("star3"));
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&star, &enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&star, &leave);
    star.click();
    using A = StarButton::ActionType;
    // Entering and leaving both arrive as MouseAction, so the handler cannot tell them apart by
    // its arguments. The tag 3 given to the constructor comes back with each report.
    const decltype(reports) expected{{A::MouseAction, 3}, {A::MouseAction, 3}, {A::ClickAction, 3}};
    EXPECT_EQ(reports, expected);
}
