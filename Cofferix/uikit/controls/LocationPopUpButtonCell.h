#pragma once

#include <QColor>
#include <QSizeF>
#include <QWidget>

class QComboBox;

namespace uikit {

// The arrow button of a location pop-up: a small purple gradient square with curved corners and
// the up-down arrows image "popupArrows", 2 points inside the trailing edge of its combo box and
// centred vertically, however the box is resized. The box keeps its own behaviour; the button
// lets every mouse event through to it.
class LocationPopUpButtonCell : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 4;
    static constexpr qreal buttonTrailingInset = -2;
    static constexpr QSizeF buttonSize{16, 16};
    static constexpr QSizeF iconSize{7.5, 11};
    // The gradient's colours, first on top.
    static QColor gradientTop() { return {104, 100, 197}; }
    static QColor gradientBottom() { return {127, 122, 238}; }

    // Hides the box's own drop-down arrow and adds the button as the box's child (object name
    // "locationPopUpButton"); the box owns it. A box installed twice keeps its first button.
    static LocationPopUpButtonCell* install(QComboBox& box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit LocationPopUpButtonCell(QComboBox& box);
    void place();

    QComboBox& m_box;
};

}  // namespace uikit
