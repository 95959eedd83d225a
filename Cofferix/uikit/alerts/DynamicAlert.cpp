/*
 * Watches the whole application's key events while the alert exists and swaps the last added
 * button's title when Alt goes down. The filter turns a modifier key's press or release into the
 * set held afterwards, modifiersChanged() decides whether the title has to change, and toggle()
 * flips the flag and the text, keeping the replaced title for the way back.
 */
#include "uikit/alerts/DynamicAlert.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace uikit {

DynamicAlert::DynamicAlert(QWidget* parent) : QMessageBox(parent) {
    // The filter goes with the alert: once it is released nothing is left listening.
    QCoreApplication::instance()->installEventFilter(this);
}

namespace {

// NoModifier stands for a key that is not one of these four, which the filter then ignores.
Qt::KeyboardModifier modifierOfKey(int key) {
    switch (key) {
        case Qt::Key_Alt:
            return Qt::AltModifier;
        case Qt::Key_Shift:
            return Qt::ShiftModifier;
        case Qt::Key_Control:
            return Qt::ControlModifier;
        case Qt::Key_Meta:
            return Qt::MetaModifier;
        default:
            return Qt::NoModifier;
    }
}

}  // namespace

bool DynamicAlert::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    // A key event reaches the window object first and then its widgets, and an application filter
    // sees each delivery. Taking just the window's makes one press count once; a second count
    // would toggle the title back.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWindowType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifier changed = modifierOfKey(key->key());
        if (changed != Qt::NoModifier) {
            // Platforms differ in whether a modifier key's own event already counts it; the held
            // set after the change is the same either way.
            Qt::KeyboardModifiers held = key->modifiers();
            held.setFlag(changed, type == QEvent::KeyPress);
            modifiersChanged(held);
        }
    }
    return false;  // the event goes on unchanged
}

void DynamicAlert::modifiersChanged(Qt::KeyboardModifiers modifiers) {
    if (modifiers & Qt::AltModifier) {
        if (m_lastButtonAlterTitle) {
            toggle();
        }
        return;
    }
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier)) {
        return;
    }
    if (m_lastButtonAlterTitle && m_lastButtonAltered) {
        toggle();
    }
}

QPushButton* DynamicAlert::addAlertButton(const QString& text, ButtonRole role) {
    QPushButton* button = addButton(text, role);
    m_added.append(button);
    return button;
}

QAbstractButton* DynamicAlert::lastButton() const {
    // A deleted button leaves a null pointer in the list, so this finds the newest one still
    // alive.
    for (auto it = m_added.rbegin(); it != m_added.rend(); ++it) {
        if (*it) {
            return *it;
        }
    }
    return nullptr;
}

// Altering needs m_lastButtonAlterTitle to be set, which both calls in modifiersChanged() check
// first.
void DynamicAlert::toggle() {
    const bool wasAltered = m_lastButtonAltered;
    m_lastButtonAltered = !wasAltered;
    QAbstractButton* button = lastButton();
    if (!button) {
        return;
    }
    if (!wasAltered) {
        m_lastButtonTitle = button->text();
        button->setText(*m_lastButtonAlterTitle);
    } else {
        button->setText(m_lastButtonTitle.value_or(QString()));
    }
}

}  // namespace uikit
