#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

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

    // A question with up to three buttons, an optional check box and, while Alt is held, an
    // optional other title of the last button.
    struct Question {
        enum class Style { informational, warning, critical };

        QString message;
        QString informativeText;
        // One to three titles, in order.
        QStringList buttons;
        std::optional<QString> lastButtonAlternative;
        std::optional<QString> checkBoxTitle;
        // The buttons Return and Escape choose, by position; no Escape button: Escape closes
        // without one.
        int returnButton = 0;
        std::optional<int> escapeButton;
        Style style = Style::warning;
        bool applicationModal = true;
    };
    struct Answer {
        // The position of the button pressed; none when the question was closed otherwise.
        std::optional<int> button;
        bool checkBoxTicked = false;
        // The last button was pressed while it showed its alternative title.
        bool lastButtonAlternative = false;
    };

    // A file panel that may choose files and folders at once.
    struct ChoiceRequest {
        enum class Items { files, folders, filesAndFolders };
        // What becomes of ".locker" folders: chosen like any other, neither chosen nor entered,
        // or the only ones that can be chosen (and then not entered).
        enum class LockerFolders { selectable, disabled, only };

        Items items = Items::filesAndFolders;
        QString directory;
        QString prompt;
        // A window of its own; else window-modal over the active window.
        bool separateWindow = false;
        LockerFolders lockerFolders = LockerFolders::selectable;
    };
    struct Choice {
        // In the panel's order; empty when cancelled.
        QStringList paths;
        // The folder the panel showed.
        QString folder;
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
    // Over the main window, or over the active window when there is none.
    virtual void ask(const Question& question, std::function<void(Answer)> onAnswer) = 0;
    virtual void choose(const ChoiceRequest& request, std::function<void(Choice)> onChosen) = 0;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, DialogPresenter);
