#include "account/Account.h"

#include <fmt/format.h>

#include <mutex>
#include <string_view>

#include "cxexception/CxCoreException.h"
#include "cxlog/Log.h"

namespace cxcore {
namespace {

using zkapi::vaults_v2::identity::b2b_data;
using zkapi::vaults_v2::identity::identity_data;
using zkapi::vaults_v2::identity::input_b2b_data_b64;
using zkapi::vaults_v2::identity::input_identity_data_b64;
using zkapi::vaults_v2::identity::input_identity_data_encrypted;

constexpr std::string_view kHttps = "https://";

void requireHttps(const std::string& url) {
    if (!url.empty() && !url.starts_with(kHttps)) {
        throw CxCoreException(CxCoreException::InvalidUrl,
                              fmt::format("Expected URL to be https. Provided url: {}", url));
    }
}

void appendSlash(std::string& url) {
    if (!url.empty() && !url.ends_with('/')) {
        url.push_back('/');
    }
}

Account::SessionInfo validated(Account::SessionInfo session) {
    if (session.token.empty()) {
        throw CxCoreException(CxCoreException::MissingToken, "Token wasn't provided");
    }
    requireHttps(session.apiUrl);
    requireHttps(session.cloudStorageApiUrl);
    appendSlash(session.apiUrl);
    appendSlash(session.cloudStorageApiUrl);
    return session;
}

void requirePresent(const std::string& text, CxCoreException::ErrorCodes code,
                    std::string_view message) {
    if (text.empty()) {
        throw CxCoreException(code, std::string(message));
    }
}

void requireUuidFormat(const std::string& text, std::string_view label) {
    try {
        (void)cxuuid::fromString(text);
    } catch (const cxuuid::UuidException& error) {
        throw CxCoreException(
            CxCoreException::InvalidInputUUID,
            fmt::format("Invalid format of {} input. Reason: {}", label, error.what()));
    }
}

void requireComplete(const input_b2b_data_b64& b2b) {
    for (const std::string* text :
         {&b2b.organization_key_id, &b2b.organization_public_key_b64,
          &b2b.organization_secret_public_key_b64, &b2b.root_folder_id,
          &b2b.root_folder_public_key_b64, &b2b.root_folder_private_key_b64,
          &b2b.root_folder_secret_public_key_b64, &b2b.root_folder_secret_private_key_b64}) {
        if (text->empty()) {
            throw CxCoreException(CxCoreException::B2BKeysNotProvided,
                                  "B2B keys not provided when user set B2B mode");
        }
    }
}

void requireIdentifiers(const std::string& identityId, const std::string& identityKeyId) {
    requireUuidFormat(identityId, "identity id");
    requireUuidFormat(identityKeyId, "identity key id");
}

identity_data decode(input_identity_data_b64 input, std::optional<input_b2b_data_b64> b2b) {
    requirePresent(input.identity_id, CxCoreException::MissingUserUuid,
                   "User uuid wasn't provided");
    requireUuidFormat(input.identity_id, "identity id");
    requirePresent(input.identity_key_id, CxCoreException::MissingIdentityKeyId,
                   "Identity key id wasn't provided");
    requireUuidFormat(input.identity_key_id, "identity key id");
    requirePresent(input.public_key_b64, CxCoreException::MissingPublicKey,
                   "Public key wasn't provided");
    requirePresent(input.private_key_b64, CxCoreException::MissingPrivateKey,
                   "Private key wasn't provided");
    if (b2b) {
        requireComplete(*b2b);
    }
    return identity_data::from_base64(std::move(input), std::move(b2b));
}

identity_data decode(input_identity_data_encrypted input, std::optional<input_b2b_data_b64> b2b,
                     cxcrypto::argon2id::Cost cost) {
    requirePresent(input.identity_id, CxCoreException::MissingUserUuid,
                   "User uuid wasn't provided");
    requireUuidFormat(input.identity_id, "identity id");
    requirePresent(input.master_password, CxCoreException::MissingMasterpassword,
                   "Master password wasn't provided");
    requirePresent(input.identity_key_id, CxCoreException::MissingIdentityKeyId,
                   "Identity key id wasn't provided");
    requireUuidFormat(input.identity_key_id, "identity key id");
    requirePresent(input.salt_b64, CxCoreException::MissingSalt, "Salt wasn't provided");
    requirePresent(input.public_key_b64, CxCoreException::MissingPublicKey,
                   "Public key wasn't provided");
    requirePresent(input.encrypted_private_key_b64, CxCoreException::MissingPrivateKey,
                   "Private key wasn't provided");
    requirePresent(input.private_signature_b64, CxCoreException::MissingPrivateSignature,
                   "Private signature wasn't provided");
    if (b2b) {
        requireComplete(*b2b);
    }
    return identity_data::from_encrypted(std::move(input), std::move(b2b), cost);
}

[[noreturn]] void throwNotInitialized(std::string_view what) {
    throw CxCoreException(CxCoreException::NotInitialized,
                          fmt::format("{} is not initialized", what));
}

}  // namespace

Account::SessionInfo::SessionInfo(std::string token, std::string cloudStorageApiUrl,
                                  std::string apiUrl)
    : token(std::move(token)),
      cloudStorageApiUrl(std::move(cloudStorageApiUrl)),
      apiUrl(std::move(apiUrl)) {}

Account::Account(SessionInfo session, std::optional<identity_data> identity)
    : m_identityData(std::move(identity)),
      m_sessionInfo(validated(std::move(session))),
      m_transferSettings(cxnet::TransferSettings::fromEnvironment()) {}

Account::Account(input_identity_data_b64 identity, SessionInfo session,
                 std::optional<input_b2b_data_b64> b2b)
    : Account(std::move(session)) {
    m_identityData = decode(std::move(identity), std::move(b2b));
}

Account::Account(input_identity_data_encrypted identity, SessionInfo session,
                 std::optional<input_b2b_data_b64> b2b, cxcrypto::argon2id::Cost cost)
    : Account(std::move(session)) {
    m_identityData = decode(std::move(identity), std::move(b2b), cost);
}

void Account::updateIdentityData(input_identity_data_b64 identity,
                                 std::optional<input_b2b_data_b64> b2b) {
    identity_data decoded = decode(std::move(identity), std::move(b2b));
    const std::unique_lock lock(m_mutex);
    m_identityData = std::move(decoded);
}

void Account::updateIdentityData(input_identity_data_encrypted identity,
                                 std::optional<input_b2b_data_b64> b2b,
                                 cxcrypto::argon2id::Cost cost) {
    identity_data decoded = decode(std::move(identity), std::move(b2b), cost);
    const std::unique_lock lock(m_mutex);
    m_identityData = std::move(decoded);
}

void Account::updateIdentityData(identity_data identity) {
    requireIdentifiers(identity.identity_id, identity.identity_key_id);
    const std::unique_lock lock(m_mutex);
    m_identityData = std::move(identity);
}

void Account::updateB2BData(const input_b2b_data_b64& b2b) {
    const std::unique_lock lock(m_mutex);
    if (!m_identityData) {
        throwNotInitialized("Identity data");
    }
    requireComplete(b2b);
    m_identityData->b2b = b2b_data::from_base64(b2b);
}

void Account::updateB2BData(const b2b_data& b2b) {
    const std::unique_lock lock(m_mutex);
    if (!m_identityData) {
        throwNotInitialized("Identity data");
    }
    requireUuidFormat(b2b.organization_key_id, "organization key id");
    requireUuidFormat(b2b.root_folder_id, "root folder id");
    m_identityData->b2b = b2b;
}

void Account::updateSessionInfo(SessionInfo session) {
    cxlog::log(cxlog::Level::info, "account", "Updating session info");
    SessionInfo checked = validated(std::move(session));
    const std::unique_lock lock(m_mutex);
    m_sessionInfo = std::move(checked);
}

void Account::updateToken(const std::string& token) {
    const std::unique_lock lock(m_mutex);
    m_sessionInfo.token = token;
}

Account::SessionInfo Account::getSessionInfo() const {
    cxlog::log(cxlog::Level::info, "account", "Get session info");
    const std::shared_lock lock(m_mutex);
    return m_sessionInfo;
}

std::string Account::getToken() const {
    const std::shared_lock lock(m_mutex);
    return m_sessionInfo.token;
}

std::string Account::getApiUrl() const {
    const std::shared_lock lock(m_mutex);
    return m_sessionInfo.apiUrl;
}

std::string Account::getCloudStorageApiUrl() const {
    const std::shared_lock lock(m_mutex);
    return m_sessionInfo.cloudStorageApiUrl;
}

cxnet::TransferSettings Account::getTransferSettings() const {
    // Set once at construction.
    return m_transferSettings;
}

const identity_data& Account::requireIdentity() const {
    if (!m_identityData) {
        throwNotInitialized("Identity data");
    }
    return *m_identityData;
}

identity_data Account::getIdentityData() const {
    const std::shared_lock lock(m_mutex);
    return requireIdentity();
}

cxuuid::Uuid Account::getUserId() const {
    const std::shared_lock lock(m_mutex);
    return cxuuid::fromString(requireIdentity().identity_id);
}

cxuuid::Uuid Account::getIdentityKeyId() const {
    const std::shared_lock lock(m_mutex);
    return cxuuid::fromString(requireIdentity().identity_key_id);
}

bool Account::isB2B() const {
    const std::shared_lock lock(m_mutex);
    return m_identityData && m_identityData->b2b;
}

Account::b2b_data Account::getB2B() const {
    const std::shared_lock lock(m_mutex);
    if (!m_identityData || !m_identityData->b2b) {
        throwNotInitialized("B2B");
    }
    return *m_identityData->b2b;
}

}  // namespace cxcore
