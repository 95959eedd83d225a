#pragma once

#include "foundation/ServiceName.h"
#include "uikit/shell/KitServices.h"

class QDialog;
class QWidget;

namespace cofferix {

// Sheets over the main window: whether one is shown, closing all of them, and presenting one.
// Qt keeps no list of presented controllers, so every sheet of the application is presented
// through presentAsSheet; only those are seen. GUI thread.
class ModalViewsCoordinatorProtocol : public uikit::ModalViewsCoordinatorProtocol {
public:
    // True when the first main window's content presents at least one sheet.
    bool isModalViewPresented() const override = 0;
    // Each sheet over the first main window's content, in the order presented: the sheets over
    // it first, then the sheet itself.
    virtual void dismissAllModalViews() = 0;
    // Shows `sheet` window-modal over `presenter` (a presented sheet or a screen), or over the
    // first main window's content; without a main window or content nothing is shown. The sheet
    // is deleted once it is dismissed.
    virtual void presentAsSheet(QDialog* sheet, QWidget* presenter = nullptr) = 0;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, ModalViewsCoordinatorProtocol);
