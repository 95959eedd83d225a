#include "uikit/alerts/DynamicAlert.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

namespace uikit {

DynamicAlert::DynamicAlert(QWidget* parent) : QMessageBox(parent) {
    // The filter goes with the alert: once it is released nothing is left listening.
    QCoreApplication::instance()->installEventFilter(this);
}

bool DynamicAlert::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWindowType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
            case Qt::Key_Alt:
            case Qt::Key_Shift:
            case Qt::Key_Control:
            case Qt::Key_Meta:
            case Qt::Key_CapsLock:
                modifiersChanged(key->modifiers());
                break;
            default:
                break;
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

QAbstractButton* DynamicAlert::lastButton() const {
    const QList<QAbstractButton*> all = buttons();
    return all.isEmpty() ? nullptr : all.back();
}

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
