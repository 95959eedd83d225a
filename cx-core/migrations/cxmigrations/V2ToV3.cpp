/*
 * Constructing the object resolves the locker and checks its version and deletion mark; `perform`
 * then downloads the metadata object, unwraps its content key with RSA, decrypts the tree with
 * AES-256-GCM, stores it as a tree item and writes the raised version to the locker item. The
 * steps share `m_pair`, which the constructor fills and `perform` edits in place. The version is
 * written last, so a run that stops earlier leaves a locker that still passes the version check of
 * a second run.
 */
#include "cxmigrations/V2ToV3.h"

#include <fmt/format.h>

#include <utility>

#include "cxcrypto/AesGcm.h"
#include "cxcrypto/CryptoException.h"
#include "cxcrypto/Helper.h"
#include "cxcrypto/Rsa.h"
#include "cxcs/v1/Download.h"
#include "cxexception/CxCoreException.h"
#include "cxjson/Json.h"
#include "cxlockers/LockerFactory.h"
#include "cxlog/Log.h"
#include "cxutil/Progress.h"
#include "sync/CloudFileId.h"
#include "sync/ExecutionTimer.h"

namespace cxcore::migration {

namespace {

constexpr std::string_view kLog = "migration";
// A metadata object is the JSON tree of a locker; anything larger is not one.
constexpr std::uint64_t kMaxMetadataObjectBytes = 64 * 1024 * 1024;
const cxutil::Version kFromVersion{2, 0, 0};
const cxutil::Version kToVersion{3, 0, 0};

void wipe(std::vector<std::byte>& bytes) noexcept {
    cxcrypto::detail::secureZero(bytes.data(), bytes.size());
}

// Wipes a buffer that held key material when the scope ends.
class WipeOnExit {
public:
    explicit WipeOnExit(std::vector<std::byte>& bytes) : m_bytes(bytes) {}
    ~WipeOnExit() { wipe(m_bytes); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    // A reference, so the guard must be declared after the buffer it wipes: locals go in reverse
    // order, and the buffer is then still alive.
    std::vector<std::byte>& m_bytes;
};

}  // namespace

void from_json(const nlohmann::json& json, V2ToV3::MetadataObject& object) {
    // Filled apart from `object` and moved over at the end, so a throw halfway leaves the caller's
    // value as it was.
    V2ToV3::MetadataObject read;
    for (const auto& entry : cxjson::getArray(json, "key")) {
        if (!entry.is_string()) {
            throw CxCoreException(CxCoreException::FailedToParseJson,
                                  "Failed to parse json with Locker V2 metadata object");
        }
        read.keys.push_back(entry.get<std::string>());
    }
    read.iv = cxjson::getB64Bytes<16>(json, "iv", 16);
    read.tag = cxjson::getB64Bytes<16>(json, "tag", 16);
    read.metadata = cxcrypto::helper::fromBase64(cxjson::getValue<std::string>(json, "metadata"));
    object = std::move(read);
}

V2ToV3::V2ToV3(cxuuid::LockerID lockerId, std::shared_ptr<Account> account,
               std::vector<std::byte> rsaPrivateKey, std::shared_ptr<vaults_v2::VaultsApi> vaults,
               std::shared_ptr<cxcs::CloudStorageApi> cloudStorage)
    : m_locker_id(std::move(lockerId)),
      m_account(std::move(account)),
      m_vaults_api(std::move(vaults)),
      m_cloud_storage(std::move(cloudStorage)),
      m_rsa_private_key(std::move(rsaPrivateKey)),
      m_pair([this] {
          // The destructor does not run when construction fails.
          try {
              // Reads the locker id, account and vaults client, and the handler below needs the
              // RSA key, so `m_pair` has to stay the last member declared in the class.
              return initVaultsPair();
          } catch (...) {
              wipe(m_rsa_private_key);
              throw;
          }
      }()) {}

V2ToV3::~V2ToV3() {
    wipe(m_rsa_private_key);
}

vaults_v2::VaultsV2Pair V2ToV3::initVaultsPair() const {
    auto pair = m_vaults_api->resolveVaultsV2Pair(m_account, m_locker_id);
    const auto& properties = pair.lockerData.properties;
    // An exact match, not a minimum: 2.0.1 is refused, and so is 3.0.0, which keeps a migrated
    // locker from going through again.
    if (properties.configVersion != kFromVersion) {
        throw CxCoreException(
            CxCoreException::InvalidVersionOfLockerToMigrate,
            fmt::format("Invalid version of locker to migrate. Required: {}, Provided: {}",
                        kFromVersion.toString(), properties.configVersion.toString()));
    }
    // The migration writes the mark back as cleared, which would bring back a locker whose
    // removal is under way.
    if (properties.markedForDeletion) {
        throw CxCoreException(CxCoreException::LockerMarkedAsDeletedWhenCreated,
                              fmt::format("Locker {} is marked for deletion and is not migrated",
                                          m_locker_id.toString()));
    }
    return pair;
}

std::unique_ptr<LockerV3> V2ToV3::perform() {
    const cxsync::ExecutionTimer timer(
        fmt::format("locker V2->V3 migration '{}'", m_locker_id.toString()));
    // A tree item without the new version is what a run leaves when its locker item update failed.
    // Only the version is then still to be written, so neither the metadata object nor the RSA key
    // is used.
    if (m_pair.treeItem) {
        cxlog::log(cxlog::Level::warning, kLog,
                   "V2 locker already has tree item. Skipping creating new tree.");
    } else {
        // The tree is fully decrypted and parsed before the first write, so a bad download, key or
        // tree changes nothing on the server.
        const auto tree = decryptVaultsTree(downloadMetadataObject());
        LockerFactory::addLockerRemoteTree(tree, m_account, m_pair, m_vaults_api);
    }
    auto& properties = m_pair.lockerData.properties;
    // These edits reach `m_pair` before the update is sent. If the update throws, the pair in
    // memory no longer matches the stored item, and a retry needs a new object that resolves the
    // pair again.
    properties.configVersion = kToVersion;
    properties.markedForDeletion = false;
    // The locker handed back writes its item again later: it needs the version just stored.
    m_pair.lockerData.item.valueVersion =
        m_vaults_api->updateLockerItem(m_account, m_pair.lockerData.item, properties);
    return LockerFactory::createLockerFromVaultsData(m_pair.lockerData);
}

V2ToV3::MetadataObject V2ToV3::downloadMetadataObject() const {
    const auto id = cxsync::getCloudFileId(m_locker_id, cxsync::RemoteUrl(std::string("tree")));
    const auto text = cxcs::v1::downloadDirect(id, cxutil::Progress::create(), m_cloud_storage,
                                               kMaxMetadataObjectBytes);
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error&) {
        throw CxCoreException(CxCoreException::FailedToParseJson,
                              "Failed to parse json with Locker V2 metadata object");
    }
    // Calls `from_json` above. It stands outside the try block, so the errors of the member
    // readers keep their own codes.
    return json.get<MetadataObject>();
}

cxcrypto::Aes256Key V2ToV3::decryptKey(const std::vector<std::string>& keys) const {
    // With two entries of which the first was wrapped for another key pair, the first decryption
    // throws, the handler swallows it and the second entry supplies the key. An empty list goes
    // straight to the throw at the end.
    for (const auto& entry : keys) {
        try {
            const auto wrapped = cxcrypto::helper::fromBase64(std::string_view(entry));
            auto plain = cxcrypto::rsa::decrypt(m_rsa_private_key, wrapped);
            const WipeOnExit wipe(plain);
            // Another length, say 16 bytes, is no error by itself: the buffer is wiped and the
            // next entry is tried.
            if (plain.size() == cxcrypto::Aes256Key::size()) {
                return cxcrypto::Aes256Key::fromBytes(plain);
            }
        } catch (const cxcrypto::CryptoException&) {
            // Wrapped for another key pair of the user's, or damaged: the next entry may open.
        }
    }
    throw CxCoreException(CxCoreException::NoValidKeyToDecryptMetadata,
                          "No valid key that can be used to decrypt metadata");
}

vaults_v2::VaultsTree V2ToV3::decryptVaultsTree(const MetadataObject& object) const {
    const auto key = decryptKey(object.keys);
    // Kept outside the try block, so a failed authentication is not reported as a missing tree.
    auto plain = cxcrypto::aesgcm::decrypt256(key, object.iv, {object.metadata, object.tag});
    // The tree carries the key of every file in the locker.
    const WipeOnExit wipePlain(plain);
    try {
        const auto* text = reinterpret_cast<const char*>(plain.data());
        // Parsing straight from the buffer avoids a string copy of the text that would need wiping
        // too. The handler takes the library's base exception, so broken syntax and a wrong shape
        // both end as NoValidTreeFound.
        return nlohmann::json::parse(text, text + plain.size()).get<vaults_v2::VaultsTree>();
    } catch (const nlohmann::json::exception&) {
        throw CxCoreException(CxCoreException::NoValidTreeFound,
                              "No valid tree found during migration");
    }
}

}  // namespace cxcore::migration
