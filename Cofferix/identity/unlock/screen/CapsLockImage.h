#pragma once

class QLabel;

namespace cofferix {

// Shows the caps-lock image of the password fields, "capsLockOn" with its tooltip or
// "capsLockOff", on `image`. GUI thread.
void showCapsLockImage(QLabel& image, bool on);

}  // namespace cofferix
