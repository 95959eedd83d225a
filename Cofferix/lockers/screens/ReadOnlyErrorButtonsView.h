#pragma once

#include <QWidget>

namespace uikit {
class LockerButton;
}

namespace cofferix {

class ReadOnlyErrorButtonsViewDelegate {
public:
    virtual ~ReadOnlyErrorButtonsViewDelegate() = default;
    virtual void cancelAction() = 0;
    virtual void syncWithoutSavingAction() = 0;
    virtual void exportAndSyncAction() = 0;
};

// The panel's three choices: decide later, restore without a copy, export copies and restore.
// Return presses "export and sync".
class ReadOnlyErrorButtonsView : public QWidget {
    Q_OBJECT
public:
    explicit ReadOnlyErrorButtonsView(QWidget* parent = nullptr);

    uikit::LockerButton* cancelButton() const { return m_cancelButton; }
    uikit::LockerButton* syncWithoutSave() const { return m_syncWithoutSave; }
    uikit::LockerButton* exportAndSync() const { return m_exportAndSync; }
    // Not owned; the panel, which outlives its buttons. Null: the buttons do nothing.
    void setDelegate(ReadOnlyErrorButtonsViewDelegate* delegate) { m_delegate = delegate; }

private:
    QWidget* m_contentView = nullptr;
    uikit::LockerButton* m_cancelButton = nullptr;
    uikit::LockerButton* m_syncWithoutSave = nullptr;
    uikit::LockerButton* m_exportAndSync = nullptr;
    ReadOnlyErrorButtonsViewDelegate* m_delegate = nullptr;
};

}  // namespace cofferix
