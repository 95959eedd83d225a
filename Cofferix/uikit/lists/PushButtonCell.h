#pragma once

#include <QWidget>
#include <functional>

#include "uikit/lists/CellPresentable.h"
#include "uikit/lists/CellRecords.h"
#include "uikit/style/LockerButtonDTO.h"

class QBoxLayout;

namespace uikit {

class LockerButton;

// A settings row with one or two buttons, at the right side or centred.
class PushButtonCell : public QWidget, public CellPresenting {
    Q_OBJECT
public:
    explicit PushButtonCell(QWidget* parent = nullptr);
    void configure(const CellPresentable& record) override;

    LockerButton* firstButton() const { return m_firstButton; }
    LockerButton* secondButton() const { return m_secondButton; }
    // First: buttons at the right side; second: centred.
    const ConstraintPair& sideOrCenter() const { return m_sideOrCenter; }
    // First: centred vertically; second: aligned at the bottom.
    const ConstraintPair& middleOrBottom() const { return m_middleOrBottom; }

    // The style a button of that type gets.
    static LockerButtonDTO styleFor(ButtonType type);

private:
    void applyLayout();

    LockerButton* m_firstButton;
    LockerButton* m_secondButton;
    QBoxLayout* m_row;
    ConstraintPair m_sideOrCenter;
    ConstraintPair m_middleOrBottom;
    std::function<void()> m_onFirstButtonClick;
    std::function<void()> m_onSecondButtonClick;
};

}  // namespace uikit
