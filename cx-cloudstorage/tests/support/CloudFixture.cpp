/*
 * Gives a test a random user, token and locker in the shared emulator, plus an API client signed
 * in as that user. The constructor registers the token and creates the locker before the client
 * exists; the other methods seed objects, add fault rules and read the request log through the
 * emulator's control paths. Faults and log entries are tied to the user id, which keeps tests that
 * share the emulator apart.
 */
#include "support/CloudFixture.h"

#include <chrono>

#include "cxcrypto/Helper.h"

namespace cxtest {

namespace {

std::string randomName(std::string_view prefix) {
    return std::string(prefix) + cxuuid::toString(cxuuid::makeUuidV4());
}

}  // namespace

CloudFixture::CloudFixture()
    : m_user(randomName("user-")), m_token(randomName("token-")), m_locker(cxuuid::makeUuidV4()) {
    emu().addToken(m_token, m_user);
    emu().control("/_emulator/cloudstorage/lockers",
                  {{"locker_id", lockerText()}, {"user_id", m_user}});
    m_api = std::make_shared<cxcs::CloudStorageApi>(
        cxnet::http::AuthData{cxnet::http::AuthType::Bearer, m_token}, emu().url(),
        emu().settings());
    // Keeps tests that go through several retries fast.
    m_api->setRetryDelay(std::chrono::milliseconds(1));
}

CloudFixture::~CloudFixture() {
    // Removes the rules of this user only; other tests may still be using theirs.
    emu().controlDelete("/_emulator/faults?user_id=" + m_user);
}

cxuuid::LockerID CloudFixture::otherUsersLocker() const {
    const auto other = randomName("other-");
    // The token is not kept, as no client signs in with it; registering it introduces the other
    // user.
    emu().addToken(randomName("token-"), other);
    const cxuuid::LockerID locker(cxuuid::makeUuidV4());
    emu().control("/_emulator/cloudstorage/lockers",
                  {{"locker_id", locker.toString()}, {"user_id", other}});
    return locker;
}

cxuuid::CloudFileID CloudFixture::seedObject(std::string_view content,
                                             std::optional<std::string> nextcloudPath,
                                             std::optional<cxuuid::LockerID> locker) const {
    // Content travels as Base64 because a JSON string cannot carry arbitrary bytes.
    nlohmann::json body{
        {"locker_id", (locker ? *locker : m_locker).toString()},
        {"content_base64",
         cxcrypto::helper::toBase64(std::as_bytes(std::span(content.data(), content.size())))}};
    // Without a path the member is left out altogether rather than sent as null.
    if (nextcloudPath) {
        body["nextcloud_path"] = *nextcloudPath;
    }
    const auto answer = emu().control("/_emulator/cloudstorage/objects", body);
    // at() throws when the member is missing, so a refused seed ends the test here instead of
    // yielding a made-up id.
    return cxuuid::CloudFileID::fromString(answer.at("uploaded_object_id").get<std::string>());
}

std::vector<cxuuid::CloudFileID> CloudFixture::seedObjects(int count,
                                                           std::string_view content) const {
    const auto answer = emu().control(
        "/_emulator/cloudstorage/objects",
        {{"locker_id", lockerText()},
         {"count", count},
         {"content_base64",
          cxcrypto::helper::toBase64(std::as_bytes(std::span(content.data(), content.size())))}});
    std::vector<cxuuid::CloudFileID> ids;
    for (const auto& id : answer.at("uploaded_object_ids")) {
        ids.push_back(cxuuid::CloudFileID::fromString(id.get<std::string>()));
    }
    return ids;
}

void CloudFixture::setPageSize(int pageSize) const {
    // Same path, locker and user as in the constructor, with the page size added.
    emu().control("/_emulator/cloudstorage/lockers",
                  {{"locker_id", lockerText()}, {"user_id", m_user}, {"page_size", pageSize}});
}

void CloudFixture::fault(nlohmann::json rule) const {
    // Replaces a user_id already in the rule, so a test cannot disturb another user's requests.
    // The rule is taken by value and the caller's copy stays unchanged.
    rule["user_id"] = m_user;
    emu().control("/_emulator/faults", rule);
}

nlohmann::json CloudFixture::requests(std::string_view pathPrefix) const {
    nlohmann::json mine = nlohmann::json::array();
    for (const auto& entry : emu().requests(pathPrefix)) {
        // The log holds requests of other tests and of no user at all. The JSON null default lets
        // an absent or null user_id compare as unequal; a string default would throw on a null.
        if (entry.value("user_id", nlohmann::json()) == m_user) {
            mine.push_back(entry);
        }
    }
    return mine;
}

nlohmann::json CloudFixture::storedObject(const cxuuid::CloudFileID& id) const {
    return emu().controlGet("/_emulator/cloudstorage/objects/" + id.toString());
}

}  // namespace cxtest
