/*
 * Picks the image by state, draws it at 20 by 20 and clears the tooltip when off, so one label can
 * be updated as the key toggles.
 */
#include "identity/unlock/screen/CapsLockImage.h"

#include <QIcon>
#include <QLabel>
#include <QVariant>

#include "uikit/strings/Localization.h"

namespace cofferix {

void showCapsLockImage(QLabel& image, bool on) {
    const QString name = on ? QStringLiteral("capsLockOn") : QStringLiteral("capsLockOff");
    image.setProperty("imageName", name);
    image.setPixmap(
        QIcon(QStringLiteral(":/cofferix/unlock/images/%1.svg").arg(name)).pixmap(QSize(20, 20)));
    image.setToolTip(on ? uikit::localizedString(QStringLiteral("tooltip_capsLockOn")) : QString());
}

}  // namespace cofferix
