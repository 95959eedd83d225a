#pragma once

#include <QCollator>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <vector>

namespace cofferix {

// The order of names in the file manager: the user's locale, letter case ignored, runs of
// digits by their value. The C locale collates by code point, without either, so it takes
// English's order.
inline QCollator recipientCollator() {
    const QLocale user;
    QCollator collator{user.language() == QLocale::C ? QLocale(QLocale::English) : user};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// Ascending by address; rows that compare equal keep their order.
template <class Row>
void sortByRecipientEmail(std::vector<Row>& rows) {
    const QCollator collator = recipientCollator();
    std::stable_sort(rows.begin(), rows.end(), [&collator](const Row& a, const Row& b) {
        return collator.compare(QString::fromStdString(a.recipientEmail),
                                QString::fromStdString(b.recipientEmail)) < 0;
    });
}

}  // namespace cofferix
