#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <memory>

#include "cxinterface/CXSecretBytes.h"
#include "identity/unlock/MasterPasswordCellDTO.h"
#include "lockers/screens/LockerAction.h"
#include "lockers/screens/MasterPasswordFieldCell.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/textfields/CapsLockObserver.h"
#include "uikit/textfields/LockerSecureTextField.h"

namespace {

using namespace cofferix;

class FakeKeyboard final : public uikit::KeyboardState {
public:
    bool capsLockEnabled() const override { return on; }
    bool on = false;
};

// A row record of another kind.
struct OtherCellDTO {
    qreal rowHeight() const { return 20; }
    QString cellIdentifier() const { return QStringLiteral("OtherCell"); }
};

// The cell in a shown, active window, over a caps-lock observer of its own.
class MasterPasswordFieldCellTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto keyboard = std::make_unique<FakeKeyboard>();
        m_keyboard = keyboard.get();
        m_capsLock = std::make_unique<uikit::CapsLockObserver>(std::move(keyboard));
        m_cell = new MasterPasswordFieldCell(
            *m_capsLock,
            [this](const QString& control, const QString& screen) {
                m_breadcrumbs << control + " in " + screen;
            },
            &m_window);
        m_cell->resize(280, 32);
        m_window.resize(280, 32);
    }
    // As the popover does: the cell is configured before it shows.
    void show() {
        m_window.show();
        QApplication::setActiveWindow(&m_window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    }

    MasterPasswordCellDTO recordingDTO() {
        MasterPasswordCellDTO dto;
        dto.onButtonClick = [this](const CXSecretBytes& password) {
            m_passwords.emplace_back(password.text());
            m_fieldTextDuringClick << field().text();
        };
        return dto;
    }
    uikit::LockerSecureTextField& field() { return *m_cell->passwordTextField(); }
    QLabel& indicator() { return *m_cell->capsLockIndicatorImage(); }

    QWidget m_window;
    FakeKeyboard* m_keyboard = nullptr;
    std::unique_ptr<uikit::CapsLockObserver> m_capsLock;
    MasterPasswordFieldCell* m_cell = nullptr;
    QStringList m_breadcrumbs;
    std::vector<std::string> m_passwords;
    QStringList m_fieldTextDuringClick;
};

TEST_F(MasterPasswordFieldCellTest, UnlockPassesTheTypedTextThenEmptiesTheField) {
    m_cell->configure(recordingDTO());
    EXPECT_EQ(field().customPlaceholder(), QStringLiteral("Master password"));
    EXPECT_EQ(field().echoMode(), QLineEdit::Password);
    EXPECT_EQ(m_cell->unlockButton()->text(), QStringLiteral("Unlock"));
    ASSERT_TRUE(m_cell->unlockButton()->dto().has_value());
    EXPECT_EQ(m_cell->unlockButton()->dto()->weight, uikit::FontWeight::Medium);

    show();
    field().setFocus();
    QTest::keyClicks(&field(), QStringLiteral("s"));
    field().insert(QStringLiteral("é"));
    QTest::keyClicks(&field(), QStringLiteral("cret 1"));
    QTest::mouseClick(m_cell->unlockButton(), Qt::LeftButton);
    ASSERT_EQ(m_passwords, std::vector<std::string>{"s\xc3\xa9"
                                                    "cret 1"});
    EXPECT_EQ(m_fieldTextDuringClick, QStringList{QStringLiteral("sécret 1")});
    EXPECT_TRUE(field().text().isEmpty());
    EXPECT_EQ(m_breadcrumbs, QStringList{QStringLiteral("Unlock in Tray bar popover")});
}

TEST_F(MasterPasswordFieldCellTest, AnEmptyFieldPassesAnEmptyText) {
    m_cell->configure(recordingDTO());
    m_cell->unlockButtonAction();
    EXPECT_EQ(m_passwords, std::vector<std::string>{""});
    EXPECT_TRUE(field().text().isEmpty());
}

TEST_F(MasterPasswordFieldCellTest, ARecordOfAnotherKindChangesNothing) {
    m_cell->configure(OtherCellDTO{});
    EXPECT_TRUE(field().customPlaceholder().isEmpty());
    EXPECT_TRUE(m_cell->unlockButton()->text().isEmpty());
    EXPECT_TRUE(m_capsLock->listenerIDs().isEmpty()) << "not registered";

    m_cell->configure(recordingDTO());
    const QStringList registered = m_capsLock->listenerIDs();
    ASSERT_EQ(registered.size(), 1);
    EXPECT_TRUE(registered.front().startsWith(QStringLiteral("TrayBar")));
    m_cell->configure(OtherCellDTO{});
    m_cell->unlockButtonAction();
    EXPECT_EQ(m_passwords.size(), 1u) << "the earlier handler stays";
    EXPECT_EQ(m_capsLock->listenerIDs(), registered);
}

TEST_F(MasterPasswordFieldCellTest, TheIndicatorShowsOnlyWhileTheFieldIsActive) {
    m_keyboard->on = true;
    m_capsLock->refresh();
    m_cell->configure(recordingDTO());
    EXPECT_FALSE(m_cell->shouldCapsLockIndicatorBeShown());
    EXPECT_TRUE(indicator().isHidden());
    EXPECT_EQ(indicator().property("imageName").toString(), QStringLiteral("capsLockOn"));
    EXPECT_EQ(indicator().toolTip(), QStringLiteral("Caps Lock is on"));
    show();
    m_cell->unlockButton()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !field().currentlyActive(); }));
    EXPECT_TRUE(indicator().isHidden());

    field().setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field().currentlyActive(); }));
    EXPECT_TRUE(m_cell->shouldCapsLockIndicatorBeShown());
    EXPECT_FALSE(indicator().isHidden());

    m_keyboard->on = false;
    m_capsLock->refresh();
    EXPECT_EQ(indicator().property("imageName").toString(), QStringLiteral("capsLockOff"));
    EXPECT_TRUE(indicator().toolTip().isEmpty());

    m_cell->unlockButton()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !field().currentlyActive(); }));
    EXPECT_FALSE(m_cell->shouldCapsLockIndicatorBeShown());
    EXPECT_TRUE(indicator().isHidden());
}

TEST_F(MasterPasswordFieldCellTest, ConfiguredWhileTheFieldIsActiveTheIndicatorShows) {
    show();
    field().setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field().currentlyActive(); }));
    m_cell->configure(recordingDTO());
    EXPECT_TRUE(m_cell->shouldCapsLockIndicatorBeShown());
    EXPECT_FALSE(indicator().isHidden());
}

TEST(LockerAction, RawValuesName0To4Only) {
    struct Case {
        int rawValue;
        std::optional<LockerAction> action;
    };
    const Case cases[] = {
        {0, LockerAction::browse}, {1, LockerAction::modify}, {2, LockerAction::remove},
        {3, LockerAction::rename}, {4, LockerAction::create}, {5, std::nullopt},
        {7, std::nullopt},         {-1, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lockerActionFromRawValue(c.rawValue), c.action) << c.rawValue;
    }
    for (std::size_t index = 0; index < allLockerActions.size(); ++index) {
        EXPECT_EQ(static_cast<std::size_t>(allLockerActions[index]), index);
    }
}

}  // namespace
