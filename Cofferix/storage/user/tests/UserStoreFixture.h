#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "api/testing/RecordingDoubles.h"
#include "cxinterface/CXIdentityCrypto.h"
#include "storage/settings/PersistentStorage.h"

namespace userstoretest {

QByteArray bytes(const std::string& text);
QByteArray bytes(const char* text);
QByteArray bytes(const nlohmann::json& json);

// The account record of a user with the id.
nlohmann::json userJson(std::int64_t id);
nlohmann::json identityJson(const std::string& identityId);

// A fresh Ed25519 identity secret key (64 bytes).
CXSecretBytes newIdentityKey();

// A settings store over a folder of its own, and a log the case reads.
class UserStoreTest : public ::testing::Test {
public:
    UserStoreTest();

    // Stores the user's record (and an identity) as the signed-in user.
    void signIn(std::int64_t id);
    void signOut();
    // A second store over the same file, as the next start reads it.
    std::shared_ptr<cofferix::PersistentStorage> reopenedSettings();
    std::size_t logged(const std::string& text) const { return m_log.count(text); }

    QTemporaryDir m_folder;
    apitest::LogCapture m_log;
    std::shared_ptr<cofferix::PersistentStorage> m_settings;
};

}  // namespace userstoretest
