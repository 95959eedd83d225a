#include "cxfacade/CxCore.h"

#include <fmt/format.h>

#include <span>

#include "account/Account.h"
#include "cxcrypto/BaseKey.h"
#include "cxcs/CloudStorageApi.h"
#include "cxfacade/BuildInfo.h"
#include "cxfacade/ClientLog.h"
#include "cxfacade/ErrorRecord.h"
#include "cxlog/Log.h"
#include "cxrecords/OrganizationKeysCheck.h"
#include "vaults/VaultsApi.h"

namespace cxcore {
namespace {

using facade::errorOf;

cxnet::http::AuthData bearer(const std::string& token) {
    return cxnet::http::AuthData{cxnet::http::AuthType::Bearer, token};
}

std::span<const std::byte> asBytes(std::span<const std::uint8_t> bytes) {
    return std::as_bytes(bytes);
}

cxcrypto::Ed25519PublicKey publicKey(std::span<const std::uint8_t> bytes) {
    return cxcrypto::Ed25519PublicKey::fromBytes(asBytes(bytes));
}

cxcrypto::Ed25519PrivateKey privateKey(const SecretBytes& bytes) {
    return cxcrypto::Ed25519PrivateKey::fromBytes(asBytes(bytes.bytes()));
}

}  // namespace

CxCore::CxCore(FacadeSettings settings) : m_settings(std::move(settings)) {
    cxlog::log(cxlog::Level::info, kClientLog, "Cxcore version: {}. Revision: {}", kProjectVersion,
               kGitSha1);
}

CxCore::~CxCore() = default;

std::shared_ptr<CxCore> CxCore::instance() {
    try {
        const std::lock_guard lock(m_mutex);
        if (!m_singleton) {
            m_singleton = std::make_shared<CxCore>();
        }
        return m_singleton;
    } catch (const std::exception& error) {
        // The lock is released by now.
        cxlog::log(cxlog::Level::error, "CxCore", "Unexpected exception {}", error.what());
        return nullptr;
    }
}

std::shared_ptr<CxcoreInterface> CxcoreInterface::get() {
    return CxCore::instance();
}

CxCore::Session CxCore::members() const {
    return Session{m_identityInitialized, m_account, m_cloudStorageApi, m_vaultsApi};
}

CxCore::Session CxCore::session() const {
    const std::lock_guard lock(m_sessionMutex);
    return members();
}

CxCoreException CxCore::getNotInitializedException(std::string_view what) {
    return CxCoreException(CxCoreException::NotInitialized,
                           fmt::format("{} is not initialized", what));
}

void CxCore::checkAccountSessionInitialized(const Session& session) {
    if (!session.account) {
        throw getNotInitializedException("Account");
    }
}

void CxCore::checkIdentityInitialized(const Session& session) {
    checkAccountSessionInitialized(session);
    if (!session.identityInitialized) {
        throw getNotInitializedException("Identity");
    }
}

std::optional<ErrorInfo> CxCore::createAccountSessionUrls(
    const std::string& token, const std::string& cloudStorageUrl, const std::string& vaultsApiUrl,
    const std::optional<std::string>& caBundle) {
    const std::lock_guard lock(m_sessionMutex);
    return errorOf([&] {
        // A session in place stays as it is (token, URLs, trusted CAs): callers rely on that.
        if (m_account) {
            return;
        }
        auto transfer = m_settings.transfer;
        if (caBundle && !caBundle->empty()) {
            transfer.caBundle = *caBundle;
        }
        // All three are built before any is stored, so a failure leaves no session at all.
        auto account =
            std::make_shared<Account>(Account::SessionInfo(token, cloudStorageUrl, vaultsApiUrl));
        auto cloudStorage = std::make_shared<cxcs::CloudStorageApi>(
            bearer(account->getToken()), account->getCloudStorageApiUrl(), transfer);
        auto vaults = std::make_shared<vaults_v2::VaultsApi>(bearer(account->getToken()),
                                                             account->getApiUrl());
        vaults->setTransferSettings(transfer);
        m_account = std::move(account);
        m_cloudStorageApi = std::move(cloudStorage);
        m_vaultsApi = std::move(vaults);
    });
}

std::optional<ErrorInfo> CxCore::createAccountSession(
    const std::string& token, const BackendEnvironmentType& cloudStorageEnvType,
    const BackendEnvironmentType& vaultsApiEnvType) {
    // Any value but production counts as staging.
    const auto& cloudStorageUrl = cloudStorageEnvType == BackendEnvironmentType::production
                                      ? m_settings.cloudStorageProductionUrl
                                      : m_settings.cloudStorageStagingUrl;
    const auto& vaultsApiUrl = vaultsApiEnvType == BackendEnvironmentType::production
                                   ? m_settings.vaultsProductionUrl
                                   : m_settings.vaultsStagingUrl;
    return createAccountSessionUrls(token, cloudStorageUrl, vaultsApiUrl, std::nullopt);
}

std::optional<ErrorInfo> CxCore::updateToken(const std::string& token) {
    cxlog::log(cxlog::Level::info, kClientLog, "Updating account token");
    const std::lock_guard lock(m_sessionMutex);
    return errorOf([&] {
        if (!m_account) {
            throw getNotInitializedException("Account");
        }
        m_account->updateToken(token);
        m_vaultsApi->setAuth(bearer(token));
        m_cloudStorageApi->setAuth(bearer(token));
    });
}

std::optional<ErrorInfo> CxCore::destroy() {
    cxlog::log(cxlog::Level::info, kClientLog, "Destroying CxCore session");
    const std::lock_guard lock(m_sessionMutex);
    m_identityInitialized = false;
    m_account.reset();
    m_cloudStorageApi.reset();
    m_vaultsApi.reset();
    return std::nullopt;
}

std::optional<ErrorInfo> CxCore::addIdentityB64(const std::string& userId,
                                                const std::string& identityKeyId,
                                                const std::string& publicKeyB64,
                                                const std::string& privateKeyB64) {
    const std::lock_guard lock(m_sessionMutex);
    return errorOf([&] {
        if (!m_account) {
            throw getNotInitializedException("Account");
        }
        m_account->updateIdentityData(
            Account::input_identity_data_b64{userId, identityKeyId, publicKeyB64, privateKeyB64},
            std::nullopt);
        m_identityInitialized = true;
    });
}

std::optional<ErrorInfo> CxCore::addIdentity(const std::string& userId,
                                             const std::string& identityKeyId,
                                             const std::vector<std::uint8_t>& publicKeyBytes,
                                             const SecretBytes& privateKeyBytes) {
    const std::lock_guard lock(m_sessionMutex);
    return errorOf([&] {
        if (!m_account) {
            throw getNotInitializedException("Account");
        }
        // The public key is converted first, so its length is reported first.
        auto publicPart = publicKey(publicKeyBytes);
        auto privatePart = privateKey(privateKeyBytes);
        m_account->updateIdentityData(
            Account::identity_data{cxcrypto::ed25519::KeyPair{publicPart, privatePart}, userId,
                                   identityKeyId, std::nullopt});
        m_identityInitialized = true;
    });
}

std::optional<ErrorInfo> CxCore::addB2BIdentityB64(const B2bB64Data& data) {
    const std::lock_guard lock(m_sessionMutex);
    return errorOf([&] {
        checkIdentityInitialized(members());
        checkOrganizationKeys(data);
        m_account->updateB2BData(Account::input_b2b_data_b64{
            data.organizationKeyId, data.organizationPublicKeyB64,
            data.organizationSecretPublicKeyB64, data.rootFolderId, data.rootFolderPublicKeyB64,
            std::string(data.rootFolderPrivateKeyB64.text()), data.rootFolderSecretPublicKeyB64,
            std::string(data.rootFolderSecretPrivateKeyB64.text())});
    });
}

std::optional<ErrorInfo> CxCore::addB2BIdentity(const B2bData& data) {
    const std::lock_guard lock(m_sessionMutex);
    return errorOf([&] {
        checkIdentityInitialized(members());
        // Key lengths in field order first, then each private key against its public key.
        checkOrganizationKeys(data);
        m_account->updateB2BData(Account::b2b_data{
            data.organizationKeyId, publicKey(data.organizationPublicKey),
            publicKey(data.organizationSecretPublicKey), data.rootFolderId,
            cxcrypto::ed25519::KeyPair{publicKey(data.rootFolderPublicKey),
                                       privateKey(data.rootFolderPrivateKey)},
            cxcrypto::ed25519::KeyPair{publicKey(data.rootFolderSecretPublicKey),
                                       privateKey(data.rootFolderSecretPrivateKey)}});
    });
}

}  // namespace cxcore
