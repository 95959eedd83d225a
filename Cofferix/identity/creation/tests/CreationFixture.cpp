/*
 * Builds a view model for the tests and drives it to the state a test needs. The rig owns what the
 * view model works with: a settings file in a temporary folder, a log, a counted derivation queue
 * and a few shared flags. A user is stored first, then makeViewModel() joins the parts and
 * attaches the observer, which records broadcasts as text. Derivations run elsewhere and post
 * their results to the main queue, so the waiting helpers run or drain that queue before a test
 * looks at the outcome.
 */
#include "CreationFixture.h"

#include <nlohmann/json.hpp>

#include "api/testing/EmulatorAccount.h"
#include "dispatch/testing/MainLoop.h"
#include "identity/crypto/CryptoToolbox.h"
#include "identity/records/IdentityServiceHandler.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/SettingsFile.h"

namespace creationtest {

using namespace cofferix;

void RecordingObserver::identityCreationStepChanged(IdentityCreationFlowStep step) {
    // The step is written as its number, so reordering the enumerators changes the lines the tests
    // expect.
    calls << QStringLiteral("step %1").arg(static_cast<int>(step));
}
void RecordingObserver::navigationButtonsChanged(bool back, bool forward) {
    calls << QStringLiteral("navigation %1 %2").arg(int(back)).arg(int(forward));
}
void RecordingObserver::passwordContinueEnabledChanged(bool enabled) {
    calls << QStringLiteral("passwordContinue %1").arg(int(enabled));
}
void RecordingObserver::confirmationContinueEnabledChanged(bool enabled) {
    calls << QStringLiteral("confirmationContinue %1").arg(int(enabled));
}
void RecordingObserver::identityCreated(const CXSecretBytes& key) {
    calls << QStringLiteral("created %1").arg(key.size());
    // Copied, because the key handed over is not valid after the call.
    secretKey.assign(key.bytes().begin(), key.bytes().end());
}

CXSecretBytes text(const QString& value) {
    // A named local, so that the bytes behind the span exist while the constructor reads them.
    const QByteArray utf8 = value.toUtf8();
    return CXSecretBytes(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(utf8.constData()), std::size_t(utf8.size())));
}

// The log and the folder are declared before m_settings in the class and are thus ready when it is
// built from them.
CreationRig::CreationRig()
    : m_settings(std::make_shared<PersistentStorage>(
          SettingsFile(m_folder.path(), m_ownLog.logger()), m_ownLog.logger())) {}

void CreationRig::settle() {
    // The order matters: an ending derivation posts its result to the main queue, so draining
    // first would leave that post behind.
    m_derivations->settle();
    dispatch::testing::drainMainQueue();
}

void CreationRig::storeUser(const std::optional<std::string>& uuid, const std::string& salt,
                            std::int64_t userId) {
    nlohmann::json user{{"id", userId},
                        {"email", "someone@example.com"},
                        {"salt", salt},
                        {"created_at", "2024-01-02T03:04:05+0000"},
                        {"updated_at", "2024-01-02T03:04:05+0000"},
                        {"verified", true}};
    // Without a uuid the key is absent altogether, not null. The salt is written whatever its
    // value.
    if (uuid) {
        user["uuid"] = *uuid;
    }
    m_settings->set(defaultsKeys::currentUserData, QByteArray::fromStdString(user.dump()));
}

nlohmann::json CreationRig::storeEmulatorUser(const QString& token) {
    const apitest::Answer current =
        apitest::emulatorCall("GET", "/v2/users/current", std::nullopt, token);
    // An ASSERT cannot be used in a function that returns a value. The null returned below lets
    // the caller stop, as the fixtures do in SetUp.
    EXPECT_EQ(current.status, 200) << current.body.dump();
    if (current.status != 200) {
        return nullptr;
    }
    m_settings->set(defaultsKeys::currentUserData, QByteArray::fromStdString(current.body.dump()));
    return current.body;
}

void CreationRig::makeViewModel(std::shared_ptr<APIServiceProtocol> api, CXArgon2Cost cost) {
    // The callbacks capture shared pointers, not the rig, so the flags live as long as the view
    // model's callbacks do. A test may change *m_connected later and the view model sees the new
    // value.
    auto connected = m_connected;
    auto marketing = m_marketing;
    auto ready = m_readyNotifications;
    m_viewModel = std::make_unique<CreateIdentityViewModel>(
        CreateIdentityCollaborators{std::move(api),
                                    m_settings,
                                    std::make_shared<IdentityServiceHandler>(
                                        CryptoToolbox(IdentityCryptoCore::library(), cost)),
                                    m_derivations,
                                    [connected] { return *connected; },
                                    [ready] { ++*ready; },
                                    [marketing](const QString& name) { marketing->append(name); },
                                    {},
                                    &m_ownLog.logger()});
    m_observer = std::make_unique<RecordingObserver>();
    // Attached after construction, so the recorded lines start with the first action of the test.
    m_viewModel->delegates().add(m_observer.get());
}

// Follows the order a user would: each continue comes after the text it depends on. A password
// under six characters would not meet the first step's condition.
void CreationRig::reachRecoveryStep(const QString& password) {
    m_viewModel->updatePassword(text(password));
    m_viewModel->continueFromPassword();
    m_viewModel->updateConfirmation(text(password));
    m_viewModel->continueFromConfirmation();
    m_viewModel->generateKeys();
    awaitGeneration();
}

void CreationRig::awaitGeneration() {
    // Returns at once when nothing is being generated. A timeout ends this helper only; the
    // calling test goes on with the failure recorded.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return !m_viewModel->isGeneratingKeys(); }));
    // Runs what was posted behind the result, such as broadcasts, before the test reads the
    // observer.
    dispatch::testing::drainMainQueue();
}

QString CreationRig::shownRecoveryKey() const {
    const IdentityWrapper* wrapper = m_viewModel->identityWrapper();
    // No identity, because none was made yet or it was dropped, gives an empty string. Otherwise
    // this is the plain key of 25 characters, without the gaps shown on screen.
    if (!wrapper) {
        return {};
    }
    const auto key = wrapper->generatedKeys.recoveryKey.plainRecoveryKey.text();
    return QString::fromUtf8(key.data(), int(key.size()));
}

}  // namespace creationtest

namespace creationtest {

void CreationRig::save() {
    // Without this, "saveFinished" left by an earlier save would satisfy the wait below
    // immediately. Afterwards the list holds the lines of this save alone.
    m_observer->calls.clear();
    m_viewModel->createUserIdentity();
    // "saveFinished" also follows a save that failed, so callers look for "created 64" or
    // "saveFailed" to tell the two apart.
    ASSERT_TRUE(dispatch::testing::runMainUntil(
        [&] { return m_observer->calls.contains("saveFinished") && !m_viewModel->isSaving(); }));
    dispatch::testing::drainMainQueue();
}

}  // namespace creationtest
