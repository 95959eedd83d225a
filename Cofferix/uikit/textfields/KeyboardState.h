#pragma once

namespace uikit {

// Where the Caps Lock state is read from.
class KeyboardState {
public:
    virtual ~KeyboardState() = default;
    virtual bool capsLockEnabled() const = 0;
};

// The real keyboard: the X server's XKB lock state when the application runs on X11, else the
// keyboard LEDs the kernel exports; "off" when neither can be read (offscreen, no keyboard).
class SystemKeyboardState final : public KeyboardState {
public:
    bool capsLockEnabled() const override;
};

}  // namespace uikit
