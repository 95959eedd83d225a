#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace uikit {

// The content of a radio-button row of the settings lists.
struct RadioButtonDTO {
    QString title;
    QStringList radioOptions;
    int radioSelected = 0;
    std::function<void(int)> onRadioSelection;
    qreal height = 0;

    qreal rowHeight() const { return height; }
    // The cell type that shows it.
    QString cellIdentifier() const;
};

}  // namespace uikit
