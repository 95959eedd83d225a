#include "shell/updates/UpdateItem.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QStringList>

namespace cofferix {

namespace {

const QRegularExpression& versionPattern() {
    static const QRegularExpression pattern(QStringLiteral("\\A[0-9]{1,6}(\\.[0-9]{1,6}){0,3}\\z"));
    return pattern;
}

const QRegularExpression& buildPattern() {
    static const QRegularExpression pattern(QStringLiteral("\\A[0-9]{1,9}\\z"));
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

QByteArray UpdateItem::signedText() const {
    return QStringLiteral("cofferix-update\n%1\n%2\n%3\n%4")
        .arg(version, build, QString::number(size), sha256)
        .toUtf8();
}

std::variant<UpdateItem, UpdateFeedError> parseUpdateFeed(const QByteArray& body) {
    if (body.size() > kMaxUpdateFeedBytes) {
        return UpdateFeedError::tooLarge;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        return UpdateFeedError::notJSON;
    }
    const QJsonObject object = document.object();
    static const QStringList texts = {
        QStringLiteral("version"), QStringLiteral("build"),     QStringLiteral("url"),
        QStringLiteral("sha256"),  QStringLiteral("signature"), QStringLiteral("releaseNotesURL")};
    for (const QString& name : texts) {
        if (!object.contains(name)) {
            return UpdateFeedError::missingField;
        }
        if (!object.value(name).isString()) {
            return UpdateFeedError::badField;
        }
    }
    if (!object.contains(QStringLiteral("size"))) {
        return UpdateFeedError::missingField;
    }
    UpdateItem item;
    item.version = object.value(QStringLiteral("version")).toString();
    item.build = object.value(QStringLiteral("build")).toString();
    item.sha256 = object.value(QStringLiteral("sha256")).toString();
    item.signature = object.value(QStringLiteral("signature")).toString();
    item.url = QUrl(object.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    item.releaseNotesURL =
        QUrl(object.value(QStringLiteral("releaseNotesURL")).toString(), QUrl::StrictMode);
    const QJsonValue size = object.value(QStringLiteral("size"));
    // Doubles hold every whole number up to 2^53 exactly; nothing larger is a package size.
    const double number = size.toDouble(-1);
    if (!size.isDouble() || number < 0 || number > 9007199254740992.0 ||
        number != static_cast<double>(static_cast<std::int64_t>(number))) {
        return UpdateFeedError::badField;
    }
    item.size = static_cast<std::int64_t>(number);
    if (!wellFormed({item.version, item.build}) || !sha256Pattern().match(item.sha256).hasMatch() ||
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
