#pragma once

#include <QWidget>

namespace uikit {

// The opaque background of the menu-bar popover (the palette's lower window gradient colour).
class PopoverBackgroundView : public QWidget {
    Q_OBJECT
public:
    explicit PopoverBackgroundView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace uikit
