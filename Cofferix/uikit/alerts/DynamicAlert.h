#pragma once

#include <QMessageBox>
#include <QPointer>
#include <optional>

namespace uikit {

// A modal message box whose last button shows another title while Alt (the Option key) is held.
// After exec(), lastButtonAltered() tells whether the last button showed that title when chosen;
// the result code is the same either way.
class DynamicAlert : public QMessageBox {
    Q_OBJECT
public:
    explicit DynamicAlert(QWidget* parent = nullptr);

    // Adds a button after those added before; the last one added is the one that changes.
    // (QMessageBox's own list is in its layout's order, not in the order of adding.)
    QPushButton* addAlertButton(const QString& text, ButtonRole role);

    bool lastButtonAltered() const { return m_lastButtonAltered; }
    const std::optional<QString>& lastButtonAlterTitle() const { return m_lastButtonAlterTitle; }
    void setLastButtonAlterTitle(std::optional<QString> title) {
        m_lastButtonAlterTitle = std::move(title);
    }

    // One change of the held modifiers (what a modifier key press or release reports).
    void modifiersChanged(Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toggle();
    QAbstractButton* lastButton() const;

    bool m_lastButtonAltered = false;
    std::optional<QString> m_lastButtonAlterTitle;
    std::optional<QString> m_lastButtonTitle;
    QList<QPointer<QAbstractButton>> m_added;
};

}  // namespace uikit
