/*
 * Stores, finds and removes Secret Service items through libsecret's blocking calls, matching them
 * by service and account. A GError left by a call goes to check, which throws it as a
 * KeychainError of the kind chosen by kindOf, so callers see no GLib types. Objects that libsecret
 * hands over are held in unique_ptr with the fitting release function, so they are freed when
 * check throws as well. Text is stored as UTF-8 and bytes as given, and both are read by the same
 * load.
 */
#include "storage/keychain/SecretServiceKeychain.h"

#include <libsecret/secret.h>

#include <memory>

#include "storage/keychain/KeychainError.h"

namespace cofferix {
namespace {

// Without a schema name in the lookup, items stored by any program with these two attributes
// (secret-tool included) are found and replaced.
const SecretSchema& itemSchema() {
    static const SecretSchema schema = {
        "com.cofferix.Cofferix.Item",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
    };
    return schema;
}

const char* collectionAlias(KeychainCollection collection) {
    return collection == KeychainCollection::session ? SECRET_COLLECTION_SESSION
                                                     : SECRET_COLLECTION_DEFAULT;
}

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct ValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using ValueHandle = std::unique_ptr<SecretValue, ValueUnref>;

// Sorts an error by domain first, since a code has a meaning only within its domain. A D-Bus error
// for an unknown service gives serviceUnavailable, while a D-Bus code that is not listed gives
// other.
KeychainError::Kind kindOf(const GError& error) {
    if (error.domain == SECRET_ERROR) {
        if (error.code == SECRET_ERROR_IS_LOCKED) {
            return KeychainError::Kind::locked;
        }
        // The default collection does not exist.
        if (error.code == SECRET_ERROR_NO_SUCH_OBJECT) {
            return KeychainError::Kind::serviceUnavailable;
        }
        return KeychainError::Kind::other;
    }
    // Must come before the general G_IO_ERROR test below, which would report a dismissed prompt as
    // serviceUnavailable.
    if (error.domain == G_IO_ERROR && error.code == G_IO_ERROR_CANCELLED) {
        return KeychainError::Kind::locked;  // the unlock prompt was dismissed
    }
    if (error.domain == G_DBUS_ERROR) {
        switch (error.code) {
            case G_DBUS_ERROR_SERVICE_UNKNOWN:
            case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
            case G_DBUS_ERROR_NO_SERVER:
            case G_DBUS_ERROR_DISCONNECTED:
            case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
            case G_DBUS_ERROR_SPAWN_FAILED:
            case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
            case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
            case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
            case G_DBUS_ERROR_UNKNOWN_METHOD:
                return KeychainError::Kind::serviceUnavailable;
            default:
                return KeychainError::Kind::other;
        }
    }
    // No session bus to connect to.
    if (error.domain == G_IO_ERROR) {
        return KeychainError::Kind::serviceUnavailable;
    }
    return KeychainError::Kind::other;
}

// Throws the error the call left, if any.
void check(GError* raw) {
    // Takes ownership, so the error is freed once its message has been copied, also while the
    // exception leaves.
    const std::unique_ptr<GError, ErrorFree> error(raw);
    if (error) {
        throw KeychainError(kindOf(*error), QString::fromUtf8(error->message));
    }
}

QByteArray utf8(const QString& text) {
    return text.toUtf8();
}

// The name shown for the item in keyring tools, for example "Cofferix token"; lookups do not use
// it.
QByteArray label(const QString& service, const QString& account) {
    return utf8(service + QStringLiteral(" ") + account);
}

// Takes over the value and frees it on return or throw. The byte arrays made in the argument list
// live until the call ends, which is long enough because the call is synchronous. The last nullptr
// ends the attribute list.
void store(const QString& service, const QString& account, ValueHandle value,
           KeychainCollection collection) {
    GError* error = nullptr;
    secret_password_store_binary_sync(&itemSchema(), collectionAlias(collection),
                                      label(service, account).constData(), value.get(), nullptr,
                                      &error, "service", utf8(service).constData(), "account",
                                      utf8(account).constData(), nullptr);
    check(error);
}

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct HashUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct ItemsFree {
    void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};

// The simple lookup reads an item that stays locked as no item; a search tells the two apart.
std::optional<QByteArray> load(const QString& service, const QString& account) {
    // GLib needs the pointer to be null before each call. It still is after a check that returned,
    // so one variable serves both calls.
    GError* error = nullptr;
    const std::unique_ptr<SecretService, ObjectUnref> secrets(
        secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error));
    check(error);
    const std::unique_ptr<GHashTable, HashUnref> attributes(
        secret_attributes_build(&itemSchema(), "service", utf8(service).constData(), "account",
                                utf8(account).constData(), nullptr));
    // ALL returns every match and not just one, UNLOCK tries to unlock locked items, which may
    // prompt, and LOAD_SECRETS fetches the values along with the items.
    const std::unique_ptr<GList, ItemsFree> items(secret_service_search_sync(
        secrets.get(), &itemSchema(), attributes.get(),
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK |
                                       SECRET_SEARCH_LOAD_SECRETS),
        nullptr, &error));
    check(error);
    // The first item whose secret is loaded wins; an item that stayed locked has none and is
    // passed over.
    for (GList* entry = items.get(); entry != nullptr; entry = entry->next) {
        const ValueHandle value(secret_item_get_secret(SECRET_ITEM(entry->data)));
        if (value) {
            gsize length = 0;
            const gchar* data = secret_value_get(value.get(), &length);
            // Copied here, since the value is released on return.
            return QByteArray(data, static_cast<int>(length));
        }
    }
    // Matches were found but none gave a secret. An empty GList is a null pointer, so no match at
    // all falls through to nullopt.
    if (items) {
        throw KeychainError(KeychainError::Kind::locked, {});
    }
    return std::nullopt;
}

}  // namespace

void SecretServiceKeychain::storeText(const QString& service, const QString& account,
                                      const QString& text, KeychainCollection collection) const {
    const QByteArray bytes = utf8(text);
    // The length is passed, so a zero byte inside the text does not cut it short.
    store(service, account,
          ValueHandle(secret_value_new(bytes.constData(), bytes.size(), "text/plain")), collection);
}

void SecretServiceKeychain::storeBytes(const QString& service, const QString& account,
                                       const QByteArray& bytes,
                                       KeychainCollection collection) const {
    store(
        service, account,
        ValueHandle(secret_value_new(bytes.constData(), bytes.size(), "application/octet-stream")),
        collection);
}

std::optional<QString> SecretServiceKeychain::loadText(const QString& service,
                                                       const QString& account) const {
    const std::optional<QByteArray> bytes = load(service, account);
    if (!bytes) {
        return std::nullopt;
    }
    // An item with empty text comes back as an empty string, not as absent.
    return QString::fromUtf8(*bytes);
}

std::optional<QByteArray> SecretServiceKeychain::loadBytes(const QString& service,
                                                           const QString& account) const {
    return load(service, account);
}

bool SecretServiceKeychain::remove(const QString& service, const QString& account) const {
    GError* error = nullptr;
    const gboolean removed = secret_password_clear_sync(&itemSchema(), nullptr, &error, "service",
                                                        utf8(service).constData(), "account",
                                                        utf8(account).constData(), nullptr);
    // FALSE alone could mean a failure or no match; after this check it means no match.
    check(error);
    return removed != FALSE;
}

}  // namespace cofferix
