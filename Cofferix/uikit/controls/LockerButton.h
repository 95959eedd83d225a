#pragma once

#include <QPointer>
#include <QPushButton>
#include <optional>

#include "uikit/style/LockerButtonDTO.h"

class QShortcut;

namespace uikit {

// The standard button of every screen, styled by a LockerButtonDTO: a fill (solid or gradient)
// clipped to the style's corners, an optional shadow and light edge line, and the styled title.
// Switch and radio styles make it a check box or radio button with the same title drawing.
// Disabled, the whole button is drawn faded.
class LockerButton : public QPushButton {
    Q_OBJECT
public:
    explicit LockerButton(QWidget* parent = nullptr);
    ~LockerButton() override;

    // Replaces the style and redraws from it; `toolTip` absent clears the tooltip.
    void configure(const QString& title, const LockerButtonDTO& style,
                   const std::optional<QString>& toolTip = std::nullopt);

    const std::optional<LockerButtonDTO>& dto() const { return m_dto; }
    // Whether the light edge line is drawn (styles with shadows).
    bool hasEdgeLine() const { return m_edgeLineColor.has_value(); }

    // Whether the style asks for Return; ReturnKeyOwner decides which such button gets it.
    bool handlesReturnKey() const { return m_dto && m_dto->handlesReturnKey; }
    // Grows with every configure, so the button configured last can be found.
    quint64 returnKeyStamp() const { return m_returnKeyStamp; }

    // The title's size plus twice the style's insets (height: twice the vertical inset less one).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class ReturnKeyOwner;

    void addShadowLayer(const QColor& color);
    // Lets the window that holds the button now, and the one that held it, hand Return on.
    void electReturnKeyOwner();
    void setOwnsReturnShortcut(bool owns);
    QRect indicatorRect() const;

    std::optional<LockerButtonDTO> m_dto;
    std::optional<QColor> m_edgeLineColor;
    quint64 m_returnKeyStamp = 0;
    QPointer<QWidget> m_returnKeyWindow;
    QShortcut* m_returnKey = nullptr;
    QShortcut* m_enterKey = nullptr;
};

}  // namespace uikit
