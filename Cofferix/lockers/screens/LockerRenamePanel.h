#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "uikit/alerts/AlertContents.h"
#include "uikit/windows/ViewControllerClosableWithESC.h"

namespace uikit {
class LockerButton;
class LockerLabel;
class LockerTextField;
}  // namespace uikit

namespace cofferix {

class Locker;
struct RenameLockerHandlerParams;

// A typed locker name checked for a rename of the folder `oldURL`: the alert that refuses it,
// or none with the new folder. Refused: one of the nine forbidden characters, a leading or
// trailing whitespace or full stop, a folder name of over 255 bytes in UTF-8, something already
// at the new place.
struct LockerRenameCheck {
    std::optional<uikit::AlertInformationDataProviding> alert;
    QUrl newURL;
};
LockerRenameCheck checkLockerRename(const QUrl& oldURL, const QString& name);

// The small "Rename…" dialog of the locker list: the name field, Cancel and Rename. Rename
// checks the name (an alert refuses it and the dialog stays) and hands the request on.
class LockerRenamePanel : public uikit::ViewControllerClosableWithESC {
    Q_OBJECT
public:
    struct Collaborators {
        // Starts the rename; its completion gets the failure's text, or none.
        std::function<void(const RenameLockerHandlerParams&,
                           std::function<void(const std::optional<QString>&)>)>
            rename;
        std::function<void(const uikit::AlertInformationDataProviding&)> showAlert;
    };

    LockerRenamePanel(std::shared_ptr<Locker> locker, Collaborators collaborators,
                      QWidget* parent = nullptr);

    // Makes the dialog over `window`, window-modal, and shows it; it deletes itself when closed.
    static LockerRenamePanel* presentRenamePanel(QWidget* window, std::shared_ptr<Locker> locker,
                                                 Collaborators collaborators);

    void renameButtonAction();

    uikit::LockerLabel* titleLabel = nullptr;
    uikit::LockerTextField* nameTextField = nullptr;
    uikit::LockerButton* cancelButton = nullptr;
    uikit::LockerButton* renameButton = nullptr;

private:
    std::shared_ptr<Locker> m_locker;
    Collaborators m_collaborators;
};

}  // namespace cofferix
