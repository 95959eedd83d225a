#include "shell/QtDialogPresenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QPushButton>

#include "shell/ChoicePanel.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowAccessProviderProtocol.h"
#include "shell/ModalViewsCoordinatorProtocol.h"
#include "uikit/alerts/AlertViewController.h"
#include "uikit/alerts/DynamicAlert.h"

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

QMessageBox::Icon iconOf(DialogPresenter::Question::Style style) {
    switch (style) {
        case DialogPresenter::Question::Style::informational:
            return QMessageBox::Information;
        case DialogPresenter::Question::Style::warning:
            return QMessageBox::Warning;
        case DialogPresenter::Question::Style::critical:
            return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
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

void QtDialogPresenter::ask(const Question& question, std::function<void(Answer)> onAnswer) {
    QWidget* over = m_windows->firstMainWindow();
    auto* alert = new uikit::DynamicAlert(over ? over : QApplication::activeWindow());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setObjectName(QStringLiteral("questionAlert"));
    alert->setIcon(iconOf(question.style));
    alert->setText(question.message);
    alert->setInformativeText(question.informativeText);
    QList<QPushButton*> buttons;
    for (const QString& title : question.buttons) {
        buttons << alert->addAlertButton(title, QMessageBox::AcceptRole);
    }
    alert->setLastButtonAlterTitle(question.lastButtonAlternative);
    if (QPushButton* chosen = buttons.value(question.returnButton)) {
        alert->setDefaultButton(chosen);
    }
    if (question.escapeButton) {
        alert->setEscapeButton(buttons.value(*question.escapeButton));
    }
    if (question.checkBoxTitle) {
        alert->setCheckBox(new QCheckBox(*question.checkBoxTitle, alert));
    }
    QObject::connect(alert, &QDialog::finished, alert, [alert, buttons, onAnswer] {
        Answer answer;
        if (const int index = static_cast<int>(
                buttons.indexOf(qobject_cast<QPushButton*>(alert->clickedButton())));
            index >= 0) {
            answer.button = index;
            answer.lastButtonAlternative =
                index == buttons.size() - 1 && alert->lastButtonAltered();
        }
        answer.checkBoxTicked = alert->checkBox() && alert->checkBox()->isChecked();
        if (onAnswer) {
            onAnswer(answer);
        }
    });
    if (question.applicationModal) {
        // open() would make it window-modal.
        alert->setWindowModality(Qt::ApplicationModal);
        alert->show();
    } else {
        alert->open();
    }
}

void QtDialogPresenter::choose(const ChoiceRequest& request, std::function<void(Choice)> onChosen) {
    auto* panel =
        new ChoicePanel(request, request.separateWindow ? nullptr : QApplication::activeWindow());
    panel->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(panel, &QDialog::finished, panel, [panel, onChosen](int result) {
        Choice choice;
        if (result == QDialog::Accepted) {
            choice.paths = panel->chosen();
        }
        choice.folder = panel->directory().absolutePath();
        if (onChosen) {
            onChosen(choice);
        }
    });
    if (request.separateWindow) {
        panel->show();
    } else {
        panel->open();
    }
}

}  // namespace cofferix
