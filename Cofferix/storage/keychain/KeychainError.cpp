/*
 * Builds the text of a keychain error from its kind and, if there is one, the reason given with
 * it.
 */
#include "storage/keychain/KeychainError.h"

namespace cofferix {
namespace {

QString heading(KeychainError::Kind kind) {
    switch (kind) {
        case KeychainError::Kind::serviceUnavailable:
            return QStringLiteral("The Secret Service is not available");
        case KeychainError::Kind::locked:
            return QStringLiteral("The keyring is locked");
        case KeychainError::Kind::other:
            break;
    }
    return QStringLiteral("The keyring call failed");
}

}  // namespace

// Members are set in declaration order, so m_description is ready when m_what copies it. With an
// empty reason the heading stands alone, without ": ".
KeychainError::KeychainError(Kind kind, const QString& reason)
    : m_kind(kind),
      m_description(reason.isEmpty() ? heading(kind)
                                     : heading(kind) + QStringLiteral(": ") + reason),
      m_what(m_description.toStdString()) {}

}  // namespace cofferix
