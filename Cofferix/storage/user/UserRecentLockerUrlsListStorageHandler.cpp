/*
 * Turns a list of URLs into compact JSON text and back, and keeps that text as the signed-in
 * user's encrypted entry. Both directions look up the user's id first, derive the entry key from
 * the identity key, and then go through m_entries. encodeUrls and decodeUrls hold the same rule,
 * absolute URLs only, and report a breach by throwing EntryContentError, which the public methods
 * catch and log together with CommonError. Reading filters its result by what exists on disk and
 * leaves the stored entry as it is.
 */
#include "storage/user/UserRecentLockerUrlsListStorageHandler.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include "VexoLogger/Logger.h"
#include "common/CommonError.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/CurrentUser.h"

namespace cofferix {
namespace {

// One relative or invalid URL rejects the whole list; there is no partial result.
QByteArray encodeUrls(const QList<QUrl>& urls) {
    QJsonArray texts;
    for (const QUrl& url : urls) {
        if (!url.isValid() || url.isRelative()) {
            throw EntryContentError("a URL of the list is not an absolute URL");
        }
        // Percent-encoded, as a URL's absolute text is: every folder name reads back the same.
        texts.append(url.toString(QUrl::FullyEncoded));
    }
    return QJsonDocument(texts).toJson(QJsonDocument::Compact);
}

QList<QUrl> decodeUrls(const CXSecretBytes& plain) {
    QList<QUrl> urls;
    for (const QJsonValue& element : entryJsonArray(plain)) {
        // Earlier versions wrote the decoded form (spaces and letters as they are): read both.
        const QUrl url(element.toString(), QUrl::TolerantMode);
        // For an element that is not a string, toString() gives an empty text, so the type is
        // checked here as well. A text such as "docs/a" parses as a valid URL but is relative, and
        // is refused too.
        if (!element.isString() || !url.isValid() || url.isRelative()) {
            throw EntryContentError("an element of the stored list is not a URL text");
        }
        urls.append(url);
    }
    return urls;
}

// A file or a folder; a folder URL may end in a slash, and so may a file's when it was stored
// as a folder's.
bool existsOnDisk(const QUrl& url) {
    if (!url.isLocalFile()) {
        return false;
    }
    QString path = url.toLocalFile();
    // For example "/tmp/box//" becomes "/tmp/box", so a file stored with a folder's slash is still
    // found. The size check keeps the root "/" from shrinking to an empty path.
    while (path.size() > 1 && path.endsWith('/')) {
        path.chop(1);
    }
    return QFileInfo::exists(path);
}

}  // namespace

// The pointer is copied into m_storage before it is moved into m_entries. This relies on m_storage
// being declared first in the class, since members are initialized in declaration order.
UserRecentLockerUrlsListStorageHandler::UserRecentLockerUrlsListStorageHandler(
    std::shared_ptr<PersistentStorage> storage, vexo::Logger& logger)
    : m_storage(storage),
      m_entries(std::move(storage), defaultsKeys::recentLockers),
      m_logger(logger) {}

// The decimal id is the user's key in the map: user 7 has the entry "7".
std::optional<QString> UserRecentLockerUrlsListStorageHandler::signedInUserId() const {
    const auto user = currentUser(*m_storage);
    return user ? std::optional(QString::number(user->id)) : std::nullopt;
}

QList<QUrl> UserRecentLockerUrlsListStorageHandler::decrypt(const CXSecretBytes& key) const {
    const auto userId = signedInUserId();
    if (!userId) {
        return {};
    }
    try {
        const CXSecretBytes entryKey = m_entries.entryKey(key);
        const auto plain =
            m_entries.read(*userId, entryKey, UserEntryCipher::MapReading::perUserMap);
        // No entry and an entry that does not open look the same here, and neither is logged.
        if (!plain) {
            return {};
        }
        QList<QUrl> existing;
        for (const QUrl& url : decodeUrls(*plain)) {
            if (existsOnDisk(url)) {
                existing.append(url);
            }
        }
        return existing;
    } catch (const CommonError& error) {
        m_logger.error("Failed to decrypt user recents: " + error.errorDescription().toStdString());
    } catch (const EntryContentError& error) {
        m_logger.error(std::string("Failed to decrypt user recents: ") + error.what());
    }
    return {};
}

void UserRecentLockerUrlsListStorageHandler::encrypt(
    const CXSecretBytes& key, const QList<QUrl>& urls,
    const std::function<void()>& completion) const {
    // Calling an empty std::function would throw, hence the check. The capture by reference holds
    // because done is used only before encrypt returns.
    const auto done = [&completion] {
        if (completion) {
            completion();
        }
    };
    const auto userId = signedInUserId();
    if (!userId) {
        done();
        return;
    }
    try {
        // Encoding comes before the write, so a refused URL leaves the earlier entry untouched.
        // The array must stay alive through the write, which sees its bytes only through a span.
        const QByteArray json = encodeUrls(urls);
        const CXSecretBytes entryKey = m_entries.entryKey(key);
        // A cipher that gives nothing writes nothing, silently.
        (void)m_entries.write(*userId, entryKey, byteSpan(json));
    } catch (const CommonError& error) {
        m_logger.error("Failed to save user recents: " + error.errorDescription().toStdString());
    } catch (const EntryContentError& error) {
        m_logger.error(std::string("Failed to save user recents: ") + error.what());
    }
    // Outside the try block, so an exception from the completion is not logged as a failed save.
    done();
}

}  // namespace cofferix
