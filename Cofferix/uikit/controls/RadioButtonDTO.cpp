/*
 * Gives radio rows one fixed cell identifier, whatever their content.
 */
#include "uikit/controls/RadioButtonDTO.h"

namespace uikit {

QString RadioButtonDTO::cellIdentifier() const {
    return QStringLiteral("RadioCell");
}

}  // namespace uikit
