#pragma once

#include <QPushButton>
#include <optional>

#include "uikit/style/LockerButtonDTO.h"

class QShortcut;

namespace uikit {

// The standard button of every screen, styled by a LockerButtonDTO: a fill (solid or gradient)
// clipped to the style's corners, an optional shadow and light edge line, and the styled title.
// Switch and radio styles make it a check box or radio button with the same title drawing.
class LockerButton : public QPushButton {
    Q_OBJECT
public:
    explicit LockerButton(QWidget* parent = nullptr);

    // Replaces the style and redraws from it; `toolTip` absent clears the tooltip.
    void configure(const QString& title, const LockerButtonDTO& style,
                   const std::optional<QString>& toolTip = std::nullopt);

    const std::optional<LockerButtonDTO>& dto() const { return m_dto; }
    // Whether the light edge line is drawn (styles with shadows).
    bool hasEdgeLine() const { return m_edgeLineColor.has_value(); }

    // The title's size plus twice the style's insets (height: twice the vertical inset less one).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void addShadowLayer(const QColor& color);
    void updateReturnKey(bool handlesReturn);
    QRect indicatorRect() const;

    std::optional<LockerButtonDTO> m_dto;
    std::optional<QColor> m_edgeLineColor;
    QShortcut* m_returnKey = nullptr;
    QShortcut* m_enterKey = nullptr;
};

}  // namespace uikit
