#include "shell/QtDialogPresenter.h"

#include <QFileDialog>

#include "shell/MainWindow.h"
#include "shell/MainWindowAccessProviderProtocol.h"
#include "shell/ModalViewsCoordinatorProtocol.h"
#include "uikit/alerts/AlertViewController.h"

namespace cofferix {

namespace {

// Opens `dialog` window-modal and hands its answer (empty when cancelled) to `onChosen`.
void openPanel(QFileDialog* dialog, std::function<void(QStringList)> onChosen) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog,
                     [onChosen, answered](const QStringList& files) {
                         *answered = true;
                         onChosen(files);
                     });
    QObject::connect(dialog, &QDialog::finished, dialog, [onChosen, answered] {
        if (!std::exchange(*answered, true)) {
            onChosen({});
        }
    });
    dialog->open();
}

QFileDialog* makePanel(const DialogPresenter::PanelRequest& request, QWidget* parent,
                       QFileDialog::FileMode mode) {
    auto* dialog = new QFileDialog(parent, request.title, request.directory);
    dialog->setFileMode(mode);
    if (!request.nameFilters.isEmpty()) {
        dialog->setNameFilters(request.nameFilters);
    }
    return dialog;
}

QString first(const QStringList& paths) {
    return paths.isEmpty() ? QString() : paths.first();
}

}  // namespace

QtDialogPresenter::QtDialogPresenter(
    std::shared_ptr<ModalViewsCoordinatorProtocol> modalCoordinator,
    std::shared_ptr<MainWindowAccessProviderProtocol> windows)
    : m_modalCoordinator(std::move(modalCoordinator)), m_windows(std::move(windows)) {}

void QtDialogPresenter::showAlert(const uikit::AlertInformationDataProviding& content,
                                  std::function<void(AlertButton)> onButton, QWidget* presenter) {
    auto* alert = new uikit::AlertViewController;
    alert->configure(content);
    alert->primaryButtonAction = [onButton] {
        if (onButton) {
            onButton(AlertButton::first);
        }
    };
    alert->secondaryButtonAction = [onButton] {
        if (onButton) {
            onButton(AlertButton::second);
        }
    };
    m_modalCoordinator->presentAsSheet(alert, presenter);
}

void QtDialogPresenter::openFiles(const PanelRequest& request,
                                  std::function<void(QStringList)> onChosen) {
    openPanel(makePanel(request, m_windows->firstMainWindow(), QFileDialog::ExistingFiles),
              std::move(onChosen));
}

void QtDialogPresenter::chooseFolder(const PanelRequest& request,
                                     std::function<void(QString)> onChosen) {
    QFileDialog* dialog = makePanel(request, m_windows->firstMainWindow(), QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    openPanel(dialog, [onChosen](const QStringList& paths) { onChosen(first(paths)); });
}

void QtDialogPresenter::saveFile(const PanelRequest& request,
                                 std::function<void(QString)> onChosen) {
    QFileDialog* dialog = makePanel(request, m_windows->firstMainWindow(), QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    openPanel(dialog, [onChosen](const QStringList& paths) { onChosen(first(paths)); });
}

}  // namespace cofferix
