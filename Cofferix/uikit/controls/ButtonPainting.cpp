/*
 * Turns a LockerButtonDTO into a font, a title size and painted layers. A button measures with
 * titleFont() and titleSize(), then paints in order: drawFill(), drawTitle() and drawEdgeLine(),
 * each later one lying over the earlier. The painting functions restore the painter's state, so
 * they do not affect each other; the shadow is a graphics effect on the widget and not part of the
 * painting.
 */
#include "uikit/controls/ButtonPainting.h"

#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QTextLayout>
#include <QWidget>
#include <QtMath>

#include "uikit/style/Gradients.h"
#include "uikit/support/DrawingRules.h"

namespace uikit::buttonpainting {

QFont titleFont(const LockerButtonDTO& style) {
    QFont font = systemFont(style.fontSize, style.weight);
    if (style.kernValue != 0) {
        font.setLetterSpacing(QFont::AbsoluteSpacing, pointsToPixels(style.kernValue));
    }
    font.setUnderline(style.underlineStyle.value_or(0) != 0);
    return font;
}

// Rounding up keeps a layout from giving the title a fraction too little: an advance of 41.2 asks
// for 42 pixels.
QSize titleSize(const QString& title, const QFont& font) {
    const QFontMetricsF metrics(font);
    return QSize(qCeil(metrics.horizontalAdvance(title)), qCeil(metrics.height()));
}

void drawTitle(QPainter& painter, const QRectF& rect, const QString& title,
               const LockerButtonDTO& style) {
    const QFont font = titleFont(style);
    const QFontMetricsF metrics(font);
    // The style's maximum can only lower the font's own line height; zero means no limit.
    const qreal lineHeight = style.maximumLineHeight > 0
                                 ? qMin(metrics.height(), pointsToPixels(style.maximumLineHeight))
                                 : metrics.height();
    const Qt::Alignment horizontal =
        style.alignment == LockerButtonDTO::Alignment::Center ? Qt::AlignHCenter : Qt::AlignLeft;

    QStringList lines;
    if (style.lineBreakMode == LockerButtonDTO::LineBreakMode::TruncatingTail) {
        lines << metrics.elidedText(title, Qt::ElideRight, rect.width());
    } else {
        QTextLayout layout(title, font);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(rect.width());
            // The space at a wrap belongs to the line before it; trimming it keeps centred lines
            // truly centred.
            lines << title.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    painter.save();
    painter.setFont(font);
    painter.setPen(style.fontColor);
    const qreal total = lineHeight * lines.size();
    // Centres the lines as one block: two lines of 15 in a height of 40 make 30, so they start 5
    // and 20 below the top.
    qreal y = rect.top() + (rect.height() - total) / 2;
    for (const QString& line : lines) {
        painter.drawText(QRectF(rect.left(), y, rect.width(), lineHeight),
                         horizontal | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += lineHeight;
    }
    painter.restore();
}

void drawFill(QPainter& painter, const QRectF& bounds, const LockerButtonDTO& style) {
    const QPainterPath shape = roundedCornersPath(bounds, style.cornerRadius, style.maskedCorners);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A solid colour wins over the gradient; with neither, just the border is drawn.
    if (style.backgroundColor) {
        painter.fillPath(shape, *style.backgroundColor);
    } else if (!style.gradientColors.isEmpty()) {
        painter.fillPath(shape, Gradients::layerGradient(bounds, style.gradientColors));
    }
    if (style.borderWidth > 0) {
        // A layer border lies inside the bounds.
        const qreal inset = style.borderWidth / 2;
        QPen pen(style.borderColor, style.borderWidth);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(roundedCornersPath(bounds.adjusted(inset, inset, -inset, -inset),
                                            style.cornerRadius - inset, style.maskedCorners));
    }
    painter.restore();
}

void drawEdgeLine(QPainter& painter, const QRectF& bounds, const QColor& color, qreal radius) {
    const QRectF line = LayerAxis(bounds).map(QRectF(0, 0, bounds.width(), kEdgeLineHeight));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedCornersPath(line, radius, AllCorners), color);
    painter.restore();
}

void applyRaisedShadow(QWidget* button) {
    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(button->graphicsEffect());
    if (!shadow) {
        shadow = new QGraphicsDropShadowEffect(button);
        // The widget owns its effect and holds one at a time: an effect of another kind is deleted
        // here.
        button->setGraphicsEffect(shadow);
    }
    shadow->setBlurRadius(1);
    shadow->setColor(Palette::black20());
    shadow->setOffset(LayerAxis::mapOffset({0, 0.5}));
}

}  // namespace uikit::buttonpainting
