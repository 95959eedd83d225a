// The update feed's record as the updater reads it: a body gives a whole record or a refusal,
// never anything else; a record read keeps the feed's rules (version and build numbers that
// compare, a lower-case SHA-256, a size from 0, an expiry that is a time and is signed).

#include <QByteArray>
#include <QRegularExpression>
#include <cstddef>
#include <cstdint>

#include "Invariant.h"
#include "shell/updates/UpdateItem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzzsupport::require;
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const auto parsed = cofferix::parseUpdateFeed(body);
    const auto* item = std::get_if<cofferix::UpdateItem>(&parsed);
    if (!item) {
        return 0;
    }
    require(body.size() <= cofferix::kMaxUpdateFeedBytes, "no record from an oversized feed");
    require(item->size >= 0, "the size is not negative");
    require(item->sha256.size() == 64 && item->sha256 == item->sha256.toLower(),
            "the hash is 64 lower-case characters");
    const cofferix::ReleaseVersion version{item->version, item->build};
    require(cofferix::compareVersions(version, version) == 0, "a read version compares");
    require(item->expires.isValid() && item->signedText().endsWith(item->expiresText.toUtf8()),
            "the signed text ends with the expiry read");
    return 0;
}
