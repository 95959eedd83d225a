#pragma once

#include <QString>
#include <functional>

class CXSecretBytes;

namespace cofferix {

// The tray popover's master-password row. The record never holds the password: its cell uses
// password echo, hands the typed text to onButtonClick only, empties its field as soon as the
// button ran, and never logs it.
struct MasterPasswordCellDTO {
    std::function<void(const CXSecretBytes& password)> onButtonClick;
    qreal height = 32;

    qreal rowHeight() const { return height; }
    QString cellIdentifier() const { return QStringLiteral("MasterPasswordFieldCell"); }
};

}  // namespace cofferix
