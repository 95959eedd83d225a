#include "plans/PurchaseScreenDTO.h"

#include "common/images/NamedImages.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

namespace {

PurchaseScreenDTO benefit(int number, const char* image) {
    const QString suffix = QString::number(number);
    // Drawn at twice the cell's 32 points, so it stays sharp on dense screens.
    return {
        uikit::localizedString(QStringLiteral("purchase_full_mode_benefits_bold_label") + suffix),
        uikit::localizedString(QStringLiteral("purchase_full_mode_benefits_subLabel") + suffix),
        NamedImages::image(QString::fromLatin1(image), QSize(64, 64))};
}

}  // namespace

std::vector<PurchaseScreenDTO> PurchaseScreenDTO::benefits() {
    return {benefit(1, "purchaseEncrypt"), benefit(2, "purchaseSafeguard"),
            benefit(3, "purchaseShare")};
}

}  // namespace cofferix
