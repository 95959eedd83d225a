/*
 * Paints a push, check or radio button from its style and takes part in choosing which button of a
 * window answers Return. configure() stores the style, stamps the button and starts an election
 * through ReturnKeyOwner; changes of visibility, enabled state or parent start another. The
 * shortcuts made in setOwnsReturnShortcut() do not click this button directly but ask
 * ReturnKeyOwner to press for the window. Sizing and painting share indicatorRect() and
 * kIndicatorGap, so the room asked for matches what is drawn.
 */
#include "uikit/controls/LockerButton.h"

#include <QEvent>
#include <QPainter>
#include <QShortcut>
#include <QStyleOptionButton>
#include <QTimer>
#include <QtMath>

#include "uikit/controls/ButtonPainting.h"
#include "uikit/controls/ReturnKeyOwner.h"

namespace uikit {

using namespace buttonpainting;

namespace {

constexpr int kIndicatorGap = 4;
// A disabled button is drawn faded, so it reads as unavailable beside an enabled one.
constexpr qreal kDisabledOpacity = 0.4;
// Shared by all buttons and raised on each configure(), so a button configured later, or
// configured again, carries the higher stamp.
quint64 lastReturnKeyStamp = 0;

bool isSelectionType(const LockerButtonDTO& style) {
    return style.buttonType != LockerButtonDTO::ButtonType::MomentaryPushIn;
}

}  // namespace

LockerButton::LockerButton(QWidget* parent) : QPushButton(parent) {
    setFlat(true);
    setAutoDefault(false);
}

LockerButton::~LockerButton() {
    QWidget* held = window();
    // A button that is its own window has no other buttons to elect among, and one that held
    // neither the shortcuts nor the default role leaves nothing to hand on.
    if (held == this || (!m_returnKey && !isDefault())) {
        return;
    }
    // The window may be going too; the election waits for the event loop and is dropped with it.
    QTimer::singleShot(0, held, [held] { ReturnKeyOwner::elect(held); });
}

void LockerButton::configure(const QString& title, const LockerButtonDTO& style,
                             const std::optional<QString>& toolTip) {
    m_dto = style;
    const bool selection = isSelectionType(style);
    setCheckable(selection);
    setAutoExclusive(style.buttonType == LockerButtonDTO::ButtonType::Radio);
    setFont(titleFont(style));
    setText(title);
    // The stamp has to be new before the election starts.
    m_returnKeyStamp = ++lastReturnKeyStamp;
    electReturnKeyOwner();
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

// Just stores the colour for paintEvent(); the repaint comes from the update() at the end of
// configure().
void LockerButton::addShadowLayer(const QColor& color) {
    m_edgeLineColor = color;
}

// Moving from window A to window B gives up the shortcuts first, then lets A choose among the
// buttons it still has, and then B. The remembered window is what makes A reachable after the
// move.
void LockerButton::electReturnKeyOwner() {
    QWidget* now = window() == this ? nullptr : window();
    if (m_returnKeyWindow && m_returnKeyWindow != now) {
        setOwnsReturnShortcut(false);
        ReturnKeyOwner::elect(m_returnKeyWindow);
    }
    m_returnKeyWindow = now;
    ReturnKeyOwner::elect(now);
}

void LockerButton::setOwnsReturnShortcut(bool owns) {
    // Both shortcuts are made and deleted together, so m_returnKey alone tells whether the button
    // owns them.
    if (owns == (m_returnKey != nullptr)) {
        return;
    }
    if (!owns) {
        // Never deleted while its own signal runs: pressing only clicks.
        delete m_returnKey;
        delete m_enterKey;
        m_returnKey = m_enterKey = nullptr;
        return;
    }
    m_returnKey = new QShortcut(QKeySequence(Qt::Key_Return), this);
    // Qt reports the keypad's key as Enter and the main one as Return, so each needs its own
    // shortcut.
    m_enterKey = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    for (QShortcut* shortcut : {m_returnKey, m_enterKey}) {
        // A stale second owner (a panel moved into another window) must not swallow the key.
        for (auto signal : {&QShortcut::activated, &QShortcut::activatedAmbiguously}) {
            connect(shortcut, signal, this, [this] { ReturnKeyOwner::press(window()); });
        }
    }
}

bool LockerButton::event(QEvent* event) {
    // The base class goes first, so that an election sees the button's new state.
    const bool handled = QPushButton::event(event);
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::EnabledChange:
            if (handlesReturnKey()) {
                ReturnKeyOwner::elect(window());
            }
            break;
        case QEvent::ParentChange:
            // A remembered window needs its election even if this button no longer handles Return.
            if (handlesReturnKey() || m_returnKeyWindow) {
                electReturnKeyOwner();
            }
            break;
        default:
            break;
    }
    return handled;
}

QSize LockerButton::sizeHint() const {
    QSize size = titleSize(text(), font());
    if (!m_dto) {
        return size;
    }
    if (isSelectionType(*m_dto)) {
        size.rwidth() += indicatorRect().width() + kIndicatorGap;
    }
    // A title of 50 by 16 with insets that come to 12 and 6 pixels gives 74 by 27; the height is
    // one pixel less than the sum.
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
    // Centred vertically at the left inset: a side of 14 in a height of 28 starts at 7.
    return QRect(qRound(m_dto ? m_dto->horizontalInset : 0), (height() - side) / 2, side, side);
}

void LockerButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!m_dto) {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    if (!isEnabled()) {
        // The one painter draws everything below, so fill, indicator, image, title and edge line
        // all fade alike.
        painter.setOpacity(kDisabledOpacity);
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
        // With an inset of 8 and a side of 14 the indicator ends at pixel 21, so the title starts
        // at 26.
        titleRect.setLeft(option.rect.right() + 1 + kIndicatorGap);
    }
    if (!icon().isNull()) {
        // An image button (the toolbar's): the image centred over the fill, at the icon size.
        const QSize size = iconSize();
        const QRect imageRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2),
                              size);
        icon().paint(&painter, imageRect, Qt::AlignCenter,
                     isEnabled() ? QIcon::Normal : QIcon::Disabled);
    }
    drawTitle(painter, titleRect, text(), *m_dto);
    if (m_edgeLineColor) {
        drawEdgeLine(painter, bounds, *m_edgeLineColor, m_dto->cornerRadius);
    }
}

void LockerButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    if (m_dto && m_dto->shouldUseShadows) {
        // Reuses the effect already installed, so repeated resizing does not create more of them.
        applyRaisedShadow(this);
    }
}

}  // namespace uikit
