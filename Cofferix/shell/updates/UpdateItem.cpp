/*
 * Turns the body of a feed answer into a checked UpdateItem, builds the text its signature covers,
 * and orders releases by age. parseUpdateFeed works from the outside in: length, JSON, presence
 * and type of the fields, then their form, and the first failure decides the error returned. The
 * patterns at the top are the shared rules: compareVersions applies the same version and build
 * patterns as the parser. The signature, the expiry against the clock and the URL's scheme are not
 * looked at here.
 */
#include "shell/updates/UpdateItem.h"

#include <QRegularExpression>
#include <QStringList>
#include <string>
#include <string_view>

#include "api/records/DecodingError.h"
#include "api/records/JsonReader.h"

namespace cofferix {

namespace {

// \A and \z match the whole text, where $ would also accept a line break at its end. With six
// digits at most, each number fits the toInt in compareVersions.
const QRegularExpression& versionPattern() {
    static const QRegularExpression pattern(QStringLiteral("\\A[0-9]{1,6}(\\.[0-9]{1,6}){0,3}\\z"));
    return pattern;
}

const QRegularExpression& buildPattern() {
    static const QRegularExpression pattern(QStringLiteral("\\A[0-9]{1,9}\\z"));
    return pattern;
}

const QRegularExpression& platformPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("\\A[a-z0-9_]{1,16}/[a-z0-9_]{1,16}\\z"));
    return pattern;
}

const QRegularExpression& utcTimePattern() {
    static const QRegularExpression pattern(
        QStringLiteral("\\A[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z\\z"));
    return pattern;
}

const QRegularExpression& sha256Pattern() {
    static const QRegularExpression pattern(QStringLiteral("\\A[0-9a-f]{64}\\z"));
    return pattern;
}

bool wellFormed(const ReleaseVersion& release) {
    return versionPattern().match(release.version).hasMatch() &&
           buildPattern().match(release.build).hasMatch();
}

}  // namespace

// The fields are joined by line breaks, which the patterns in parseUpdateFeed keep out of the
// texts, so no value can spill into the next line. The expiry goes in as the feed wrote it,
// because a reformatted time could differ from the signed bytes. All values are filled in by one
// arg call, which does not replace a "%1" inside a value.
QByteArray UpdateItem::signedText() const {
    return QStringLiteral("cofferix-update\n%1\n%2\n%3\n%4\n%5\n%6")
        .arg(version, build, QString::number(size), sha256, platform, expiresText)
        .toUtf8();
}

std::variant<UpdateItem, UpdateFeedError> parseUpdateFeed(const QByteArray& body) {
    if (body.size() > kMaxUpdateFeedBytes) {
        return UpdateFeedError::tooLarge;
    }
    // Not Qt's parser, which leaks on keys named twice; such a feed is refused.
    nlohmann::json object;
    try {
        object = api::parseJsonUniqueKeys(
            std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
    } catch (const api::DecodingError&) {
        return UpdateFeedError::notJSON;
    }
    if (!object.is_object()) {
        return UpdateFeedError::notJSON;
    }
    static const char* const texts[] = {"version",  "build",   "url",       "sha256",
                                        "platform", "expires", "signature", "releaseNotesURL"};
    // Absence and type are told apart field by field in this order, so a missing version is
    // reported before a build of the wrong type.
    for (const char* name : texts) {
        const auto found = object.find(name);
        if (found == object.end()) {
            return UpdateFeedError::missingField;
        }
        if (!found->is_string()) {
            return UpdateFeedError::badField;
        }
    }
    const auto size = object.find("size");
    if (size == object.end()) {
        return UpdateFeedError::missingField;
    }
    // at and get_ref throw on an absent or non-string field; the loop above has ruled both out for
    // the names used here.
    const auto text = [&](const char* name) {
        return QString::fromStdString(object.at(name).get_ref<const std::string&>());
    };
    UpdateItem item;
    item.version = text("version");
    item.build = text("build");
    item.sha256 = text("sha256");
    item.signature = text("signature");
    item.platform = text("platform");
    item.expiresText = text("expires");
    // Qt::ISODate reads more forms than the one allowed, so the pattern comes first. A text that
    // fails it leaves `expires` invalid, as does one that fits but names month 13, and the last
    // check refuses both.
    if (utcTimePattern().match(item.expiresText).hasMatch()) {
        item.expires = QDateTime::fromString(item.expiresText, Qt::ISODate);
    }
    item.url = QUrl(text("url"), QUrl::StrictMode);
    item.releaseNotesURL = QUrl(text("releaseNotesURL"), QUrl::StrictMode);
    // Doubles hold every whole number up to 2^53 exactly; nothing larger is a package size.
    const double number = size->is_number() ? size->get<double>() : -1;
    // The range is tested before the cast, which is undefined for a double that int64 cannot hold.
    // 10.5 becomes 10, differs and is refused; 1024.0 passes as 1024.
    if (!size->is_number() || number < 0 || number > 9007199254740992.0 ||
        number != static_cast<double>(static_cast<std::int64_t>(number))) {
        return UpdateFeedError::badField;
    }
    item.size = static_cast<std::int64_t>(number);
    // Only `url` has to be valid; an invalid releaseNotesURL does not refuse the record.
    if (!wellFormed({item.version, item.build}) || !sha256Pattern().match(item.sha256).hasMatch() ||
        !platformPattern().match(item.platform).hasMatch() || !item.expires.isValid() ||
        !item.url.isValid() || item.signature.isEmpty()) {
        return UpdateFeedError::badField;
    }
    return item;
}

std::optional<int> compareVersions(const ReleaseVersion& a, const ReleaseVersion& b) {
    if (!wellFormed(a) || !wellFormed(b)) {
        return std::nullopt;
    }
    const QStringList left = a.version.split(QLatin1Char('.'));
    const QStringList right = b.version.split(QLatin1Char('.'));
    // Numbers are compared, not text: 1.10 is newer than 1.9 because 10 > 9. For 1.2 build 7
    // against 1.2.0 build 9 the missing third number counts as 0, the versions tie, and the build
    // gives -1.
    for (qsizetype index = 0; index < std::max(left.size(), right.size()); ++index) {
        const int x = index < left.size() ? left[index].toInt() : 0;
        const int y = index < right.size() ? right[index].toInt() : 0;
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    const qint64 x = a.build.toLongLong();
    const qint64 y = b.build.toLongLong();
    return x == y ? 0 : (x < y ? -1 : 1);
}

}  // namespace cofferix
