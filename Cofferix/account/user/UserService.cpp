#include "account/user/UserService.h"

#include <atomic>

#include "VexoLogger/Logger.h"
#include "account/records/User.h"
#include "account/subscription/SubscriptionStatusService.h"
#include "api/APIService.h"
#include "api/ApiRequests.h"
#include "api/ResponseDecoding.h"
#include "api/components/UserRequests.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/Group.h"
#include "dispatch/MainQueue.h"
#include "identity/records/CofferixIdentity.h"
#include "storage/keychain/KeychainError.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/CurrentUser.h"
#include "storage/user/FolderItemsStorageProtocol.h"

namespace cofferix {

std::shared_ptr<UserService> UserService::create(Collaborators collaborators,
                                                 vexo::Logger& logger) {
    return std::shared_ptr<UserService>(new UserService(std::move(collaborators), logger));
}

UserService::UserService(Collaborators collaborators, vexo::Logger& logger)
    : m_collaborators(std::move(collaborators)), m_logger(logger) {}

void UserService::startUpdatingUserData(AccountCompletion initialCompletion) {
    m_initialCompletion = std::move(initialCompletion);
    m_updateUserDataTimer = std::make_unique<QTimer>();
    m_updateUserDataTimer->setInterval(updateUserTimerIntervalSeconds * 1000);
    connect(m_updateUserDataTimer.get(), &QTimer::timeout, this, [this] { updateUserData(); });
    m_updateUserDataTimer->start();
    updateUserData();
}

void UserService::updateUserData() {
    if (!currentUser(*m_collaborators.settings, m_logger)) {
        if (auto completion = std::exchange(m_initialCompletion, nullptr)) {
            completion(std::nullopt);
        }
        return;
    }
    const std::weak_ptr<UserService> weakSelf = weak_from_this();
    fetchCurrentUser([weakSelf](const std::optional<CommonError>& failure) {
        const auto self = weakSelf.lock();
        if (!self) {
            return;
        }
        if (auto completion = std::exchange(self->m_initialCompletion, nullptr)) {
            completion(failure);
        }
    });
}

void UserService::store(bool identity, const QByteArray& bytes) {
    m_collaborators.settings->set(
        identity ? defaultsKeys::currentUserIdentityData : defaultsKeys::currentUserKeychainData,
        bytes);
    m_collaborators.notifyUserBecameReady();
}

void UserService::execute(ApiRequest request, AccountCompletion completion,
                          std::function<void(UserService&, const QByteArray&)> onBody) {
    const std::weak_ptr<UserService> weakSelf = weak_from_this();
    m_collaborators.apiService->executeRequest(
        std::move(request), nullptr,
        [weakSelf, completion = std::move(completion),
         onBody = std::move(onBody)](RequestResult result) {
            if (const auto* error = std::get_if<CommonError>(&result)) {
                completion(*error);
                return;
            }
            const auto self = weakSelf.lock();
            if (!self) {
                completion(CommonError::failedToUpdateUser());
                return;
            }
            onBody(*self, std::get<QByteArray>(result));
        });
}

void UserService::fetchCurrentUser(AccountCompletion completion) {
    execute(std::make_shared<ApiRequestBuilderCurrentUser>(), completion,
            [completion](UserService& self, const QByteArray& body) {
                if (!storeCurrentUserData(*self.m_collaborators.settings, body, self.m_logger)) {
                    completion(CommonError::failedToDecode());
                    return;
                }
                self.m_collaborators.notifyUserBecameReady();
                self.requestIdentity(completion);
            });
}

void UserService::requestIdentity(AccountCompletion completion) {
    const std::weak_ptr<UserService> weakSelf = weak_from_this();
    // What the identity step ends with; identityNotFound goes on to the legacy key record.
    auto outcome = [weakSelf, completion](const std::optional<CommonError>& failure) {
        if (!failure || failure->kind() != CommonError::Case::identityNotFound) {
            completion(failure);
            return;
        }
        if (const auto self = weakSelf.lock()) {
            self->requestLegacyKeyRecord(completion);
        } else {
            completion(CommonError::failedToUpdateUser());
        }
    };
    execute(ApiRequestUserIdentity::read(), outcome,
            [outcome](UserService& self, const QByteArray& body) {
                const auto identity = CofferixIdentity::decodeStored(
                    std::string_view(body.constData(), static_cast<std::size_t>(body.size())),
                    self.m_logger);
                if (!identity) {
                    outcome(CommonError::identityNotFound());
                    return;
                }
                if (!identity->keys) {
                    self.removeTokens();
                    outcome(CommonError::wrongDekInfo());
                    return;
                }
                const auto encoded = encode(*identity, self.m_logger);
                if (!encoded) {
                    outcome(CommonError::identityNotFound());
                    return;
                }
                self.store(true, *encoded);
                self.refreshItemsAndSubscription(outcome);
            });
}

void UserService::requestLegacyKeyRecord(AccountCompletion completion) {
    execute(std::make_shared<ApiRequestGetUserKeychain>(), completion,
            [completion](UserService& self, const QByteArray& body) {
                const auto keychain = User::Keychain::decodeStored(body, self.m_logger);
                if (!keychain) {
                    self.refreshItemsAndSubscription(completion);
                    return;
                }
                if (!keychain->dekInfo) {
                    self.removeTokens();
                    completion(CommonError::wrongDekInfo());
                    return;
                }
                self.store(false, body);
                self.refreshItemsAndSubscription(completion);
            });
}

void UserService::refreshItemsAndSubscription(AccountCompletion completion) {
    const std::weak_ptr<UserService> weakSelf = weak_from_this();
    dispatch::globalQueue(dispatch::QoS::UserInitiated).async([weakSelf, completion] {
        const auto self = weakSelf.lock();
        if (!self) {
            dispatch::main().post([completion] { completion(CommonError::failedToUpdateUser()); });
            return;
        }
        // The subscription update alone decides: the items refresh marks nothing, so the result
        // does not depend on which of the two completions runs last.
        auto group = std::make_shared<dispatch::Group>();
        auto subscriptionUpdated = std::make_shared<std::atomic<bool>>(false);
        group->enter();
        self->m_collaborators.folderItems->fetchAndSaveToStorage(
            false, nullptr, [group](const FolderItemsResult&) { group->leave(); });
        group->enter();
        self->m_collaborators.subscriptionService->updateSubscriptionExpirationInfo(
            [group, subscriptionUpdated](const std::optional<CommonError>& failure) {
                subscriptionUpdated->store(!failure);
                group->leave();
            });
        group->notify(dispatch::main(), [group, subscriptionUpdated, completion] {
            completion(subscriptionUpdated->load()
                           ? std::nullopt
                           : std::optional(CommonError::failedToUpdateUser()));
        });
    });
}

void UserService::removeTokens() {
    for (const auto key : {KeychainValueKey::token, KeychainValueKey::renewToken}) {
        try {
            m_collaborators.keychain->remove(key);
        } catch (const KeychainError&) {
        }
    }
}

}  // namespace cofferix
