#include "uikit/toasts/ToastNotificationView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <chrono>

#include "uikit/controls/LockerLabel.h"
#include "uikit/style/Palette.h"
#include "uikit/support/KitImages.h"
#include "uikit/support/Scheduler.h"

namespace uikit {

std::optional<ToastKind> toastKindFromRawValue(int raw) {
    if (raw < 0 || raw > 3) {
        return std::nullopt;
    }
    return ToastKind(raw);
}

ToastNotificationView::ToastNotificationView(Scheduler* scheduler)
    : m_scheduler(scheduler ? scheduler : &MainThreadScheduler::shared()),
      m_label(LockerLabel::makeWrapping()),
      m_iconImageView(new QLabel),
      m_closeButton(new QPushButton) {
    setObjectName(QStringLiteral("toastNotificationView"));
    m_label->setObjectName(QStringLiteral("toastLabel"));
    m_iconImageView->setObjectName(QStringLiteral("toastIcon"));
    m_closeButton->setObjectName(QStringLiteral("toastCloseButton"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(kWidth, kHeight);

    m_iconImageView->setFixedSize(kIconSide, kIconSide);
    m_iconImageView->setScaledContents(true);
    m_closeButton->setFixedSize(kIconSide, kIconSide);
    m_closeButton->setFlat(true);
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_closeButton->setIcon(KitImages::icon(QStringLiteral("toast-icon-x-close")));
    m_closeButton->setIconSize(QSize(kIconSide, kIconSide));
    m_closeButton->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; }"));
    connect(m_closeButton, &QPushButton::clicked, this, &ToastNotificationView::dismiss);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kSideInset, 0, kSideInset, 0);
    layout->setSpacing(kGap);
    layout->addWidget(m_iconImageView, 0, Qt::AlignVCenter);
    layout->addWidget(m_label, 1, Qt::AlignVCenter);
    layout->addWidget(m_closeButton, 0, Qt::AlignVCenter);
}

ToastNotificationView& ToastNotificationView::shared() {
    // A parent window that closes takes its children with it; the next toast then starts afresh.
    static QPointer<ToastNotificationView> view;
    if (!view) {
        view = new ToastNotificationView;
    }
    return *view;
}

QString ToastNotificationView::iconName(ToastKind kind) {
    switch (kind) {
        case ToastKind::Success:
            return QStringLiteral("toast-icon-success");
        case ToastKind::Error:
            return QStringLiteral("toast-icon-error");
        case ToastKind::Warning:
            return QStringLiteral("toast-icon-warning");
        case ToastKind::Info:
            return QStringLiteral("toast-icon-info");
    }
    return {};
}

void ToastNotificationView::configure(const ToastNotificationDto& dto) {
    m_dto = dto;
    m_iconName = iconName(dto.kind);
    m_iconImageView->setPixmap(KitImages::pixmap(m_iconName, QSize(kIconSide, kIconSide),
                                                 m_iconImageView->devicePixelRatioF()));
    LockerLabelDTO style{12, Palette::white(), FontWeight::Regular, false, false, true, {}};
    style.attributes = TextAttributes{systemFont(12, FontWeight::Regular), Palette::white(), {}};
    m_label->configure(dto.message, style);
    m_dismissAfter = dto.dismissAfter;
}

void ToastNotificationView::showIn(QWidget* parent) {
    if (!m_dto || !parent) {
        return;
    }
    const quint64 generation = ++m_showGeneration;
    if (parentWidget() != parent) {
        if (parentWidget()) {
            parentWidget()->removeEventFilter(this);
        }
        setParent(parent);
        parent->installEventFilter(this);
    }
    placeInParent();
    raise();
    QWidget::show();
    if (m_dismissAfter > 0) {
        const auto delay = std::chrono::milliseconds(qRound64(m_dismissAfter * 1000));
        m_scheduler->schedule(delay, this, [this, generation] {
            if (generation == m_showGeneration) {
                dismiss();
            }
        });
    }
}

void ToastNotificationView::dismiss() {
    ++m_showGeneration;  // a pending removal must not take away the next toast
    hide();
    if (QWidget* parent = parentWidget()) {
        parent->removeEventFilter(this);
        setParent(nullptr);
    }
}

void ToastNotificationView::placeInParent() {
    if (QWidget* parent = parentWidget()) {
        move(parent->width() - kParentMargin - kWidth, parent->height() - kParentMargin - kHeight);
    }
}

bool ToastNotificationView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        placeInParent();
    }
    return false;
}

void ToastNotificationView::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        dismiss();
    }
}

void ToastNotificationView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The background is square; only the border line is rounded.
    painter.fillRect(rect(), Palette::toastBackground());
    const qreal inset = kBorderWidth / 2;
    QPainterPath border;
    border.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                          kBorderRadius - inset, kBorderRadius - inset);
    painter.setPen(QPen(Palette::white20(), kBorderWidth));
    painter.drawPath(border);
}

}  // namespace uikit
