/*
 * Forwards clicks and pointer crossings of an icon button to one callback, together with the tag
 * given at construction. Entering and leaving send the same action, so the callback can't tell
 * them apart by it.
 */
#include "uikit/controls/StarButton.h"

namespace uikit {

StarButton::StarButton(ButtonType type, const QRect& rect, const QIcon& icon, int tag,
                       Action onAction, QWidget* parent)
    : QPushButton(parent),
      m_buttonTag(tag),
      m_type(type),
      m_rect(rect),
      m_onAction(std::move(onAction)) {
    setGeometry(rect);
    setFocusPolicy(Qt::NoFocus);
    setFlat(true);
    setIcon(icon);
    setIconSize(rect.size());
    setAttribute(Qt::WA_Hover);
    connect(this, &QPushButton::clicked, this, [this] { report(ActionType::ClickAction); });
}

void StarButton::enterEvent(QEvent* event) {
    QPushButton::enterEvent(event);
    report(ActionType::MouseAction);
}

void StarButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    report(ActionType::MouseAction);
}

void StarButton::report(ActionType action) {
    // Calling an empty std::function throws, so this check lets a button work without a callback.
    if (m_onAction) {
        m_onAction(action, m_buttonTag);
    }
}

}  // namespace uikit
