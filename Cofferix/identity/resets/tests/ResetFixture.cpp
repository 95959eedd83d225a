/*
 * Gives the reset tests an emulator account, matching local settings and both reset view models.
 * SetUp fetches the user, a seed method stores an identity or a legacy keychain at the service and
 * in the settings, and makeViewModels builds the objects under test with recording observers. The
 * reach methods then drive a flow to a given step, and the stored, requests and unlockWith helpers
 * read the outcome. Seeding needs the user from SetUp, and driving needs makeViewModels.
 */
#include "ResetFixture.h"

#include <QUuid>

#include "api/testing/EmulatorAccount.h"
#include "common/CommonError.h"
#include "dispatch/testing/MainLoop.h"
#include "identity/keychain/KeychainService.h"
#include "identity/records/IdentityServiceHandler.h"
#include "identity/unlock/DecryptAndStoreUnlock.h"
#include "rx/DisposeBag.h"
#include "rx/Scheduler.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/SettingsFile.h"

namespace resettest {

using namespace cofferix;

CXSecretBytes secret(const std::string& text) {
    return CXSecretBytes::fromText(text);
}

std::string plain(const CXSecretBytes& bytes) {
    return std::string(bytes.text());
}

// The observers write each call as one short string, enums as their numbers and booleans as 1 or
// 0, so a case can compare both content and order. Back allowed and forward not, for example,
// gives "navigation 1 0".
void MasterObserver::resetPasswordFlowStepDidChange(ResetPasswordFlowStep step) {
    calls << QStringLiteral("step %1").arg(static_cast<int>(step));
}
void MasterObserver::recoveryKeyUnlockDidFail(bool isDecryptionError) {
    calls << QStringLiteral("unlockFailed %1").arg(int(isDecryptionError));
}
void MasterObserver::updateNavigationButtons(bool back, bool forward) {
    calls << QStringLiteral("navigation %1 %2").arg(int(back)).arg(int(forward));
}
// The call list gets only the key's size: a 32-byte key with a type of value 0 reads "finished 32
// 0". Key and password are kept apart as plain strings, for comparing after the call has returned.
void MasterObserver::resetMasterPasswordDidFinish(const CXSecretBytes& secretKey,
                                                  const CXSecretBytes& password,
                                                  ResetMasterPasswordFlowType type) {
    calls << QStringLiteral("finished %1 %2").arg(secretKey.size()).arg(static_cast<int>(type));
    finishedKey = plain(secretKey);
    finishedPassword = plain(password);
}
void MasterObserver::updateCreatePasswordButton(bool enabled) {
    calls << QStringLiteral("createButton %1").arg(int(enabled));
}
void MasterObserver::updateConfirmPasswordButton(bool enabled) {
    calls << QStringLiteral("confirmButton %1").arg(int(enabled));
}

void RecoveryObserver::showStep(ResetRecoveryKeyFlowStep step) {
    calls << QStringLiteral("show %1").arg(static_cast<int>(step));
}
// An exception_ptr can only be examined by rethrowing it, and it must not be null here. A
// CommonError of another kind, or another exception type, is recorded as "other".
void RecoveryObserver::unlockDidFail(const std::exception_ptr& error) {
    QString kind = QStringLiteral("other");
    try {
        std::rethrow_exception(error);
    } catch (const CommonError& common) {
        if (common.kind() == CommonError::Case::decryptKeyFailed) {
            kind = QStringLiteral("decryptKeyFailed");
        }
    } catch (...) {
    }
    calls << "unlockFailed " + kind;
}

// Both records are made from the same password, recovery key and salt, so a case can seed either
// one and unlock it with the same secrets.
ResetFixture::ResetFixture()
    : m_settings(std::make_shared<PersistentStorage>(SettingsFile(m_folder.path(), m_log.logger()),
                                                     m_log.logger())),
      m_cheap(std::make_shared<const CryptoToolbox>(IdentityCryptoCore::library(),
                                                    unlocktest::kCheapCost)),
      m_identity(
          unlocktest::StoredIdentity::make(kPassword, kRecoveryKey, unlocktest::saltBytes(9))),
      m_keychain(
          unlocktest::LegacyKeychain::make(kPassword, kRecoveryKey, unlocktest::saltBytes(9))),
      m_guid(QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()) {
    // Key ids and guids are unique at the service, which the cases running beside share.
    m_identity.keys["identity_key_id"] =
        QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    m_keychain.record["guid"] = m_guid;
}

void ResetFixture::SetUp() {
    ApiHarness::SetUp();
    const apitest::Answer current =
        apitest::emulatorCall("GET", "/v2/users/current", std::nullopt, m_account.token);
    // A fatal failure in SetUp makes the test framework skip the test body, so no case runs
    // without a user.
    ASSERT_EQ(current.status, 200) << current.body.dump();
    m_user = current.body;
    // The legacy record is under the user's own salt.
    m_user["salt"] = unlocktest::base64(unlocktest::saltBytes(9), CXBase64Variant::standard);
    // Stored after the salt was replaced, so the settings hold the salt that the legacy record was
    // made with.
    m_settings->set(defaultsKeys::currentUserData, QByteArray::fromStdString(m_user.dump()));
    // Taken last, so the request made above is not among those that requests() looks up.
    m_since = apitest::lastLoggedId();
}

// Lets queued derivations and the answers they post finish while the view models and observers
// still exist.
void ResetFixture::TearDown() {
    settle();
}

// One JSON document goes to both places, so the service and the settings start out equal. It holds
// a single key entry under the user's uuid.
void ResetFixture::seedIdentity() {
    const nlohmann::json identity{{"identity_id", m_user["uuid"]},
                                  {"keys", nlohmann::json::array({m_identity.keys})}};
    const apitest::Answer seeded = apitest::emulatorCall(
        "POST", "/_emulator/identities",
        nlohmann::json{{"user_id", m_account.userId}, {"identity", identity}});
    // A failed assertion returns here, before the settings are written, so a local copy is not
    // left without its counterpart at the service.
    ASSERT_EQ(seeded.status, 201) << seeded.body.dump();
    m_settings->set(defaultsKeys::currentUserIdentityData,
                    QByteArray::fromStdString(identity.dump()));
}

// Writes no identity to either place, which leaves the account with its legacy keychain alone.
void ResetFixture::seedKeychainOnly() {
    const apitest::Answer seeded = apitest::emulatorCall(
        "POST", "/_emulator/identities/keychains",
        nlohmann::json{{"user_id", m_account.userId}, {"keychain", m_keychain.record}});
    ASSERT_EQ(seeded.status, 201) << seeded.body.dump();
    m_settings->set(defaultsKeys::currentUserKeychainData,
                    QByteArray::fromStdString(m_keychain.record.dump()));
}

// A given api reaches only the master-password reset; the recovery-key reset and the decryption
// service keep m_service, so a substitute affects one flow. Unlocking uses the cheap toolbox,
// while resetCost applies to what the resets derive.
void ResetFixture::makeViewModels(CXArgon2Cost resetCost, std::shared_ptr<APIServiceProtocol> api) {
    if (!api) {
        api = m_service;
    }
    // The callbacks capture copies of these pointers and not the fixture itself.
    auto events = m_events;
    auto track = [events](const TrackableEvent& event) { events->push_back(event); };
    auto ready = m_readyNotifications;
    auto connected = m_connected;
    m_decryption = PrivateKeyDecryptionService::create(
        {m_service, m_settings, m_cheap, m_derivations, track, nullptr, &m_log.logger()});
    m_recoveryDecryption = SecretKeyDecryptionService::create(
        {m_settings, m_cheap, m_derivations, nullptr, track, &m_log.logger()});
    m_unlock = std::make_shared<DecryptAndStoreUnlock>(m_decryption,
                                                       KeychainService::create(m_log.logger()));
    const auto resetToolbox =
        std::make_shared<const CryptoToolbox>(IdentityCryptoCore::library(), resetCost);
    m_master = std::make_unique<ResetMasterPasswordViewModel>(ResetMasterPasswordCollaborators{
        api, m_settings, m_recoveryDecryption,
        std::make_shared<IdentityServiceHandler>(*resetToolbox), resetToolbox, m_derivations,
        [connected] { return *connected; }, [ready] { ++*ready; }, track, &m_log.logger()});
    m_recovery = std::make_unique<ResetRecoveryKeyViewModel>(ResetRecoveryKeyCollaborators{
        m_service, m_settings, m_unlock, resetToolbox,
        std::make_shared<const IdentityServiceHandler>(*resetToolbox), m_derivations,
        [ready] { ++*ready; }, track, &m_log.logger()});
    // On a repeated call the assignments above have already destroyed the old view models, so none
    // is left holding an observer that is replaced here.
    m_masterObserver = std::make_unique<MasterObserver>();
    m_recoveryObserver = std::make_unique<RecoveryObserver>();
    m_master->delegates().add(m_masterObserver.get());
    m_recovery->delegates().add(m_recoveryObserver.get());
}

// The condition can turn true before calls queued behind it have run, so the main queue is drained
// as well. A failed assertion ends only this method; the caller goes on with its next line.
void ResetFixture::await(const std::function<bool()>& done) {
    ASSERT_TRUE(dispatch::testing::runMainUntil(done));
    dispatch::testing::drainMainQueue();
}

// The order matters: derivations post their results to the main queue, so draining it first would
// miss them.
void ResetFixture::settle() {
    m_derivations->settle();
    dispatch::testing::drainMainQueue();
}

// Unlocks with the recovery key and enters the same password twice, leaving the flow ready for
// confirm(). The step is checked after the unlock, so a wrong recovery key fails there and not
// later.
void ResetFixture::reachConfirmation(const std::string& recoveryKey, const std::string& password) {
    m_master->recoveryKeyChanged(secret(recoveryKey));
    m_master->unlockWithRecoveryKey(secret(recoveryKey));
    await([&] { return !m_master->isUnlocking(); });
    ASSERT_EQ(m_master->resetPasswordFlowStep(), ResetPasswordFlowStep::createNewPasswordScreen);
    m_master->newPasswordChanged(secret(password));
    m_master->proceedToConfirmation();
    m_master->confirmationChanged(secret(password));
    ASSERT_EQ(m_master->resetPasswordFlowStep(), ResetPasswordFlowStep::confirmNewPasswordScreen);
}

// Earlier calls are cleared, so the list then holds only what finishing caused. If no save starts,
// isSaving is already false and the wait ends at once.
void ResetFixture::confirm() {
    m_masterObserver->calls.clear();
    m_master->finishResetMasterPassword();
    await([&] { return !m_master->isSaving(); });
}

// Waits for the step whose enum value is 1, as RecoveryObserver writes it. The list is not
// cleared, so an entry from an earlier run with the same observer would end the wait immediately.
void ResetFixture::reachRecoveryPresentation(const std::string& password) {
    m_recovery->setUpSteps();
    m_recovery->showNextStep();
    m_recovery->unlock(secret(password));
    await([&] { return m_recoveryObserver->calls.contains("show 1"); });
}

// The status is not checked: for an account without an identity this is whatever body the service
// answers with.
nlohmann::json ResetFixture::storedAtService() const {
    return apitest::emulatorCall("GET",
                                 QStringLiteral("/_emulator/identities/%1").arg(m_account.userId))
        .body;
}

// Nothing stored gives a JSON null, while unreadable data gives a discarded value, since
// exceptions are turned off in the parse call.
nlohmann::json ResetFixture::storedIdentity() const {
    const auto data = m_settings->get(defaultsKeys::currentUserIdentityData);
    return data ? nlohmann::json::parse(data->toStdString(), nullptr, false) : nlohmann::json();
}

nlohmann::json ResetFixture::storedKeychain() const {
    const auto data = m_settings->get(defaultsKeys::currentUserKeychainData);
    return data ? nlohmann::json::parse(data->toStdString(), nullptr, false) : nlohmann::json();
}

// The log holds the user id as text, so an id of 42 is compared as "42". The result is an array,
// empty when nothing matched, so a case can check its size.
nlohmann::json ResetFixture::requests(const std::string& method, const std::string& path) const {
    nlohmann::json found = nlohmann::json::array();
    for (const auto& entry : apitest::loggedRequests(QString::fromStdString(path), m_since)) {
        // The log is the emulator's, shared by the cases running beside this one.
        if (entry.value("method", std::string()) == method &&
            entry["user_id"] == std::to_string(m_account.userId)) {
            found.push_back(entry);
        }
    }
    return found;
}

// Gives the unlocked key, or nothing when the unlock fails. Both handlers set the flag, so the
// wait ends either way.
std::optional<std::string> ResetFixture::unlockWith(const std::string& password) {
    std::optional<std::string> key;
    bool answered = false;
    // Declared after the locals that the handlers capture by reference, so it is destroyed first
    // and ends the subscription before they go.
    rx::DisposeBag bag;
    bag.insert(m_unlock->unlock(secret(password), ActionSelectedFrom::test)
                   .observeOn(rx::MainScheduler())
                   .subscribe(
                       [&](const CXSecretBytes& unlocked) {
                           key = plain(unlocked);
                           answered = true;
                       },
                       [&](rx::Error) { answered = true; }));
    await([&] { return answered; });
    return key;
}

}  // namespace resettest
