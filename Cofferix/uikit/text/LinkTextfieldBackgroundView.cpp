/*
 * Paints a rounded panel over the bounds that awakeFromForm captured. Until that call the stored
 * rectangle is null and painting stops early. A later resize leaves the painted area as it was.
 */
#include "uikit/text/LinkTextfieldBackgroundView.h"

#include <QPainter>

#include "uikit/style/Gradients.h"
#include "uikit/style/Palette.h"
#include "uikit/support/DrawingRules.h"

namespace uikit {

LinkTextfieldBackgroundView::LinkTextfieldBackgroundView(QWidget* parent) : QWidget(parent) {}

void LinkTextfieldBackgroundView::awakeFromForm() {
    m_styledBounds = QRectF(rect());
    update();
}

void LinkTextfieldBackgroundView::paintEvent(QPaintEvent*) {
    if (!isStyled()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal r = m_cornerRadius;
    // Leaves half a pixel free at the bottom for the light edge.
    const QRectF body = m_styledBounds.adjusted(0, 0, 0, -0.5);
    // The light edge: a white shadow with offset (0, 0.5), without blur.
    QColor edge(Qt::white);
    edge.setAlphaF(0.09);
    painter.setPen(Qt::NoPen);
    painter.setBrush(edge);
    painter.drawRoundedRect(body.translated(LayerAxis::mapOffset({0, 0.5})), r, r);
    // Source replaces the white inside the body instead of blending with it, so the edge shows
    // only where it sticks out.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setBrush(Gradients::layerGradient(body, {Palette::black20(), Palette::black35()}));
    painter.drawRoundedRect(body, r, r);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Palette::black20(), 0.5));
    // Insetting by half the pen width keeps the stroke inside the body.
    painter.drawRoundedRect(body.adjusted(0.25, 0.25, -0.25, -0.25), r, r);
}

}  // namespace uikit
