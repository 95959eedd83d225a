/*
 * Runs the parts of a test that need a process of their own. childArguments builds the command
 * line that a parent test starts, and runChildRole reads it back by position, so the two must
 * agree on the order of arguments. The outcome reaches the parent through the exit code or the
 * printed lines.
 */
#include "ChildRoles.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <memory>

#include "StorageFixtures.h"
#include "VexoLogger/Logger.h"
#include "storage/keychain/KeychainError.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/keychain/SecretServiceKeychain.h"
#include "storage/settings/PersistentStorage.h"

namespace storagetest {
namespace {

// save-token <token>: saves the token through the store.
int saveToken(const QString& token) {
    // The settings come from the default folder, so the parent steers them through the child's
    // environment.
    cofferix::KeychainStringStore store(std::make_shared<cofferix::SecretServiceKeychain>(),
                                        makeSettings(cofferix::SettingsFile::defaultFolder()),
                                        vexo::appLogger());
    try {
        store.saveString(cofferix::KeychainValueKey::token, token);
        return saved;
    } catch (const cofferix::KeychainError& error) {
        switch (error.kind()) {
            case cofferix::KeychainError::Kind::serviceUnavailable:
                return serviceUnavailable;
            case cofferix::KeychainError::Kind::locked:
                return locked;
            case cofferix::KeychainError::Kind::other:
                break;
        }
        return otherError;
    }
}

// write-settings <folder>: writes three settings in a loop until it is killed, each iteration's
// number into all three; prints "wrote <n>" after every hundredth iteration.
int writeSettings(const QString& folder) {
    const auto settings = makeSettings(folder);
    // Each set replaces the file by itself, so a kill can fall between them: the file may then
    // hold 101 for the first setting and 100 for the other two, but never numbers further apart.
    for (std::int64_t iteration = 1;; ++iteration) {
        settings->set(cofferix::defaultsKeys::instalationId, QString::number(iteration));
        settings->set(cofferix::defaultsKeys::iconSize, static_cast<double>(iteration));
        settings->set(cofferix::defaultsKeys::removedAccessLockersId,
                      QStringList{QString::number(iteration)});
        if (iteration % 100 == 0) {
            std::printf("wrote %lld\n", static_cast<long long>(iteration));
            // Output into a pipe is buffered; without the flush the parent would not see the line
            // in time.
            std::fflush(stdout);
        }
    }
}

}  // namespace

QStringList childArguments(const QString& role, const QStringList& arguments) {
    return QStringList{QCoreApplication::applicationFilePath(), QStringLiteral("--child"), role} +
           arguments;
}

int runChildRole(int argc, char** argv) {
    // The role stands at index 2, after the program and "--child", and its argument at index 3,
    // hence at least four entries.
    if (argc >= 4 && std::strcmp(argv[2], "save-token") == 0) {
        return saveToken(QString::fromUtf8(argv[3]));
    }
    if (argc >= 4 && std::strcmp(argv[2], "write-settings") == 0) {
        return writeSettings(QString::fromUtf8(argv[3]));
    }
    return badRole;
}

}  // namespace storagetest
