/*
 * Declares the row widget and the sizes that its own layout and the table around it both rely on.
 */
#pragma once

#include <QWidget>

#include "plans/PurchaseScreenDTO.h"

class QLabel;

namespace uikit {
class LockerLabel;
struct LockerLabelDTO;
}  // namespace uikit

namespace cofferix {

// One benefit row: its icon, a title and a subtitle.
class PurchaseScreenCell final : public QWidget {
    Q_OBJECT
public:
    // Also the table's row height and, times the row count, the table's fixed height.
    static constexpr int kHeight = 64;
    static constexpr int kIconSize = 32;
    static constexpr qreal kMaximumLineHeight = 16;

    explicit PurchaseScreenCell(QWidget* parent = nullptr);

    void configure(const PurchaseScreenDTO& dto);

    uikit::LockerLabel* titleLabel() const { return m_titleLabel; }
    uikit::LockerLabel* subtitleLabel() const { return m_subtitleLabel; }
    QLabel* icon() const { return m_icon; }

private:
    // Children of the cell, which deletes them; callers of the accessors don't own them.
    uikit::LockerLabel* m_titleLabel;
    uikit::LockerLabel* m_subtitleLabel;
    QLabel* m_icon;
};

}  // namespace cofferix
