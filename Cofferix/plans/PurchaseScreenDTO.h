#pragma once

#include <QImage>
#include <QString>
#include <vector>

namespace cofferix {

// The content of one benefit row of the purchase screen.
struct PurchaseScreenDTO {
    QString title;
    QString subtitle;
    QImage icon;

    // The three benefits, in the screen's order, from the string table and the artwork.
    static std::vector<PurchaseScreenDTO> benefits();
};

}  // namespace cofferix
