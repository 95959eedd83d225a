/*
 * Runs a wrong and then a right unlock through the view model, decryption, keychain and validator,
 * and searches three texts for either password: the application log file, the captured client log
 * and the emulator's request log. Outcomes receives the view model's results, counts them for the
 * waiting test and passes an unlocked key on to the validator. The logs are read only after both
 * unlocks have finished and the log writer has been drained.
 */
#include <QFile>
#include <fstream>
#include <sstream>

#include "DecryptionFixture.h"
#include "VexoLogger/Logger.h"
#include "VexoLogger/VexoLogWriter.h"
#include "dispatch/testing/MainLoop.h"
#include "foundation/DependencySet.h"
#include "identity/keychain/KeychainService.h"
#include "identity/unlock/DecryptAndStoreUnlock.h"
#include "identity/unlock/MasterPasswordViewModel.h"
#include "identity/unlock/PrivateKeyValidatorService.h"

namespace unlocktest {
namespace {

// The final check is a plain substring search, so this text must not turn up in a log for some
// other reason.
constexpr const char* kWrongPassword = "Wr0ng-Passw0rd-Xyzzy";

// Stands where the main view model and the screen stand.
class Outcomes final : public QObject, public cofferix::MasterPasswordViewModelDelegate {
public:
    explicit Outcomes(cofferix::PrivateKeyValidatorService& validator) : m_validator(validator) {}
    // Passes the key on as well as counting it, so the validator's own log lines fall within the
    // check.
    void didUnlock(const CXSecretBytes& key, const CXSecretBytes&) override {
        ++unlocked;
        m_validator.handleKeyUnlock(key);
    }
    void showUnlockError(const uikit::WrongPasswordAlertContent&) override { ++failed; }
    int unlocked = 0;
    int failed = 0;

private:
    cofferix::PrivateKeyValidatorService& m_validator;
};

// Gives an empty text if the file can't be opened. The test notices this because it also looks for
// lines that must be present.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The application's own log and the emulator's request log after a wrong and a right unlock
// through the view model, the stand-in chain and the validator, all logging where the program
// logs.
class UnlockLogCheck : public DecryptionFixture {};

TEST_F(UnlockLogCheck, NeitherPasswordIsLoggedOrSent) {
    const auto identity = StoredIdentity::make(kPassword, kRecoveryKey, saltBytes(6));
    storeUser(identity.salt, identity.identity());
    // Marks the position in the emulator's log, so that only requests made after this point are
    // searched.
    const auto since = apitest::lastLoggedId();
    vexo::Logger& appLog = vexo::appLogger();
    // Replaces the fixture's decryption service with one that writes to the application log, whose
    // file is searched below.
    m_decryption = cofferix::PrivateKeyDecryptionService::create(
        {m_service,
         m_settings,
         std::make_shared<const cofferix::CryptoToolbox>(cofferix::IdentityCryptoCore::library(),
                                                         kCheapCost),
         m_derivations,
         {},
         nullptr,
         &appLog});
    const auto keychain = cofferix::KeychainService::create(appLog);
    cofferix::DependencySet set;
    const auto validator =
        cofferix::PrivateKeyValidatorService::create({keychain, m_settings, &set, &appLog});
    cofferix::MasterPasswordViewModel viewModel(
        std::make_shared<cofferix::DecryptAndStoreUnlock>(m_decryption, keychain));
    Outcomes outcomes(*validator);
    viewModel.delegates().add(&outcomes);

    viewModel.unlock(CXSecretBytes::fromText(kWrongPassword));
    // Waits for the first outcome before the second attempt starts, so the two unlocks can't
    // overlap and each counter belongs to one password.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return outcomes.failed == 1; }));
    viewModel.unlock(CXSecretBytes::fromText(kPassword));
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return outcomes.unlocked == 1; }));
    dispatch::testing::drainMainQueue();
    ASSERT_TRUE(keychain->secretKey());

    // Log lines may still be queued for writing. Without this the file could be read too early,
    // and a leaked password could be missed.
    vexo::drainLogs();
    const auto logFile = vexo::Logger::logFileURL();
    ASSERT_TRUE(logFile);
    const std::string log = fileText(*logFile);
    // A search for a missing password also succeeds on an empty text. Finding these known lines
    // first shows that the file really covers both unlocks.
    EXPECT_NE(log.find("Failed to unlock from mainApp"), std::string::npos) << "the log is read";
    EXPECT_NE(log.find("Successfully unlocked master pass from: mainApp"), std::string::npos);
    std::string captured;
    for (const auto& line : m_log.lines()) {
        captured += line + "\n";
    }
    const std::string requests = apitest::loggedRequests("/", since).dump();
    EXPECT_NE(requests.find("/v2/users/current"), std::string::npos) << "the request log is read";
    for (const std::string& password : {std::string(kWrongPassword), std::string(kPassword)}) {
        EXPECT_EQ(log.find(password), std::string::npos) << "in the application log";
        EXPECT_EQ(captured.find(password), std::string::npos) << "in the client's log";
        EXPECT_EQ(requests.find(password), std::string::npos) << "in the request log";
    }
}

}  // namespace
}  // namespace unlocktest
