#include "sync/CloudFileId.h"

#include <variant>

namespace cxsync {

cxuuid::CloudFileID generateCloudId(const cxuuid::LockerID& lockerId, std::string_view legacyUrl) {
    return cxuuid::CloudFileID(cxuuid::createUuidV3(lockerId.bytes(), legacyUrl));
}

std::string toString(const RemoteUrl& url) {
    if (const auto* id = std::get_if<cxuuid::CloudFileID>(&url)) {
        return id->toString();
    }
    return std::get<std::string>(url);
}

cxuuid::CloudFileID getCloudFileId(const cxuuid::LockerID& lockerId, const RemoteUrl& url) {
    if (const auto* id = std::get_if<cxuuid::CloudFileID>(&url)) {
        return *id;
    }
    return generateCloudId(lockerId, std::get<std::string>(url));
}

}  // namespace cxsync
