#pragma once

#include <QList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "common/analytics/EventLabels.h"
#include "shell/DialogPresenter.h"

namespace cofferix {

class FilesGrouping;
class Locker;

// How the open panel is shown: window-modal over the active window, or as a window of its own.
enum class PanelType { modal = 0, separateWindow = 1 };

// What the open panel offers.
class PanelConfiguration {
public:
    virtual ~PanelConfiguration() = default;
    // The folder the panel opens in; none: the panel's own choice.
    virtual std::optional<QUrl> directoryURL() const = 0;
    virtual PanelType type() const = 0;
    virtual bool canChooseFiles() const = 0;
    virtual bool canChooseDirectories() const = 0;
    // Locker folders can be neither chosen nor entered.
    virtual bool shouldDisableLockerFiles() const = 0;
};

// The application's flows' panel: the user's Documents folder, modal, files and folders, no
// locker rule.
class DefaultPanelConfiguration final : public PanelConfiguration {
public:
    std::optional<QUrl> directoryURL() const override;
    PanelType type() const override { return PanelType::modal; }
    bool canChooseFiles() const override { return true; }
    bool canChooseDirectories() const override { return true; }
    bool shouldDisableLockerFiles() const override { return false; }
};

// The open panel of the add button: files and folders chosen through the dialog presenter, with
// the add intent tracked. Main thread only; made through create(): the panel's answer holds the
// handler weakly, and once it is gone nothing is called.
class FileSelectionFromPanelHandler
    : public std::enable_shared_from_this<FileSelectionFromPanelHandler> {
public:
    struct Collaborators {
        std::shared_ptr<DialogPresenter> dialogs;
        // The size grouping the tracking reports through; none: no tracking.
        std::shared_ptr<FilesGrouping> grouping;
        // The locker the browser presents; none: no tracking.
        std::function<std::shared_ptr<Locker>()> presentedLocker;
        // Whether a window is active; the application's focus window when empty.
        std::function<bool()> hasActiveWindow;
    };

    static std::shared_ptr<FileSelectionFromPanelHandler> create(
        std::shared_ptr<const PanelConfiguration> configuration, AddFilesSource addFilesSource,
        Collaborators collaborators);

    // The chosen URLs in the panel's order, or none when cancelled or when a modal panel has no
    // window to show over (then at once, without a panel).
    void selectFiles(std::function<void(std::optional<QList<QUrl>>)> completion);

    // The panel's rule for a locker folder: false for an extension that is exactly "locker".
    static bool shouldEnableURL(const QUrl& url);

    // The request the panel is shown with, made once from the configuration.
    const DialogPresenter::ChoiceRequest openPanel;
    const std::shared_ptr<const PanelConfiguration> configuration;
    const AddFilesSource addFilesSource;

private:
    FileSelectionFromPanelHandler(std::shared_ptr<const PanelConfiguration> configuration,
                                  AddFilesSource addFilesSource, Collaborators collaborators);
    void trackIntent(const QList<QUrl>& urls) const;

    const Collaborators m_collaborators;
};

}  // namespace cofferix
