#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "common/analytics/TrackableEvent.h"
#include "foundation/ServiceName.h"
#include "lockers/list/UserLockersHandler.h"
#include "lockers/ports/FirstLockersStarting.h"
#include "rx/Observable.h"
#include "rx/Observer.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class CloudDirectoryProvider;
class IntroFilesCopy;
class SecretKeyGate;

enum class FreshUserLockersCreateServiceError {
    // The Intro locker's runtime object cannot be made.
    failedToCreateLocker,
    // No signed-in user for the Personal locker.
    failedToRetrieveUserID,
};

class FreshUserLockersCreateServiceFailure final : public std::runtime_error {
public:
    explicit FreshUserLockersCreateServiceFailure(FreshUserLockersCreateServiceError code);
    FreshUserLockersCreateServiceError code() const { return m_code; }

private:
    FreshUserLockersCreateServiceError m_code;
};

// The first lockers of a new user: an empty cloud locker "Personal" and a local locker "Intro"
// holding the welcome files, both presented through the locker list, with one success event.
// Main thread; made once and held in a shared_ptr, which the flow's steps hold weakly.
class FreshUserLockersCreateService final
    : public FirstLockersStarting,
      public std::enable_shared_from_this<FreshUserLockersCreateService> {
public:
    struct File {
        enum class FileType { mp4, pdf };
        QString name;
        FileType type;
        QString extension() const;
    };

    struct LockerURLParameters {
        QUrl url;
        QString id;
    };

    struct Collaborators {
        QString home;
        std::function<std::optional<std::int64_t>()> currentUserId;
        std::shared_ptr<CloudDirectoryProvider> cloudDirectory;
        std::shared_ptr<SecretKeyGate> privateKeyValidatorService;
        // The welcome file's resource path; none when the resource is missing.
        std::function<std::optional<QString>(const File&)> resource;
        std::function<void(const TrackableEvent&)> track;
        vexo::Logger* logger = nullptr;
    };

    // Guide (pdf), then Welcome (mp4).
    static std::vector<File> welcomeFiles();

    FreshUserLockersCreateService(std::vector<File> files, Collaborators collaborators);
    ~FreshUserLockersCreateService() override;

    // The list that presents the lockers and how its lockers are made; the list is held weakly.
    void attach(std::weak_ptr<UserLockersHandler> list, UserLockersHandler::MakeLocker makeLocker);

    // FirstLockersStarting: the orchestration; its failures are logged, never shown.
    bool available() const override;
    rx::Observable<rx::Unit> createFirstLockers() override;

    // One value and completion, or failedToRetrieveUserID.
    rx::Observable<LockerURLParameters> personalLockerParameters();
    // The Intro locker made, filled and unmounted, then one value and completion; fails with
    // failedToCreateLocker, or with the mount's own error.
    void createIntroLocker(rx::Observer<LockerURLParameters> observer);

    const std::vector<File>& files() const { return m_files; }

private:
    rx::Observable<rx::Unit> presented(const LockerURLParameters& parameters, LockerType type);
    void logError(const std::string& line) const;

    std::vector<File> m_files;
    Collaborators m_collaborators;
    std::weak_ptr<UserLockersHandler> m_list;
    UserLockersHandler::MakeLocker m_makeLocker;
    // The copy step of the last Intro locker, kept while it runs.
    std::shared_ptr<IntroFilesCopy> m_lockerFilesCopier;
};

}  // namespace cofferix

template <>
struct cofferix::ServiceName<cofferix::FreshUserLockersCreateService> {
    static constexpr std::string_view value = "FreshUserLockersCreateServiceProtocol";
};
