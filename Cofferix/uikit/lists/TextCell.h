#pragma once

#include <QWidget>
#include <functional>

#include "uikit/lists/CellPresentable.h"
#include "uikit/lists/CellRecords.h"

class QHBoxLayout;

namespace uikit {

class LockerButton;
class LockerLabel;

// A settings row with a right-aligned title, an optional value and an optional small button;
// in the logged-out state its content is centred.
class TextCell : public QWidget, public CellPresenting {
    Q_OBJECT
public:
    explicit TextCell(QWidget* parent = nullptr);
    void configure(const CellPresentable& record) override;

    LockerLabel* titleLabel() const { return m_titleLabel; }
    LockerLabel* subtitleLabel() const { return m_subtitleLabel; }
    LockerButton* primaryButton() const { return m_primaryButton; }
    // First: centred horizontally; second: not centred.
    const ConstraintPair& centering() const { return m_centering; }

private:
    void applyLayout();

    LockerLabel* m_titleLabel;
    LockerLabel* m_subtitleLabel;
    LockerButton* m_primaryButton;
    QHBoxLayout* m_row;
    ConstraintPair m_centering;
    std::function<void()> m_onButtonClick;
};

}  // namespace uikit
