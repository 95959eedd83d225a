#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace cofferix {

// Where a new item goes: the default collection, kept on disk, or the session collection, kept
// in memory until the desktop session ends.
enum class KeychainCollection { persistent, session };

// Items of the freedesktop Secret Service, found by the attributes "service" and "account"
// whatever schema name stored them. Every call is synchronous (one or more D-Bus round trips; an
// unlock may wait for the user's prompt) and may be made on any thread; keep them off the main
// thread. Every call throws KeychainError when the Secret Service cannot be asked; nothing is ever
// kept anywhere else.
class SecretServiceKeychain {
public:
    // Replaces the item with the same service and account in that collection, or adds one.
    void storeText(const QString& service, const QString& account, const QString& text,
                   KeychainCollection collection = KeychainCollection::persistent) const;
    // The bytes as they are, never turned into text.
    void storeBytes(const QString& service, const QString& account, const QByteArray& bytes,
                    KeychainCollection collection = KeychainCollection::persistent) const;

    // Absent when there is no such item.
    std::optional<QString> loadText(const QString& service, const QString& account) const;
    std::optional<QByteArray> loadBytes(const QString& service, const QString& account) const;

    // Removes every item with the service and account; false when there was none.
    bool remove(const QString& service, const QString& account) const;
};

}  // namespace cofferix
