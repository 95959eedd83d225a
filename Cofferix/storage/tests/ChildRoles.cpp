#include "ChildRoles.h"

#include <QCoreApplication>
#include <cstring>
#include <memory>

#include "VexoLogger/Logger.h"
#include "storage/keychain/KeychainError.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/keychain/SecretServiceKeychain.h"

namespace storagetest {
namespace {

// save-token <token>: saves the token through the store.
int saveToken(const QString& token) {
    cofferix::KeychainStringStore store(std::make_shared<cofferix::SecretServiceKeychain>(),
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

}  // namespace

QStringList childArguments(const QString& role, const QStringList& arguments) {
    return QStringList{QCoreApplication::applicationFilePath(), QStringLiteral("--child"), role} +
           arguments;
}

int runChildRole(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[2], "save-token") == 0) {
        return saveToken(QString::fromUtf8(argv[3]));
    }
    return badRole;
}

}  // namespace storagetest
