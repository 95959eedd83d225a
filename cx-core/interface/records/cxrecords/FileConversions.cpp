/*
 * Turns cxfs values into interface records by copying fields and casting enum numbers. The casts
 * hold only while both sides number their enums alike, so a change on one side must be made on the
 * other.
 */
#include "cxrecords/FileConversions.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

namespace cxcore::utils {

std::string toString(VexoPinState state) {
    switch (state) {
        case VexoPinState::pinned:
            return "pinned";
        case VexoPinState::unpinned:
            return "unpinned";
        case VexoPinState::unspecified:
            // Leaves the switch rather than returning, so that 0 and an unlisted number, such as
            // 7, share the return below it.
            break;
    }
    return "unspecified";
}

FileType convertFileType(cxfs::FileType type) {
    return static_cast<FileType>(static_cast<std::int32_t>(type));
}

VexoPinState convertPinState(cxfs::PinState state) {
    return static_cast<VexoPinState>(static_cast<std::int32_t>(state));
}

cxfs::PinState convertVexoPinState(VexoPinState state) {
    return static_cast<cxfs::PinState>(static_cast<std::uint32_t>(state));
}

LockerFileInfo convertFileInfo(const cxfs::FileInfo& info) {
    std::optional<VexoId> vexoId;
    // The locker and node ids are set together or not at all.
    if (info.vexoId) {
        vexoId.emplace(info.vexoId->lockerId.toString(), info.vexoId->nodeId.toString());
    }
    return LockerFileInfo(
        cxfs::toUtf8(info.path.native()), static_cast<std::int64_t>(info.localId.get()),
        TimePoint(std::chrono::seconds(info.modTime)), convertFileType(info.type),
        static_cast<std::int64_t>(info.size.get()), info.hidden, info.isOffloaded(),
        convertPinState(info.pinState), std::move(vexoId), std::nullopt);
}

}  // namespace cxcore::utils
