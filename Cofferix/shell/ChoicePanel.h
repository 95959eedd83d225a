#pragma once

#include <QFileDialog>
#include <QStringList>

#include "shell/DialogPresenter.h"

namespace cofferix {

// Qt's own (non-native) file dialog choosing files, folders or both at once: its views select
// several entries, and accepting takes the selected entries as they are, never entering a
// selected folder. ".locker" folders follow the request's rule.
class ChoicePanel : public QFileDialog {
    Q_OBJECT
public:
    ChoicePanel(const DialogPresenter::ChoiceRequest& request, QWidget* parent);

    // The accepted entries in the views' order; empty until accepted.
    const QStringList& chosen() const { return m_chosen; }

    // Whether the name is a locker folder's: its extension is exactly "locker".
    static bool isLockerName(const QString& name);

public slots:
    void accept() override;

private:
    QStringList selectedEntries() const;
    bool isAcceptable(const QString& path) const;

    const DialogPresenter::ChoiceRequest::LockerFolders m_rule;
    QStringList m_chosen;
};

}  // namespace cofferix
