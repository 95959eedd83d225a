/*
 * Runs a cloud flow and a local flow and joins them with zip. The cloud flow only works out a URL
 * and an identifier; the local flow makes a Locker, mounts it, lets IntroFilesCopy fill it,
 * unmounts it and reports its container URL and uuid. Both results then go through presented(),
 * which hands them to the locker list. attach() has to come first: without a maker the local flow
 * fails, and without a list neither flow emits a value.
 */
#include "lockers/creation/FreshUserLockersCreateService.h"

#include <QUuid>
#include <tuple>

#include "VexoLogger/Logger.h"
#include "cloudsync/disk/CloudDirectoryProvider.h"
#include "common/ErrorText.h"
#include "dispatch/MainQueue.h"
#include "lockers/creation/IntroFilesCopy.h"
#include "lockers/records/LockerFolderRules.h"
#include "lockers/runtime/Locker.h"
#include "rx/Zip.h"
#include "storage/user/SecretKeyGate.h"

namespace cofferix {

namespace {

const char* messageOf(FreshUserLockersCreateServiceError code) {
    switch (code) {
        case FreshUserLockersCreateServiceError::failedToCreateLocker:
            return "failedToCreateLocker";
        case FreshUserLockersCreateServiceError::failedToRetrieveUserID:
            return "failedToRetrieveUserID";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "";
}

// Packs the failure as an exception pointer, so it can go to onError without being thrown.
rx::Error failure(FreshUserLockersCreateServiceError code) {
    return std::make_exception_ptr(FreshUserLockersCreateServiceFailure(code));
}

}  // namespace

// what() gives the enumerator's name, while code() lets a handler tell the cases apart without
// comparing text.
FreshUserLockersCreateServiceFailure::FreshUserLockersCreateServiceFailure(
    FreshUserLockersCreateServiceError code)
    : std::runtime_error(messageOf(code)), m_code(code) {}

// Every type but mp4 gives pdf, so a new FileType needs its own branch here. The dot is not part
// of the result.
QString FreshUserLockersCreateService::File::extension() const {
    return type == FileType::mp4 ? QStringLiteral("mp4") : QStringLiteral("pdf");
}

// The names double as resource names: welcomeFileResource turns Guide with pdf into
// ":/welcome/Guide.pdf".
std::vector<FreshUserLockersCreateService::File> FreshUserLockersCreateService::welcomeFiles() {
    return {{QStringLiteral("Guide"), File::FileType::pdf},
            {QStringLiteral("Welcome"), File::FileType::mp4}};
}

FreshUserLockersCreateService::FreshUserLockersCreateService(std::vector<File> files,
                                                             Collaborators collaborators)
    : m_files(std::move(files)), m_collaborators(std::move(collaborators)) {}

FreshUserLockersCreateService::~FreshUserLockersCreateService() = default;

void FreshUserLockersCreateService::attach(std::weak_ptr<UserLockersHandler> list,
                                           UserLockersHandler::MakeLocker makeLocker) {
    m_list = std::move(list);
    m_makeLocker = std::move(makeLocker);
}

// Turns false again once the list is destroyed, because m_list does not keep it alive.
bool FreshUserLockersCreateService::available() const {
    return !m_list.expired() && m_makeLocker;
}

rx::Observable<FreshUserLockersCreateService::LockerURLParameters>
FreshUserLockersCreateService::personalLockerParameters() {
    // Yields a usable pointer only while a shared_ptr owns the service; otherwise the lock below
    // fails and nothing is emitted.
    std::weak_ptr<FreshUserLockersCreateService> weak = weak_from_this();
    return rx::Observable<LockerURLParameters>::create(
        [weak](rx::Observer<LockerURLParameters> out) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            // Calling an empty std::function throws, so an unset collaborator is treated as nobody
            // signed in.
            const std::optional<std::int64_t> userId = self->m_collaborators.currentUserId
                                                           ? self->m_collaborators.currentUserId()
                                                           : std::nullopt;
            if (!userId) {
                out.onError(failure(FreshUserLockersCreateServiceError::failedToRetrieveUserID));
                return;
            }
            // Lower case, as lockersInCloudFolder reports identifiers, so the two can be compared
            // as plain strings.
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
            const QUrl cloud = self->m_collaborators.cloudDirectory
                                   ? self->m_collaborators.cloudDirectory->makeLockerDirectory(
                                         QString::number(*userId))
                                   : QUrl();
            // With a cloud folder /c/42 this gives /c/42/ID/Personal.locker, the
            // container-then-locker layout that lockersInCloudFolder scans. The same identifier
            // names the container and travels on in the parameters.
            out.onNext({QUrl::fromLocalFile(cloud.toLocalFile() + QLatin1Char('/') + id +
                                            QStringLiteral("/Personal.locker")),
                        id});
            out.onCompleted();
        });
}

// Only starts the chain. The key request leads to the mount, the mounted state to the copier, the
// copier's completion to the unmount, and the unmount closure finally emits the value.
void FreshUserLockersCreateService::createIntroLocker(rx::Observer<LockerURLParameters> observer) {
    const QUrl url =
        nextFreeFileURL(m_collaborators.home + QStringLiteral("/Cofferix/Intro.locker"));
    std::shared_ptr<Locker> locker;
    // A missing maker, a null result and an exception all leave the pointer null, so they end in
    // the same failedToCreateLocker.
    try {
        locker = m_makeLocker ? m_makeLocker(url, std::nullopt, LockerType::local) : nullptr;
    } catch (...) {
    }
    if (!locker) {
        observer.onError(failure(FreshUserLockersCreateServiceError::failedToCreateLocker));
        return;
    }
    // Missing resources are skipped. Even with an empty list the copier calls its completion, so
    // the locker is still unmounted and presented, just without files.
    QStringList files;
    for (const File& file : m_files) {
        if (const std::optional<QString> path =
                m_collaborators.resource ? m_collaborators.resource(file) : std::nullopt) {
            files.push_back(*path);
        }
    }
    // The locker is held by its own steps until it has unmounted or failed.
    m_lockerFilesCopier =
        std::make_shared<IntroFilesCopy>(files, [locker, observer](const QList<QUrl>&) {
            // The closure is stored in the locker itself; a strong pointer in it would make the
            // locker keep itself alive.
            std::weak_ptr<Locker> weakLocker = locker;
            locker->onLockerUnmounted = [weakLocker, observer](bool) {
                const auto unmounted = weakLocker.lock();
                if (!unmounted) {
                    return;
                }
                // Clearing the closure ends this very call's captures: keep what it needs.
                const rx::Observer<LockerURLParameters> out = observer;
                const LockerURLParameters parameters{unmounted->containerURL(), unmounted->uuid()};
                // One shot: a later unmount of the same locker must not emit a second value.
                unmounted->onLockerUnmounted = nullptr;
                out.onNext(parameters);
                out.onCompleted();
            };
            // Hold the locker until the unmount has been told.
            dispatch::main().async([locker] { locker->unmount(true); });
        });
    // Registered before the mount is asked for; otherwise the mounted state could pass before the
    // copier listens, and nothing would be copied.
    locker->addStateListener(m_lockerFilesCopier);
    if (locker->state() != LockerState::unmounted || !m_collaborators.privateKeyValidatorService) {
        return;
    }
    // The callback may run after this function has returned, so it owns the locker and a copy of
    // the observer.
    m_collaborators.privateKeyValidatorService->requestSecretKey(
        dispatch::main(), [locker, observer](const CXSecretBytes& key) {
            // The empty callback is enough: the flow goes on from the copier's stateChanged, not
            // from here.
            locker->prepareAndMount(
                key, [] {},
                // Every attempt ends: a failed mount ends the flow instead of leaving it waiting.
                [locker, observer](const rx::Error& error) { observer.onError(error); });
        });
}

// The value comes only from the list's success callback, so whatever waits on this observable
// waits for the locker to be presented. The 3 is the retry count.
rx::Observable<rx::Unit> FreshUserLockersCreateService::presented(
    const LockerURLParameters& parameters, LockerType type) {
    std::weak_ptr<UserLockersHandler> list = m_list;
    return rx::Observable<rx::Unit>::create([list, parameters, type](rx::Observer<rx::Unit> out) {
        if (const auto handler = list.lock()) {
            handler->mountLockerAndMarkItAsPresented(parameters.url, parameters.id, type, 3,
                                                     [out](Locker&) {
                                                         out.onNext(rx::Unit{});
                                                         out.onCompleted();
                                                     });
        }
    });
}

// The steps capture the service weakly, so a running flow does not keep it alive. Each source
// emits at most one value, so flatMapLatest never has an earlier presentation to replace.
rx::Observable<rx::Unit> FreshUserLockersCreateService::createFirstLockers() {
    std::weak_ptr<FreshUserLockersCreateService> weak = weak_from_this();
    auto personal =
        personalLockerParameters().flatMapLatest([weak](const LockerURLParameters& parameters) {
            const auto self = weak.lock();
            // With the service gone this completes without a value, so zip has no pair to emit and
            // no success is tracked.
            return self ? self->presented(parameters, LockerType::cloud)
                        : rx::Observable<rx::Unit>::empty();
        });
    auto intro =
        rx::Observable<LockerURLParameters>::create([weak](rx::Observer<LockerURLParameters> out) {
            if (const auto self = weak.lock()) {
                self->createIntroLocker(std::move(out));
            }
        }).flatMapLatest([weak](const LockerURLParameters& parameters) {
            const auto self = weak.lock();
            return self ? self->presented(parameters, LockerType::local)
                        : rx::Observable<rx::Unit>::empty();
        });
    // zip emits once both flows have given their value: one presented locker alone does not count
    // as success, and two still give one event.
    return rx::zip(personal, intro)
        .map([weak](const std::tuple<rx::Unit, rx::Unit>&) {
            if (const auto self = weak.lock(); self && self->m_collaborators.track) {
                // The label repeats by hand what caseName returns for
                // LockerCreationSource::createFromOnboarding; keep the two equal.
                self->m_collaborators.track(
                    TrackableEvent{.category = EventCategory::cloudFileManagement,
                                   .action = EventAction::createLockerSuccess,
                                   .label = QStringLiteral("createFromOnboarding"),
                                   .value = 0});
            }
            return rx::Unit{};
        })
        .catchError([weak](rx::Error error) {
            if (const auto self = weak.lock()) {
                self->logError("Failed to create personal locker URL with error: " +
                               errorText(error));
            }
            // An error from either flow ends up here and becomes a completion without a value. A
            // subscriber therefore tells success by the value that comes before completion, not by
            // the lack of an error.
            return rx::Observable<rx::Unit>::empty();
        });
}

// The function name in the log call is fixed, which fits as long as createFirstLockers is the one
// caller.
void FreshUserLockersCreateService::logError(const std::string& line) const {
    if (m_collaborators.logger) {
        m_collaborators.logger->error(line, vexo::LogCall{.function = "createFirstLockers()"});
    }
}

}  // namespace cofferix
