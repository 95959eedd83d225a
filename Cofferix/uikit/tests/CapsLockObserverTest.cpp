/*
 * Drives a Caps Lock observer through a fake keyboard and checks which listeners it tells and
 * when. The fixture holds the key state and the callback that the fake stores, so a test flips the
 * flag and then triggers a reading by refresh(), by a modifier key event or by calling the
 * callback. Key events and keyboard reports are tested after startMonitoring(), while refresh() is
 * used without it. Listeners count how often they are told, which also shows replacement, removal
 * and destroyed screens.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include "uikit/textfields/CapsLockObserver.h"

using namespace uikit;

namespace {

// Reads the state through a pointer, so a test can still change it after the observer has taken
// over the keyboard. m_changed has to point at a function before watch() runs, since watch()
// writes through it.
class FakeKeyboard final : public KeyboardState {
public:
    explicit FakeKeyboard(bool* capsLock) : m_capsLock(capsLock) {}
    bool capsLockEnabled() const override { return *m_capsLock; }
    void watch(std::function<void()> changed) override { *m_changed = std::move(changed); }
    std::function<void()>* m_changed = nullptr;

private:
    bool* m_capsLock;
};

class Screen : public QObject, public CapsLockListener {
public:
    explicit Screen(QString id) : m_id(std::move(id)) {}
    QString capsLockListenerID() const override { return m_id; }
    void capsLockStateChanged() override { ++told; }
    int told = 0;

private:
    QString m_id;
};

// Counts the key events that reach a widget.
class KeyCounter : public QWidget {
public:
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
    void keyReleaseEvent(QKeyEvent*) override { ++keys; }
};

// The flag and the callback are declared before the observer because its initializer takes their
// addresses; being destroyed in reverse order, the observer goes first.
struct ObserverFixture : ::testing::Test {
    bool capsLock = false;
    std::function<void()> keyboardChanged;  // what the keyboard reports outside our windows
    CapsLockObserver observer{[this] {
        auto keyboard = std::make_unique<FakeKeyboard>(&capsLock);
        keyboard->m_changed = &keyboardChanged;
        return keyboard;
    }()};
};

}  // namespace

TEST_F(ObserverFixture, ListenerIDsAreUniquePerScreen) {
    Screen first(CapsLockObserver::makeListenerID(QStringLiteral("CreateMP")));
    Screen second(CapsLockObserver::makeListenerID(QStringLiteral("CreateMP")));
    EXPECT_NE(first.capsLockListenerID(), second.capsLockListenerID());
    EXPECT_TRUE(first.capsLockListenerID().startsWith(QStringLiteral("CreateMP")));
    observer.registerListener(&first);
    observer.registerListener(&second);
    capsLock = true;
    observer.refresh();
    EXPECT_TRUE(observer.capsLockEnabled());
    EXPECT_EQ(first.told, 1);
    EXPECT_EQ(second.told, 1);
}

TEST_F(ObserverFixture, TheSameIDReplacesTheEarlierListener) {
    Screen first(QStringLiteral("TrayBar"));
    Screen second(QStringLiteral("TrayBar"));
    observer.registerListener(&first);
    observer.registerListener(&second);
    // The state is still off here, so refresh() tells listeners even when nothing has changed.
    observer.refresh();
    EXPECT_EQ(first.told, 0);
    EXPECT_EQ(second.told, 1);
}

TEST_F(ObserverFixture, HoldsListenersWeaklyAndUnregisters) {
    auto closed = std::make_unique<Screen>(QStringLiteral("unlockScreen#1"));
    Screen open(QStringLiteral("unlockScreen#2"));
    observer.registerListener(closed.get());
    observer.registerListener(&open);
    closed.reset();  // the screen went away without unregistering
    observer.refresh();
    EXPECT_EQ(open.told, 1);
    // The destroyed screen's ID is gone from the list as well, not merely skipped when telling.
    EXPECT_EQ(observer.listenerIDs(), QStringList{QStringLiteral("unlockScreen#2")});
    observer.unregisterListener(open.capsLockListenerID());
    observer.refresh();
    EXPECT_EQ(open.told, 1);
}

TEST_F(ObserverFixture, ReadsTheKeyboardAtModifierKeysAndPassesTheEventsOn) {
    KeyCounter window;
    window.setObjectName(QStringLiteral("passwordScreen"));
    window.setFocusPolicy(Qt::StrongFocus);
    window.show();
    QApplication::setActiveWindow(&window);
    // Key events reach the widget only while its window is active and the widget has the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.setFocus();
    Screen screen(CapsLockObserver::makeListenerID(QStringLiteral("unlockScreen")));
    observer.registerListener(&screen);
    observer.startMonitoring();

    capsLock = true;
    // Sent to the native window rather than the widget, so the events take the application's
    // normal delivery path.
    QTest::keyClick(window.windowHandle(), Qt::Key_CapsLock);
    EXPECT_TRUE(observer.capsLockEnabled());
    // Press and release are two readings, and both tell the listener although the state stays on
    // between them.
    EXPECT_EQ(screen.told, 2);  // press and release
    EXPECT_EQ(window.keys, 2) << "the modifier events still reach the application's views";

    capsLock = false;
    QTest::keyClick(window.windowHandle(), Qt::Key_A);
    EXPECT_EQ(screen.told, 2) << "other keys are not modifier changes";
    // The flag went off before the A key, but only this modifier key makes the observer read it
    // again.
    QTest::keyClick(window.windowHandle(), Qt::Key_Shift);
    EXPECT_FALSE(observer.capsLockEnabled());
}

TEST_F(ObserverFixture, FollowsChangesTheKeyboardReportsWhileAnotherApplicationIsInFront) {
    Screen screen(CapsLockObserver::makeListenerID(QStringLiteral("TrayBar")));
    observer.registerListener(&screen);
    observer.startMonitoring();
    // Filled by the fake's watch(), which shows that monitoring subscribed; calling an empty
    // std::function would throw.
    ASSERT_TRUE(keyboardChanged);
    capsLock = true;
    keyboardChanged();
    EXPECT_TRUE(observer.capsLockEnabled());
    EXPECT_EQ(screen.told, 1);
}

TEST(SystemKeyboardState, ReadsOffWithoutAKeyboard) {
    // Offscreen there is neither an X server nor (usually) a keyboard LED; the probe must not
    // fail either way.
    SystemKeyboardState keyboard;
    (void)keyboard.capsLockEnabled();
    SUCCEED();
}
