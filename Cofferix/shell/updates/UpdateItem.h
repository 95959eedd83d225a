#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <optional>
#include <variant>

namespace cofferix {

// The platform this build installs packages for, as the feed's path and its records name it.
inline constexpr char kUpdatePlatform[] = "linux/amd64";

// One release as the update feed announces it. Nothing in it is trusted before
// UpdateEngine has checked the signature, the version and the download.
struct UpdateItem {
    QString version;
    QString build;
    QUrl url;
    std::int64_t size = 0;
    // Lower-case hexadecimal, 64 characters.
    QString sha256;
    // "<system>/<architecture>" of the package.
    QString platform;
    // The signed UTC time "YYYY-MM-DDTHH:MM:SSZ" after which the record is refused, as it
    // stands, and read.
    QString expiresText;
    QDateTime expires;
    // The Ed25519 signature, as Base64.
    QString signature;
    QUrl releaseNotesURL;

    // "cofferix-update\n" + version + "\n" + build + "\n" + size + "\n" + sha256 + "\n" +
    // platform + "\n" + expires, as UTF-8.
    QByteArray signedText() const;
};

// A running or announced version: its numbers, then the build number.
struct ReleaseVersion {
    QString version;
    QString build;
};

// Why a feed answer is no update record.
enum class UpdateFeedError {
    tooLarge,
    notJSON,
    missingField,
    badField,
};

// The largest feed answer read.
inline constexpr qsizetype kMaxUpdateFeedBytes = 64 * 1024;

// The record of a feed answer's body. Every field must be there with its type: texts for the
// version (one to four dot-separated numbers), the build (a number), the two URLs, the hash, the
// platform ("<system>/<architecture>"), the expiry (a UTC time "YYYY-MM-DDTHH:MM:SSZ") and the
// signature; a whole number from 0 for the size. A body that is no JSON object, or whose
// objects name a key twice, is notJSON. Never throws.
std::variant<UpdateItem, UpdateFeedError> parseUpdateFeed(const QByteArray& body);

// -1, 0 or 1 as `a` is older than, the same as or newer than `b`: the version's numbers in turn
// (missing ones 0), then the build numbers. Both must be well formed (parseUpdateFeed's rules);
// none when one is not.
std::optional<int> compareVersions(const ReleaseVersion& a, const ReleaseVersion& b);

}  // namespace cofferix
