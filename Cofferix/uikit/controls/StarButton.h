#pragma once

#include <QIcon>
#include <QPushButton>
#include <functional>

namespace uikit {

// One star of the feedback rating row: reports the pointer entering or leaving it and clicks,
// each with its position.
class StarButton : public QPushButton {
    Q_OBJECT
public:
    enum class ButtonType { Highlighted, Regular, OnMouseHover };
    enum class ActionType { MouseAction, ClickAction };
    using Action = std::function<void(ActionType, int tag)>;

    StarButton(ButtonType type, const QRect& rect, const QIcon& icon, int tag, Action onAction,
               QWidget* parent = nullptr);

    int buttonTag() const { return m_buttonTag; }
    ButtonType type() const { return m_type; }

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void report(ActionType action);

    int m_buttonTag;
    ButtonType m_type;
    QRect m_rect;
    Action m_onAction;
};

}  // namespace uikit
