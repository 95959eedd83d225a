#pragma once

#include <functional>
#include <memory>

namespace uikit {

// Where the Caps Lock state is read from.
class KeyboardState {
public:
    virtual ~KeyboardState() = default;
    virtual bool capsLockEnabled() const = 0;
    // Calls `changed` on the main thread whenever the lock state may have changed, also while
    // another application is in front, where the platform can tell; by default it cannot.
    virtual void watch(std::function<void()> changed) { (void)changed; }
};

// The real keyboard: the X server's XKB lock state when the application runs on X11, else the
// keyboard LEDs the kernel exports; "off" when neither can be read (offscreen, no keyboard).
// On X11 it also watches the lock state for the whole desktop (XKB state notifications).
class SystemKeyboardState final : public KeyboardState {
public:
    SystemKeyboardState();
    ~SystemKeyboardState() override;
    bool capsLockEnabled() const override;
    void watch(std::function<void()> changed) override;

private:
    struct Watcher;
    std::unique_ptr<Watcher> m_watcher;
};

}  // namespace uikit
