#pragma once

#include <QString>
#include <exception>
#include <string>

namespace cofferix {

// A failed call of the keychain. The description names the kind and the keychain's own reason,
// never a stored value. An immutable value, safe to copy and read on any thread.
class KeychainError : public std::exception {
public:
    enum class Kind {
        // No Secret Service answers on the session bus, or it has no default collection.
        serviceUnavailable,
        // The collection stays locked: it could not be unlocked, or its prompt was dismissed.
        locked,
        other,
    };

    KeychainError(Kind kind, const QString& reason);

    Kind kind() const { return m_kind; }
    const QString& localizedDescription() const { return m_description; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    QString m_description;
    std::string m_what;
};

}  // namespace cofferix
