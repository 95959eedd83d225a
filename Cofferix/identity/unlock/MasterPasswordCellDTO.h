#pragma once

#include <QString>
#include <functional>

class CXSecretBytes;

namespace cofferix {

// The tray popover's master-password row.
struct MasterPasswordCellDTO {
    std::function<void(const CXSecretBytes& password)> onButtonClick;
    int height = 32;

    static QString rowViewType() { return QStringLiteral("MasterPasswordFieldCell"); }
};

}  // namespace cofferix
