/*
 * Lets a test run a whole reconcile pass against real folders and a real locker list. SetUp joins
 * a cloud directory below the scratch folder, the list from the base fixture and a
 * ReconcileInstructionsHandler; a test then places lockers, calls runBoth and looks at the disk,
 * the list and the recorded removals. WatchedRemoval sits between the handler and the real
 * removal, so a test can tell what state a locker was in when its folder was about to go.
 */
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cloudsync/disk/CloudDirectoryProvider.h"
#include "cloudsync/reconcile/ReconcileInstructionsHandler.h"
#include "core/ports/ItemRemovalPort.h"
#include "core/testing/BackgroundItemRemoval.h"
#include "dispatch/SerialQueue.h"
#include "dispatch/testing/MainLoop.h"
#include "lockers/testing/LockerListHarness.h"
#include "storage/settings/DefaultsKey.h"

namespace reconciletest {

// The program's background removal, noting the state of the listed locker at the folder when
// the removal is asked for.
class WatchedRemoval final : public cofferix::ItemRemovalPort {
public:
    void removeItemsInBackground(QStringList paths,
                                 std::function<void(std::optional<QString>)> completion) override {
        // Asked before the call is passed on, so the state is the one from before the removal
        // starts. Without a function set, only the calls are counted.
        if (stateAtCall) {
            states.push_back(stateAtCall());
        }
        ++calls;
        m_removal.removeItemsInBackground(std::move(paths), std::move(completion));
    }
    std::function<cofferix::LockerState()> stateAtCall;
    std::vector<cofferix::LockerState> states;
    int calls = 0;

private:
    // Does the real work, so the folders do disappear and the completion arrives as it does in the
    // program.
    cofferix::BackgroundItemRemoval m_removal;
};

// The locker list of user 42 over real mounts, its cloud folder "<scratch>/Cofferix/.cloud/42"
// and the instructions handler over both, on a queue of the reconciler's label.
class ReconcileTest : public lockerstest::LockerListTest {
protected:
    void SetUp() override {
        LockerListTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be checked here before its members are used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        cloud = std::make_unique<cofferix::CloudDirectoryProvider>(QString::fromStdString(scratch));
        instructionsHandler = std::make_shared<cofferix::ReconcileInstructionsHandler>(
            cofferix::ReconcileInstructionsHandler::Collaborators{.directoryProvider = cloud.get(),
                                                                  .folderItems = items,
                                                                  .removal = removal,
                                                                  .settings = settings,
                                                                  .logger = &log.logger()});
        makeHandler();
        // Comes after makeHandler because it takes the list; the instructions handler keeps only a
        // weak reference to it.
        instructionsHandler->attach(handler);
    }

    // The "42" has to match the user id in runBoth and the path in placeCloudLocker, or the
    // handler would look in another folder.
    QString userFolder() const { return cloud->cloudRoot() + QStringLiteral("/42"); }
    // "<user folder>/<relative>" as a cloud locker of `uuid`, its item cached.
    QUrl placeCloudLocker(const QString& relative, const QString& uuid) {
        return makeLockerFolder(QStringLiteral("Cofferix/.cloud/42/") + relative, uuid);
    }
    // Both runs of one pass, the main queue running until the second has completed.
    void runBoth(const std::vector<cofferix::CloudLocker>& instructions) {
        bool ended = false;
        handleCompletions = 0;
        // The second run starts inside the completion of the first, so deletes and renames are
        // finished before access is removed. handleCompletions is then 1, and 2 at the end of the
        // pass.
        instructionsHandler->handleInstructions(
            "Pass01", instructions, QStringLiteral("42"), key, queue, [&, instructions] {
                ++handleCompletions;
                instructionsHandler->handleRemoveAccessInstructions("Pass01", instructions, queue,
                                                                    [&] {
                                                                        ++handleCompletions;
                                                                        ended = true;
                                                                    });
            });
        // The handler posts part of its work to the main queue, so waiting without running that
        // queue would never end.
        ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return ended; }));
        // `ended` is set from inside the last task on the queue; this empty task returns only
        // after that one has finished.
        queue.sync([] {});
    }
    // Every path below the scratch folder but the user folder's and the settings'.
    QStringList pathsOutsideTheUserFolder() const {
        QStringList paths;
        // Hidden is needed because the cloud folder's name ".cloud" starts with a dot.
        QDirIterator it(QString::fromStdString(scratch),
                        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The slash at the end keeps the user folder itself in the result and leaves out only
            // what lies below it.
            if (!path.startsWith(userFolder() + QLatin1Char('/')) &&
                !path.contains(QStringLiteral("/settings"))) {
                paths.push_back(path);
            }
        }
        // The iterator promises no order; sorted, the lists from before and after a pass can be
        // compared directly.
        paths.sort();
        return paths;
    }

    // Declared before the handler, which holds a plain pointer to it: members are destroyed in
    // reverse order, so the handler's reference goes first.
    std::unique_ptr<cofferix::CloudDirectoryProvider> cloud;
    std::shared_ptr<WatchedRemoval> removal = std::make_shared<WatchedRemoval>();
    std::shared_ptr<cofferix::ReconcileInstructionsHandler> instructionsHandler;
    dispatch::SerialQueue queue{"com.reconcile.queue"};
    int handleCompletions = 0;
};

inline cofferix::CloudLocker instruction(std::string id, std::string name,
                                         cofferix::CloudLocker::InstructionType type) {
    return {std::move(id), std::move(name), "3.0.0", type};
}

// A file that cannot be opened gives the same empty result as an empty file.
inline QByteArray fileContent(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace reconciletest
