/*
 * Turns a panel configuration into one dialog request, shows it, and hands the chosen paths back
 * as file URLs. The request is built once in the constructor, so each call of selectFiles shows
 * the same panel. A modal panel first needs an active window, and a non-empty choice is tracked as
 * an add intent before the caller hears of it.
 */
#include "browser/actions/FileSelectionFromPanelHandler.h"

#include <QFileInfo>
#include <QGuiApplication>

#include "browser/actions/PresentedLockerTracking.h"
#include "browser/files/FileOperations.h"

namespace cofferix {

namespace {

DialogPresenter::ChoiceRequest requestFor(const PanelConfiguration& configuration) {
    using Request = DialogPresenter::ChoiceRequest;
    Request request;
    // Files alone is the fallback: without directories the answer is files whatever canChooseFiles
    // says, so a configuration that allows neither still offers files.
    request.items = configuration.canChooseDirectories()
                        ? (configuration.canChooseFiles() ? Request::Items::filesAndFolders
                                                          : Request::Items::folders)
                        : Request::Items::files;
    if (const std::optional<QUrl> folder = configuration.directoryURL()) {
        request.directory = folder->toLocalFile();
    }
    request.separateWindow = configuration.type() == PanelType::separateWindow;
    request.lockerFolders = configuration.shouldDisableLockerFiles()
                                ? Request::LockerFolders::disabled
                                : Request::LockerFolders::selectable;
    return request;
}

}  // namespace

std::optional<QUrl> DefaultPanelConfiguration::directoryURL() const {
    return getDocumentsDirectoryURL();
}

std::shared_ptr<FileSelectionFromPanelHandler> FileSelectionFromPanelHandler::create(
    std::shared_ptr<const PanelConfiguration> configuration, AddFilesSource addFilesSource,
    Collaborators collaborators) {
    return std::shared_ptr<FileSelectionFromPanelHandler>(new FileSelectionFromPanelHandler(
        std::move(configuration), addFilesSource, std::move(collaborators)));
}

// openPanel is declared before configuration, so the request is read from the parameter before the
// move empties it. Swapping the two fields would dereference a null pointer.
FileSelectionFromPanelHandler::FileSelectionFromPanelHandler(
    std::shared_ptr<const PanelConfiguration> configuration, AddFilesSource addFilesSource,
    Collaborators collaborators)
    : openPanel(requestFor(*configuration)),
      configuration(std::move(configuration)),
      addFilesSource(addFilesSource),
      m_collaborators(std::move(collaborators)) {}

bool FileSelectionFromPanelHandler::shouldEnableURL(const QUrl& url) {
    // The slash goes first because fileName() is empty for "Work.locker/". The test is
    // case-sensitive and sees the last extension only: "a.locker.zip" and "A.LOCKER" stay enabled.
    return QFileInfo(url.adjusted(QUrl::StripTrailingSlash).fileName()).suffix() !=
           QLatin1String("locker");
}

void FileSelectionFromPanelHandler::selectFiles(
    std::function<void(std::optional<QList<QUrl>>)> completion) {
    const bool hasWindow = m_collaborators.hasActiveWindow
                               ? m_collaborators.hasActiveWindow()
                               : QGuiApplication::focusWindow() != nullptr;
    if (configuration->type() == PanelType::modal && !hasWindow) {
        completion(std::nullopt);
        return;
    }
    m_collaborators.dialogs->choose(
        openPanel, [weak = weak_from_this(), completion](const DialogPresenter::Choice& choice) {
            // The lock comes before the empty check, so with the handler gone even a cancel is not
            // reported. Holding self keeps the collaborators alive through the tracking and the
            // completion.
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            if (choice.paths.isEmpty()) {
                completion(std::nullopt);
                return;
            }
            QList<QUrl> urls;
            for (const QString& path : choice.paths) {
                urls << QUrl::fromLocalFile(path);
            }
            self->trackIntent(urls);
            completion(urls);
        });
}

void FileSelectionFromPanelHandler::trackIntent(const QList<QUrl>& urls) const {
    trackForPresentedLocker(m_collaborators.grouping.get(), m_collaborators.presentedLocker,
                            EventAction::addFileIntent, urls, addFilesSource);
}

}  // namespace cofferix
