#pragma once

#include <QDialog>

namespace uikit {

// A sheet or panel that dismisses itself on Escape.
class ViewControllerClosableWithESC : public QDialog {
    Q_OBJECT
public:
    explicit ViewControllerClosableWithESC(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Takes the sheet away (as its cancel).
    void dismiss() { reject(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace uikit
