/*
 * Lets a test call the asynchronous invitation services as if they were plain functions and then
 * look at the traffic and state they left. accept() and decline() go through complete(), which
 * runs the main loop until the callback has fired. The services, the tests and the cache share the
 * same settings and repository objects, so a test sees what a service stored.
 */
#pragma once

#include <gtest/gtest.h>

#include <QUuid>
#include <optional>
#include <string>
#include <vector>

#include "dispatch/testing/MainLoop.h"
#include "itemstest/ItemsHarness.h"
#include "organizations/services/OrganizationInviteService.h"
#include "organizations/services/RootFolderService.h"
#include "storage/user/CurrentUser.h"
#include "storage/user/FolderItemsStorageRepository.h"

// An emulator account signed in with the real invitation and root-folder services, and its
// organisations seeded through the emulator's control routes.
namespace itemstest {

using namespace cofferix;

// Gives the 36-character form in lower case, without braces.
inline std::string newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

// The default organisation. Tests that need other values change a copy.
inline const nlohmann::json kRecord{{"title", "Example Ltd"},
                                    {"purchased_seats", 5},
                                    {"free", false},
                                    {"type", "business"},
                                    {"quota_id", 2}};

class OrganizationServices : public ItemsHarness {
public:
    // The order matters: the base set-up and sign-in come first, the root-folder service needs the
    // cache, and the invitation service needs the root-folder service.
    void SetUp() override {
        ItemsHarness::SetUp();
        signIn(me);
        m_cache = FolderItemsStorageRepository::create(m_folderItems, m_log.logger());
        m_roots = RootFolderService::create(m_service, m_cache, m_settings);
        m_invites = OrganizationInviteService::create({m_service, nullptr, m_roots, m_settings});
    }

    // An organisation seeded at the emulator; its answer (id, key and item ids).
    nlohmann::json seed(const std::string& uuid, nlohmann::json extra = nlohmann::json::object()) {
        // The uuid argument overrides any in extra, while an organization record given by the
        // caller is kept.
        extra["organization_uuid"] = uuid;
        if (!extra.contains("organization")) {
            extra["organization"] = kRecord;
        }
        const auto answer = apitest::emulatorCall("POST", "/_emulator/organizations", extra);
        EXPECT_EQ(answer.status, 201) << answer.body.dump();
        return answer.body;
    }

    template <typename Start>
    std::optional<OrganizationInviteError> complete(Start start) {
        bool done = false;
        std::optional<OrganizationInviteError> result;
        start([&](const std::optional<OrganizationInviteError>& outcome) {
            done = true;
            result = outcome;
        });
        EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return done; }));
        // Work queued behind the callback runs now, so it can't spill over into the checks that
        // follow or into the next call.
        dispatch::testing::drainMainQueue();
        return result;
    }

    // An empty key stands for a user whose secret key is not at hand.
    std::optional<OrganizationInviteError> accept(const std::string& uuid,
                                                  std::optional<CXSecretBytes> key) {
        return complete([&](InviteCompletion done) { m_invites->acceptInvite(uuid, key, done); });
    }

    std::optional<OrganizationInviteError> decline(const std::vector<std::string>& uuids) {
        return complete([&](InviteCompletion done) { m_invites->declineInvites(uuids, done); });
    }

    // This case's account's requests since the case began, as "METHOD path".
    std::vector<std::string> ourRequests() const {
        std::vector<std::string> calls;
        for (const auto& entry : apitest::loggedRequests(QStringLiteral("/v"), m_since)) {
            // The log writes user ids as text, so the number is converted before comparing. Other
            // accounts' calls drop out here.
            if (entry["user_id"] == std::to_string(me.account.userId)) {
                calls.push_back(entry["method"].get<std::string>() + " " +
                                entry["path"].get<std::string>());
            }
        }
        return calls;
    }

    // Reads the settings anew on each call, so a user fetched before a refresh doesn't change with
    // it.
    std::optional<User> storedUser() { return currentUser(*m_settings, m_log.logger()); }

    std::shared_ptr<FolderItemsStorageRepository> m_cache;
    std::shared_ptr<RootFolderService> m_roots;
    std::shared_ptr<OrganizationInviteService> m_invites;
};

}  // namespace itemstest
