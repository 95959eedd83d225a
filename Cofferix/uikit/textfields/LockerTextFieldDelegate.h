#pragma once

namespace uikit {

// Told each time a text field applies its active (true) or inactive (false) look, before the
// look changes. Implemented by QObjects; the fields hold it weakly.
class LockerTextFieldDelegate {
public:
    virtual ~LockerTextFieldDelegate() = default;
    virtual void textFieldActiveStateChanged(bool isActive) = 0;
};

}  // namespace uikit
