#pragma once

#include <string>
#include <string_view>

#include "sync/Types.h"

// How values are written into the journal's columns and read back.
namespace cxsync::journal::internal {

std::string sha1Hex(const Sha1& checksum);
Sha1 sha1FromHex(std::string_view text);  // throws cxcrypto::CryptoException

template <typename Id>
std::string uuidText(const Id& id);
template <typename Id>
Id uuidFromText(std::string_view text);  // throws cxuuid::UuidException
bool isUuidText(std::string_view text) noexcept;

// The cloud file id text, or the legacy object path unchanged.
std::string urlText(const RemoteUrl& url);
// A UUID text becomes a cloud file id, anything else a legacy object path.
RemoteUrl urlFromText(std::string text);

}  // namespace cxsync::journal::internal
