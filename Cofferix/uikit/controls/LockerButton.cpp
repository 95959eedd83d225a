#include "uikit/controls/LockerButton.h"

#include <QPainter>
#include <QShortcut>
#include <QStyleOptionButton>
#include <QtMath>

#include "uikit/controls/ButtonPainting.h"

namespace uikit {

using namespace buttonpainting;

namespace {

constexpr int kIndicatorGap = 4;

bool isSelectionType(const LockerButtonDTO& style) {
    return style.buttonType != LockerButtonDTO::ButtonType::MomentaryPushIn;
}

}  // namespace

LockerButton::LockerButton(QWidget* parent) : QPushButton(parent) {
    setFlat(true);
    setAutoDefault(false);
}

void LockerButton::configure(const QString& title, const LockerButtonDTO& style,
                             const std::optional<QString>& toolTip) {
    m_dto = style;
    const bool selection = isSelectionType(style);
    setCheckable(selection);
    setAutoExclusive(style.buttonType == LockerButtonDTO::ButtonType::Radio);
    setFont(titleFont(style));
    setText(title);
    updateReturnKey(style.handlesReturnKey);
    setToolTip(toolTip.value_or(QString()));
    if (style.shouldUseShadows) {
        applyRaisedShadow(this);
        addShadowLayer(Palette::white30());
    } else {
        m_edgeLineColor.reset();  // a shadow set by an earlier style stays
    }
    updateGeometry();
    update();
}

void LockerButton::addShadowLayer(const QColor& color) {
    m_edgeLineColor = color;
}

void LockerButton::updateReturnKey(bool handlesReturn) {
    delete m_returnKey;
    delete m_enterKey;
    m_returnKey = m_enterKey = nullptr;
    if (!handlesReturn) {
        return;
    }
    m_returnKey = new QShortcut(QKeySequence(Qt::Key_Return), this);
    m_enterKey = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    for (QShortcut* shortcut : {m_returnKey, m_enterKey}) {
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (isEnabled() && isVisible()) {
                click();
            }
        });
    }
}

QSize LockerButton::sizeHint() const {
    QSize size = titleSize(text(), font());
    if (!m_dto) {
        return size;
    }
    if (isSelectionType(*m_dto)) {
        size.rwidth() += indicatorRect().width() + kIndicatorGap;
    }
    return QSize(qCeil(size.width() + 2 * pointsToPixels(m_dto->horizontalInset)),
                 qCeil(size.height() + 2 * pointsToPixels(m_dto->verticalInset) - 1));
}

QRect LockerButton::indicatorRect() const {
    QStyleOptionButton option;
    option.initFrom(this);
    const auto metric = m_dto && m_dto->buttonType == LockerButtonDTO::ButtonType::Radio
                            ? QStyle::PM_ExclusiveIndicatorWidth
                            : QStyle::PM_IndicatorWidth;
    const int side = style()->pixelMetric(metric, &option, this);
    return QRect(qRound(m_dto ? m_dto->horizontalInset : 0), (height() - side) / 2, side, side);
}

void LockerButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!m_dto) {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    const QRectF bounds = rect();
    drawFill(painter, bounds, *m_dto);
    QRectF titleRect = bounds.adjusted(m_dto->horizontalInset, 0, -m_dto->horizontalInset, 0);
    if (isSelectionType(*m_dto)) {
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = indicatorRect();
        option.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
        const auto element = m_dto->buttonType == LockerButtonDTO::ButtonType::Radio
                                 ? QStyle::PE_IndicatorRadioButton
                                 : QStyle::PE_IndicatorCheckBox;
        style()->drawPrimitive(element, &option, &painter, this);
        titleRect.setLeft(option.rect.right() + 1 + kIndicatorGap);
    }
    drawTitle(painter, titleRect, text(), *m_dto);
    if (m_edgeLineColor) {
        drawEdgeLine(painter, bounds, *m_edgeLineColor, m_dto->cornerRadius);
    }
}

void LockerButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    if (m_dto && m_dto->shouldUseShadows) {
        applyRaisedShadow(this);
    }
}

}  // namespace uikit
