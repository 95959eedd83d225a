#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "uikit/lists/CellPresentable.h"

class QVBoxLayout;

namespace uikit {

class LockerButton;
class LockerLabel;

// A settings row with a title and a column of radio buttons, rebuilt at every configure.
class RadioCell : public QWidget, public CellPresenting {
    Q_OBJECT
public:
    explicit RadioCell(QWidget* parent = nullptr);
    void configure(const CellPresentable& record) override;

    LockerLabel* titleLabel() const { return m_titleLabel; }
    // The radio buttons in order.
    QList<LockerButton*> radioButtons() const;
    // The height of each radio button.
    qreal buttonHeight() const { return m_height; }
    const std::optional<int>& radioSelected() const { return m_radioSelected; }

private:
    void radioButtonAction(int tag);

    LockerLabel* m_titleLabel;
    QWidget* m_radioButtonStackView;
    QVBoxLayout* m_stack;
    qreal m_height = 16;
    std::optional<int> m_radioSelected;
    std::function<void(int)> m_onRadioSelection;
};

}  // namespace uikit
