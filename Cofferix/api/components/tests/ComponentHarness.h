#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ApiHarness.h"
#include "api/records/LockerItem.h"
#include "common/CommonError.h"
#include "cxinterface/CXIdentityCrypto.h"
#include "dispatch/testing/MainLoop.h"
#include "identity/crypto/CryptoToolbox.h"
#include "rx/Observable.h"

namespace componenttest {

// What one subscription delivered: its values, then its error or completion.
template <class T>
struct Outcome {
    std::vector<T> values;
    rx::Error error;
    bool completed = false;

    std::optional<cofferix::CommonError> commonError() const {
        return rx::errorAs<cofferix::CommonError>(error);
    }
    bool failedWith(cofferix::CommonError::Case kind) const {
        const auto e = commonError();
        return e && e->kind() == kind;
    }
};

// Subscribes and runs the main loop until the stream ends.
template <class T>
Outcome<T> await(const rx::Observable<T>& stream) {
    auto outcome = std::make_shared<Outcome<T>>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto mutex = std::make_shared<std::mutex>();
    auto subscription = stream.subscribe(
        [outcome, mutex](const T& v) {
            std::lock_guard lock(*mutex);
            outcome->values.push_back(v);
        },
        [outcome, done, mutex](rx::Error e) {
            {
                std::lock_guard lock(*mutex);
                outcome->error = e;
            }
            *done = true;
        },
        [outcome, done, mutex] {
            {
                std::lock_guard lock(*mutex);
                outcome->completed = true;
            }
            *done = true;
        });
    EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return done->load(); }));
    dispatch::testing::drainMainQueue();
    std::lock_guard lock(*mutex);
    return *outcome;
}

// An emulator account with an identity whose signing keys the test holds.
struct Person {
    apitest::Account account;
    std::string uuid;
    std::string email;
    std::string keyId;
    CXKeyPair keys;
};

// A new item with real keys, assembled from its parts as the item factories hand them over.
struct TestItem {
    api::LockerItem item;
    CXKeyPair valueKeys;
    CXKeyPair secretKeys;
};

class ComponentHarness : public apitest::ApiHarness {
public:
    void SetUp() override;

    // A new account with an identity (the fixture's own account is `me`).
    Person newPerson(bool withIdentity = true);
    // An account made for this address now, with an identity.
    Person newPersonAt(const std::string& email);
    // Makes `person` the signed-in user of the client.
    void signIn(const Person& person);

    std::string sign(const Person& person, const std::string& text) const;
    std::string sign(const CXKeyPair& keys, const std::string& text) const;

    // An item of `owner` (a folder unless told), signed as the service checks it.
    TestItem assembleItem(const Person& owner, const std::string& type = "folder") const;
    // The item assembled and created through the items request as the signed-in `owner`.
    TestItem createItem(const Person& owner, const std::string& type = "folder");
    // Shares the item with `recipient` as its signed-in owner; the service's answer.
    cofferix::RequestResult shareTo(const TestItem& test, const Person& owner,
                                    const Person& recipient);
    // The text and signature of a share action of `person` now.
    static std::string nowMilliseconds();
    nlohmann::json actionItem(const Person& person, const std::string& timestamp,
                              const std::string& action, const std::string& itemId) const;

    // The request log's entries of `path` (exactly) since the case began, made by this case's
    // accounts or without a token (cases run side by side).
    nlohmann::json sent(const std::string& path) const;
    // The query of the one GET of `path`, decoded into name and value pairs.
    std::vector<std::pair<std::string, std::string>> sentQuery(const std::string& path) const;

    std::shared_ptr<const cofferix::CryptoToolbox> m_toolbox =
        std::make_shared<const cofferix::CryptoToolbox>();
    Person me;
    std::int64_t m_since = 0;
    std::set<std::string> m_userIds;

private:
    Person seeded(apitest::Account account, bool withIdentity);
};

}  // namespace componenttest
