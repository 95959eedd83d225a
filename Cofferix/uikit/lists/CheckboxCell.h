#pragma once

#include <QWidget>
#include <functional>

#include "uikit/lists/CellPresentable.h"

namespace uikit {

class LockerButton;
class LockerLabel;

// A settings row with an optional title, a check box and an optional explanation below it.
class CheckboxCell : public QWidget, public CellPresenting {
    Q_OBJECT
public:
    explicit CheckboxCell(QWidget* parent = nullptr);
    void configure(const CellPresentable& record) override;

    LockerLabel* titleLabel() const { return m_titleLabel; }
    LockerButton* checkbox() const { return m_checkbox; }
    LockerLabel* subtitleLabel() const { return m_subtitleLabel; }

private:
    void checkboxAction();

    LockerLabel* m_titleLabel;
    LockerButton* m_checkbox;
    LockerLabel* m_subtitleLabel;
    std::function<void(bool)> m_onCheckboxClick;
};

}  // namespace uikit
