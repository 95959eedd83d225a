#pragma once

#include <memory>

#include "shell/DialogPresenter.h"

namespace cofferix {

class ModalViewsCoordinatorProtocol;
class MainWindowAccessProviderProtocol;

// Alerts are the kit's alert sheet through the modal views coordinator; questions the kit's
// dynamic alert; panels are Qt's file dialogs. All are opened without a nested event loop.
class QtDialogPresenter final : public DialogPresenter {
public:
    QtDialogPresenter(std::shared_ptr<ModalViewsCoordinatorProtocol> modalCoordinator,
                      std::shared_ptr<MainWindowAccessProviderProtocol> windows);

    void showAlert(const uikit::AlertInformationDataProviding& content,
                   std::function<void(AlertButton)> onButton, QWidget* presenter) override;
    void openFiles(const PanelRequest& request, std::function<void(QStringList)> onChosen) override;
    void chooseFolder(const PanelRequest& request, std::function<void(QString)> onChosen) override;
    void saveFile(const PanelRequest& request, std::function<void(QString)> onChosen) override;
    void ask(const Question& question, std::function<void(Answer)> onAnswer) override;
    void choose(const ChoiceRequest& request, std::function<void(Choice)> onChosen) override;

private:
    std::shared_ptr<ModalViewsCoordinatorProtocol> m_modalCoordinator;
    std::shared_ptr<MainWindowAccessProviderProtocol> m_windows;
};

}  // namespace cofferix
