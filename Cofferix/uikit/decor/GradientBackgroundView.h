#pragma once

#include <QWidget>

namespace uikit {

// The backing behind the main toolbar's search field: the toolbar button gradient image turned
// upside down, stretched in the middle with 8 pixels at each side keeping their shape, drawn
// below whatever the view already shows.
class GradientBackgroundView : public QWidget {
    Q_OBJECT
public:
    explicit GradientBackgroundView(QWidget* parent = nullptr);

    static constexpr int kSideCap = 8;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace uikit
