// The decryption path of one master-password unlock, as the unlock chain runs it: the
// current-user check against a fresh local emulator, the core's identity check with its Argon2id
// derivation at the real cost on the derivation queue, and the key store's save on a private
// keyring. Against one bare derivation at the same cost, measured in the same run (best of the
// rounds: the machine is shared); aim: within 1.1 times its time. Also the unlock's peak resident
// memory above the idle program; aim: within 300 MiB.
//
// Usage: identity_unlock_bench [rounds (default 5)]
#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "BenchSupport.h"
#include "StoredIdentity.h"
#include "api/APIErrorHandler.h"
#include "api/APIRequestExecutor.h"
#include "api/APIService.h"
#include "api/ApiBaseURLs.h"
#include "api/NetworkSession.h"
#include "api/UserAPIStateListenerService.h"
#include "api/testing/EmulatorAccount.h"
#include "api/testing/RecordingDoubles.h"
#include "dispatch/testing/MainLoop.h"
#include "identity/keychain/KeychainService.h"
#include "identity/unlock/DecryptAndStoreUnlock.h"
#include "identity/unlock/KeyDerivationQueue.h"
#include "identity/unlock/PrivateKeyDecryptionService.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/settings/SettingsFile.h"

namespace {

// The sealing, the unlock and the bare derivation all take this one text, so the unlock can open
// what was sealed and both timed sides hash the same input.
constexpr const char* kPassword = "a master password of some length";

// The bench runs on a private D-Bus session with its own keyring; it starts itself there.
void enterKeyringSession(int argc, char** argv) {
    // The variable marks the second start: the process started again inside the session inherits
    // it and returns here. Setting it by hand makes the bench run in the session it was called
    // from.
    if (std::getenv("COFFERIX_BENCH_KEYRING")) {
        return;
    }
    // Must come before execv, which hands on the environment as it stands; without it each new
    // start would start yet another.
    setenv("COFFERIX_BENCH_KEYRING", "1", 1);
    std::filesystem::create_directories(CX_BENCH_SCRATCH);
    // The script gets its scratch folder and then the whole command line, argv[0] included, so
    // that it can start the program again: "bench 3" becomes "sh KEYRING_SESSION .../keyring bench
    // 3". The casts only meet execv's signature, which does not modify the strings.
    std::vector<char*> args{const_cast<char*>("sh"), const_cast<char*>(KEYRING_SESSION),
                            const_cast<char*>(CX_BENCH_SCRATCH "/keyring")};
    for (int i = 0; i < argc; ++i) {
        args.push_back(argv[i]);
    }
    args.push_back(nullptr);
    // Returns only on failure, so the lines below need no condition.
    execv("/bin/sh", args.data());
    std::perror("identity_unlock_bench: keyring-session");
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    // Comes first because execv replaces the process: a Qt application or an emulator made earlier
    // would be lost with it.
    enterKeyringSession(argc, argv);
    // No argument gives 5 rounds. "0" or text that is no number is raised to 1, so the minima
    // below always hold a measured time.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QCoreApplication application(argc, argv);
    const cxbench::ScopedEmulator emulator(CX_SERVICES_DIR,
                                           std::filesystem::path(CX_BENCH_SCRATCH) / "emulator");
    setenv("COFFERIX_EMULATOR_INFO", emulator.infoFile().c_str(), 1);
    apitest::useEmulator();
    const apitest::Account account = apitest::createAccount();
    auto& tokens = cofferix::KeychainStringStore::shared();
    // The request executor below is given this same store, so the account's token is in place
    // before the first request.
    tokens.saveString(cofferix::KeychainValueKey::token, account.token);

    apitest::LogCapture log;
    auto listener = std::make_shared<cofferix::UserAPIStateListenerService>();
    auto handler = std::make_shared<cofferix::APIErrorHandler>(
        listener, log.logger(), std::make_shared<apitest::RecordingCrashReporter>());
    auto api = cofferix::APIService::create(
        std::make_shared<cofferix::APIRequestExecutor>(
            std::make_shared<cofferix::NetworkSession>(cofferix::caBundlePath()), tokens,
            QStringLiteral("VexoApp Linux (regular/1.0) Linux/6.1.0"), cofferix::apiBaseURL()),
        handler);

    // The identity, made at the real cost as the creation makes it.
    const auto identity = [] {
        // The bare derivation below repeats this salt, password and cost, which makes the two
        // times comparable.
        const auto salt = unlocktest::saltBytes(7);
        auto made = unlocktest::StoredIdentity::make(kPassword, "RECOVERY", salt);
        const auto key = CXIdentityCrypto::derivePasswordKey(CXSecretBytes::fromText(kPassword),
                                                             salt, CXArgon2Cost::moderate());
        // Seals the secret key again under the key derived at the moderate cost; this replaces the
        // sealed key that make() put into the identity.
        const auto sealed =
            CXIdentityCrypto::encryptXChaCha20(key.value(), made.pair.secretKey.bytes()).value();
        const std::string text = unlocktest::base64(sealed, CXBase64Variant::standard);
        made.keys["encrypted_private_key"] = text;
        // The signature covers the base64 text, not the sealed bytes, so it has to be made after
        // the text and replaced together with it. Changing one of the two entries alone would
        // leave a signature that does not match.
        made.keys["private_signature"] =
            unlocktest::base64(CXIdentityCrypto::signText(made.pair.secretKey, text).value(),
                               CXBase64Variant::standard);
        return made;
    }();
    QTemporaryDir settingsFolder;
    auto settings = std::make_shared<cofferix::PersistentStorage>(
        cofferix::SettingsFile(settingsFolder.path(), log.logger()), log.logger());
    // The id is the emulator account's and the salt is the identity's, which ties the stored user
    // to both the session check and the derivation.
    const nlohmann::json user{{"id", account.userId},
                              {"email", "bench@example.com"},
                              {"salt", identity.salt},
                              {"created_at", "2024-01-02T03:04:05+0000"},
                              {"updated_at", "2024-01-02T03:04:05+0000"},
                              {"verified", true},
                              {"uuid", "00000000-0000-4000-8000-000000000001"}};
    settings->set(cofferix::defaultsKeys::currentUserData, QByteArray::fromStdString(user.dump()));
    settings->set(cofferix::defaultsKeys::currentUserIdentityData,
                  QByteArray::fromStdString(identity.identity().dump()));

    const auto keychain = cofferix::KeychainService::create(log.logger());
    // This service holds the same api object on which the check is later timed alone, and the
    // unlock holds the same keychain as the timed save, so the parts printed at the end belong to
    // the objects of the whole path.
    const auto decryption = cofferix::PrivateKeyDecryptionService::create(
        {api,
         settings,
         std::make_shared<const cofferix::CryptoToolbox>(),
         cofferix::KeyDerivationQueue::shared(),
         {},
         nullptr,
         &log.logger()});
    cofferix::DecryptAndStoreUnlock unlock(decryption, keychain);
    // Runs one unlock to its end by subscribing and then turning the main loop until the stream
    // completes or fails. An error sets done but leaves ok false, so it ends the wait at once and
    // takes the same exit as a timeout or a wrong key.
    const auto unlockOnce = [&] {
        bool done = false;
        bool ok = false;
        const auto subscription =
            unlock.unlock(CXSecretBytes::fromText(kPassword), cofferix::ActionSelectedFrom::test)
                .subscribe(
                    [&](const CXSecretBytes& key) {
                        // Compares with the key pair made above, so a round counts only if it
                        // yields the right key. Giving both end iterators makes a key of another
                        // length compare unequal instead of being read past its end.
                        const auto expected = identity.pair.secretKey.bytes();
                        ok = std::equal(key.bytes().begin(), key.bytes().end(), expected.begin(),
                                        expected.end());
                    },
                    [&](rx::Error) { done = true; }, [&] { done = true; });
        if (!dispatch::testing::runMainUntil([&] { return done; }, std::chrono::minutes(2)) ||
            !ok) {
            std::fprintf(stderr, "identity_unlock_bench: the unlock did not give the key\n");
            std::exit(1);
        }
    };

    // The memory first, before a bare derivation has raised the peak.
    cxbench::resetPeakRss();
    const long idle = cxbench::peakRssMiB();
    unlockOnce();
    const long peak = cxbench::peakRssMiB();

    // Interleaved, so that a change of the machine's load meets both alike.
    const auto salt = unlocktest::saltBytes(7);
    const auto bareOnce = [&] {
        const auto key = CXIdentityCrypto::derivePasswordKey(CXSecretBytes::fromText(kPassword),
                                                             salt, CXArgon2Cost::moderate());
        // A derivation that gave up early would pass for a very fast one and distort the ratio, so
        // the run stops.
        if (!key.ok()) {
            std::fprintf(stderr, "identity_unlock_bench: the derivation failed\n");
            std::exit(1);
        }
    };
    double bare = 1e9;
    double unlocked = 1e9;
    for (int round = 0; round < rounds; ++round) {
        // Each side keeps its own minimum, possibly from different rounds. With bare times of 700
        // and 690 ms and unlocks of 740 and 750 ms, the ratio is 740 / 690, about 1.072.
        bare = std::min(bare, cxbench::seconds(bareOnce));
        unlocked = std::min(unlocked, cxbench::seconds(unlockOnce));
    }
    // The parts around the derivation, each alone.
    const double check = cxbench::bestSeconds(rounds, [&] {
        bool done = false;
        // The answer's value is ignored: whichever it is, its arrival ends the timing.
        api->checkUserSession([&](bool) { done = true; });
        if (!dispatch::testing::runMainUntil([&] { return done; })) {
            std::fprintf(stderr, "identity_unlock_bench: the current-user check did not answer\n");
            std::exit(1);
        }
    });
    const double save =
        cxbench::bestSeconds(rounds, [&] { keychain->saveSecretKey(identity.pair.secretKey); });
    std::printf("master-password unlock, Argon2id at the stored keys' cost, best of %d\n", rounds);
    std::printf("bare derivation        %8.1f ms\n", bare * 1e3);
    std::printf("unlock decryption path %8.1f ms   ratio %.3f (aim <= 1.10), %.1f ms more\n",
                unlocked * 1e3, unlocked / bare, (unlocked - bare) * 1e3);
    // Both parts were timed in separate runs, so they need not add up to the extra time on the
    // line before.
    std::printf("  of which current-user check %.1f ms, key store save %.1f ms\n", check * 1e3,
                save * 1e3);
    std::printf("peak memory above idle %8ld MiB (aim <= 300; idle %ld MiB)\n", peak - idle, idle);
    return 0;
}
