#pragma once

#include <QLineEdit>

#include "uikit/support/WeakRef.h"
#include "uikit/textfields/LockerTextFieldDelegate.h"

namespace uikit {

// What the plain and the secure text field share: the two looks (dark inactive, light active
// while the user edits), the rounded bordered background once styled, the text placement and
// the transitions between the looks.
//
// Inactive -> active: a click, or the focus arriving (also by Tab). Active -> inactive: editing
// ends (Return) or the focus leaves. The delegate hears every application of a look.
class LockerTextFieldBase : public QLineEdit {
    Q_OBJECT
public:
    static constexpr qreal kBorderWidth = 0.5;
    static constexpr qreal kCornerRadius = 6;

    explicit LockerTextFieldBase(QWidget* parent = nullptr);

    void setLockerTextFieldDelegate(LockerTextFieldDelegate* delegate) { m_delegate = delegate; }
    bool currentlyActive() const { return m_currentlyActive; }
    const QColor& inactiveStateBackgroundColor() const { return m_inactiveBackground; }
    void setInactiveStateBackgroundColor(const QColor& color) { m_inactiveBackground = color; }
    // Whether the field draws its own background and border (after styling).
    bool isLayerBacked() const { return m_layerBacked; }
    // Room kept free at the trailing edge for controls laid over the field (a show/hide button),
    // so the text never runs under them. Pixels; 0 by default.
    int trailingReserve() const { return m_trailingReserve; }
    void setTrailingReserve(int pixels);

    virtual void applyActiveState();
    virtual void applyInactiveState();

protected:
    // Turns on the background and border.
    void makeLayerBacked();
    void reapplyCurrentState();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

    // The text rectangle of the current size.
    QRectF textRect() const;

private:
    void applyLook(bool active);
    void placeText();

    WeakRef<LockerTextFieldDelegate> m_delegate;
    bool m_currentlyActive = false;
    bool m_layerBacked = false;
    int m_trailingReserve = 0;
    QColor m_inactiveBackground;
    QColor m_background;
};

}  // namespace uikit
