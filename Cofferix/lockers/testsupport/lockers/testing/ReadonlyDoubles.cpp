/*
 * Keeps what the tested code asks for and holds its callbacks until the test runs them, except the
 * sync starter's, which runs at once.
 */
#include "lockers/testing/ReadonlyDoubles.h"

#include <algorithm>
#include <stdexcept>

#include "lockers/runtime/Locker.h"

namespace lockerstest {

void RecordingSyncStarter::requestLockerSync(
    const std::shared_ptr<cofferix::Locker>& locker, bool showPendingStatus,
    std::vector<cofferix::CXCoreSyncFileResult> filesToRevert, bool priority,
    std::function<void()> completion) {
    Request request{locker->uuid(), showPendingStatus, std::move(filesToRevert), priority};
    requests.push_back(request);
    const QString uuid = locker->uuid().toLower();
    // A new request replaces the locker's waiting one, files to revert included. With A and B
    // waiting, another for A gives B, A, or A, B when it has priority.
    std::erase_if(waitingForResync,
                  [&uuid](const Request& waiting) { return waiting.lockerUUID.toLower() == uuid; });
    if (priority) {
        waitingForResync.push_front(std::move(request));
    } else {
        waitingForResync.push_back(std::move(request));
    }
    if (completion) {
        completion();
    }
}

void RecordingFilesExport::decryptFiles(
    std::vector<QUrl> urls, bool fileMenuSource,
    std::function<void(cofferix::FilesExportOutcome)> completion) {
    calls.push_back({std::move(urls), fileMenuSource});
    // A second export replaces the pending completion, so the first is never run.
    m_pending = std::move(completion);
}

void RecordingFilesExport::finish(cofferix::FilesExportOutcome outcome) {
    if (!m_pending) {
        throw std::logic_error("no export is open");
    }
    auto completion = std::move(m_pending);
    // Emptied before the call, so a completion that starts another export does not lose the new
    // one.
    m_pending = nullptr;
    completion(outcome);
}

void RecordingFileReveal::revealFileInLockerBrowser(
    const cofferix::CXCoreSyncFileResult& file, const std::shared_ptr<cofferix::Locker>& locker) {
    reveals.push_back({file.path, locker ? locker->uuid() : QString()});
}

void RecordingModalNotification::show(
    std::shared_ptr<const cofferix::ModalNotificationContentProviding> shownContent,
    ButtonCompletion onButton, CheckboxCompletion onCheckbox) {
    ++shown;
    content = std::move(shownContent);
    m_onButton = std::move(onButton);
    m_onCheckbox = std::move(onCheckbox);
}

void RecordingModalNotification::pressButton(std::size_t index) {
    if (!content || !m_onButton || index >= content->buttons().size()) {
        throw std::logic_error("no such button is shown");
    }
    // The callback is moved out before dismiss() clears it and called last, so a modal it shows
    // keeps its own callbacks. A second press without a new show() throws.
    auto onButton = std::move(m_onButton);
    const auto shownContent = content;
    dismiss();
    onButton(*shownContent->buttons()[index]);
}

void RecordingModalNotification::toggleCheckbox(std::size_t index, bool ticked) {
    if (!content || !m_onCheckbox || index >= content->checkboxes().size()) {
        throw std::logic_error("no such check box is shown");
    }
    // The callback stays, so a box can be toggled again.
    m_onCheckbox(*content->checkboxes()[index], ticked);
}

// The content stays readable after the modal is closed.
void RecordingModalNotification::dismiss() {
    m_onButton = nullptr;
    m_onCheckbox = nullptr;
}

}  // namespace lockerstest
