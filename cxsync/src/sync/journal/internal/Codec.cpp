/*
 * Converts checksums, ids and remote urls to column text and back. A url carries no type marker:
 * urlText writes either kind as plain text, and urlFromText tells them apart by the shape that
 * isUuidText checks.
 */
#include "sync/journal/internal/Codec.h"

#include <utility>

#include "cxcrypto/Helper.h"

namespace cxsync::journal::internal {

std::string sha1Hex(const Sha1& checksum) { return checksum.toHexString(); }

Sha1 sha1FromHex(std::string_view text) {
    return Sha1(cxcrypto::helper::fromHexString<Sha1::kSize>(text));
}

bool isUuidText(std::string_view text) noexcept {
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        // Positions 8, 13, 18 and 23 must hold a dash and the others a hex digit; a dash at
        // position 9 fails, as does a digit at 8.
        if (dash ? c != '-' : !hex) {
            return false;
        }
    }
    return true;
}

template <typename Id>
std::string uuidText(const Id& id) {
    return id.toString();
}

template <typename Id>
Id uuidFromText(std::string_view text) {
    return Id::fromString(text);
}

// The template bodies are visible only in this file, so another id type needs its own
// instantiation here or its callers do not link.
template std::string uuidText(const cxuuid::LockerID&);
template std::string uuidText(const cxuuid::NodeID&);
template std::string uuidText(const cxuuid::CloudFileID&);
template cxuuid::LockerID uuidFromText(std::string_view);
template cxuuid::NodeID uuidFromText(std::string_view);
template cxuuid::CloudFileID uuidFromText(std::string_view);

std::string urlText(const RemoteUrl& url) {
    if (const auto* id = std::get_if<cxuuid::CloudFileID>(&url)) {
        return uuidText(*id);
    }
    return std::get<std::string>(url);
}

RemoteUrl urlFromText(std::string text) {
    if (isUuidText(text)) {
        return uuidFromText<cxuuid::CloudFileID>(text);
    }
    return RemoteUrl(std::move(text));
}

}  // namespace cxsync::journal::internal
