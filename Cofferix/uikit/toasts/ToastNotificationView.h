#pragma once

#include <QWidget>
#include <optional>

#include "uikit/toasts/ToastNotificationDto.h"

class QLabel;
class QPushButton;

namespace uikit {

class LockerLabel;
class Scheduler;

// The small dark banner in the bottom-right corner of a window's content that confirms an action
// or reports a problem: kind icon, message, close button. It goes away on a click, on its close
// button or by itself after the record's duration. One shared view serves the whole process.
//
// Each show supersedes the earlier one: a removal scheduled by an earlier show never takes away a
// later toast.
class ToastNotificationView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 312;
    static constexpr int kHeight = 50;
    static constexpr int kSideInset = 18;
    static constexpr int kIconSide = 22;
    static constexpr int kGap = 10;
    static constexpr int kParentMargin = 18;
    static constexpr qreal kBorderRadius = 10;
    static constexpr qreal kBorderWidth = 1;

    // `scheduler` runs the delayed removal (the main-thread timer when null).
    explicit ToastNotificationView(Scheduler* scheduler = nullptr);

    // The process's toast, made on first use.
    static ToastNotificationView& shared();

    // The image name of a kind's icon.
    static QString iconName(ToastKind kind);

    void configure(const ToastNotificationDto& dto);
    // Shows the configured toast in `parent` (nothing without a record). Its own name, so that
    // QWidget::show() is never taken for it.
    void showIn(QWidget* parent);
    // Takes the toast out of its parent.
    void dismiss();

    const std::optional<ToastNotificationDto>& dto() const { return m_dto; }
    double dismissAfter() const { return m_dismissAfter; }
    LockerLabel* label() const { return m_label; }
    QLabel* iconImageView() const { return m_iconImageView; }
    QPushButton* closeButton() const { return m_closeButton; }
    // The name of the icon shown.
    const QString& shownIconName() const { return m_iconName; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeInParent();

    Scheduler* m_scheduler;
    std::optional<ToastNotificationDto> m_dto;
    double m_dismissAfter = 0;
    quint64 m_showGeneration = 0;
    QString m_iconName;
    LockerLabel* m_label;
    QLabel* m_iconImageView;
    QPushButton* m_closeButton;
};

}  // namespace uikit
