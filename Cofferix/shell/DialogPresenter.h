#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "foundation/ServiceName.h"
#include "uikit/alerts/AlertContents.h"

class QWidget;

namespace cofferix {

// Alerts and file panels of every area. Nothing blocks: each answer arrives in its callback, once,
// on the GUI thread. Tests use the recording double of the shell's test support.
class DialogPresenter {
public:
    enum class AlertButton { first, second };

    struct PanelRequest {
        QString title;
        QString directory;
        QStringList nameFilters;
    };

    virtual ~DialogPresenter() = default;

    // A window-modal alert over `presenter`, or over the main window's content.
    virtual void showAlert(const uikit::AlertInformationDataProviding& content,
                           std::function<void(AlertButton)> onButton,
                           QWidget* presenter = nullptr) = 0;
    // The chosen paths; empty when the panel was cancelled.
    virtual void openFiles(const PanelRequest& request,
                           std::function<void(QStringList)> onChosen) = 0;
    virtual void chooseFolder(const PanelRequest& request,
                              std::function<void(QString)> onChosen) = 0;
    virtual void saveFile(const PanelRequest& request, std::function<void(QString)> onChosen) = 0;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, DialogPresenter);
