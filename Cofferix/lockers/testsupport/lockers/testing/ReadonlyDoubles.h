#pragma once

#include <QString>
#include <QUrl>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "lockers/ports/FilesDecryptionActionHandling.h"
#include "lockers/ports/LockerSyncRequesting.h"
#include "lockers/ports/ModalNotification.h"
#include "lockers/ports/SyncErrorViewFileDelegate.h"

namespace lockerstest {

// The sync starter's waiting list as it keeps it: one entry per locker (uuids lower-cased), a
// priority request at the front; and every request in order.
class RecordingSyncStarter final : public cofferix::LockerSyncRequesting {
public:
    struct Request {
        QString lockerUUID;
        bool showPendingStatus = false;
        std::vector<cofferix::CXCoreSyncFileResult> filesToRevert;
        bool priority = false;
    };
    void requestLockerSync(const std::shared_ptr<cofferix::Locker>& locker, bool showPendingStatus,
                           std::vector<cofferix::CXCoreSyncFileResult> filesToRevert, bool priority,
                           std::function<void()> completion) override;

    std::vector<Request> requests;
    std::deque<Request> waitingForResync;
};

// Holds each export until the test finishes it with an outcome.
class RecordingFilesExport final : public cofferix::FilesDecryptionActionHandling {
public:
    struct Call {
        std::vector<QUrl> urls;
        bool fileMenuSource = false;
    };
    void decryptFiles(std::vector<QUrl> urls, bool fileMenuSource,
                      std::function<void(cofferix::FilesExportOutcome)> completion) override;
    // Runs the completion of the last export still open.
    void finish(cofferix::FilesExportOutcome outcome);

    std::vector<Call> calls;

private:
    std::function<void(cofferix::FilesExportOutcome)> m_pending;
};

class RecordingFileReveal final : public cofferix::SyncErrorViewFileDelegate {
public:
    struct Reveal {
        QString path;
        QString lockerUUID;
    };
    void revealFileInLockerBrowser(const cofferix::CXCoreSyncFileResult& file,
                                   const std::shared_ptr<cofferix::Locker>& locker) override;

    std::vector<Reveal> reveals;
};

// Keeps the last modal shown and lets the test press its button or toggle its box.
class RecordingModalNotification final : public cofferix::ModalNotification {
public:
    void show(std::shared_ptr<const cofferix::ModalNotificationContentProviding> content,
              ButtonCompletion onButton, CheckboxCompletion onCheckbox) override;
    void pressButton(std::size_t index);
    void toggleCheckbox(std::size_t index, bool ticked);
    // Closed without the button: the callbacks are dropped.
    void dismiss();

    int shown = 0;
    std::shared_ptr<const cofferix::ModalNotificationContentProviding> content;

private:
    ButtonCompletion m_onButton;
    CheckboxCompletion m_onCheckbox;
};

}  // namespace lockerstest
