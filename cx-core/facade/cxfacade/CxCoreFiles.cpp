// The facade's file, thumbnail, quota and migration operations.
#include <stdexcept>

#include "cxfacade/CxCore.h"
#include "cxfacade/ErrorRecord.h"

namespace cxcore {
namespace {

using facade::errorOf;

// Placeholder until the operations are written.
std::optional<ErrorInfo> notYet() {
    return errorOf([] { throw std::logic_error("not available yet"); });
}

}  // namespace

TreeMetadataNodeInfoList CxCore::lockerListFiles(const std::string&, const std::string&,
                                                 const std::string&, const bool&) {
    return TreeMetadataNodeInfoList({}, notYet());
}

ThumbnailInfoList CxCore::getThumbnails(const std::vector<std::string>&, const std::string&) {
    return ThumbnailInfoList({}, notYet());
}

LockerFileInfoList CxCore::listLocalFiles(const std::string&, const std::int32_t&) {
    return LockerFileInfoList({}, notYet());
}

LockerFileInfo CxCore::getFileInfo(const std::string&) {
    return LockerFileInfo({}, 0, {}, FileType::directory, 0, false, false,
                          VexoPinState::unspecified, std::nullopt, notYet());
}

UserQuotas CxCore::getUserQuotas() { return UserQuotas(0, 0, 0, notYet()); }

LockerCreateRes CxCore::lockerMigrateV2ToV3(const std::string&, const std::vector<std::uint8_t>&) {
    return LockerCreateRes(std::nullopt, notYet());
}

LockerFileInfoList CxCore::lockerMigrateV1(const std::string&, const std::vector<std::uint8_t>&,
                                           const std::string&,
                                           const std::optional<std::string>&) {
    return LockerFileInfoList({}, notYet());
}

}  // namespace cxcore
