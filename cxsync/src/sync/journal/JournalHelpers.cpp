/*
 * Writes and reads SHA-1 checksums as prefixed text: the hex work is left to internal::sha1Hex and
 * internal::sha1FromHex, and only the prefix is handled here.
 */
#include "sync/journal/JournalHelpers.h"

#include "sync/journal/internal/Codec.h"

namespace cxsync::journal::helpers {
namespace {
constexpr std::string_view kSha1Prefix = "SHA1:";
}

std::string add_sha1_prefix(const Sha1& checksum) {
    return std::string(kSha1Prefix) + internal::sha1Hex(checksum);
}

Sha1 parse_sha1_prefix(std::string_view text) {
    // Text without the prefix passes unchanged, so bare hex digits are accepted too.
    if (text.size() >= kSha1Prefix.size() && text.starts_with(kSha1Prefix)) {
        text.remove_prefix(kSha1Prefix.size());
    }
    return internal::sha1FromHex(text);
}

}  // namespace cxsync::journal::helpers
