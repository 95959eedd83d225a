#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cxfs/Flags.h"
#include "cxutil/StrongType.h"
#include "cxuuid/Uuid.h"

namespace cxfs {

class AbsolutePath;
class FileHandle;

// The extended attribute in which the sync engine keeps its knowledge of an entry on the entry
// itself. Linux file systems take only names with a namespace, hence "user.".
inline constexpr std::string_view kVexoAttributeName = "user.vexo.attribute";

enum class VexoFileFlag : std::uint32_t {
    Offloaded = 1,  // the content was removed from the disk; the file stays listed, empty
};
template <>
inline constexpr bool kIsFlagEnum<VexoFileFlag> = true;
using VexoFileFlags = Flags<VexoFileFlag>;

enum class PinState : std::uint32_t {
    Unspecified = 0,
    Pinned = 1,    // keep the content on the disk
    Unpinned = 2,  // the content may be offloaded
};

struct FileSizeTag {};
struct LocalFileIdTag {};
using TypeFileSize = cxutil::StrongType<std::uint64_t, FileSizeTag>;
using TypeLocalFileID = cxutil::StrongType<std::uint64_t, LocalFileIdTag>;

std::string toString(VexoFileFlag flag);
std::string toString(VexoFileFlags flags);
std::string toString(PinState state);

// The cloud identity of an entry.
struct VexoID {
    static constexpr std::size_t kBlobSize = 32;
    using Blob = std::array<std::byte, kBlobSize>;

    VexoID(cxuuid::LockerID lockerId, cxuuid::NodeID nodeId);

    Blob toBlob() const;
    // Writes the blob at the start of `out`; raises std::length_error when it is shorter.
    void addToBlob(std::span<std::byte> out) const;
    // Raises std::length_error unless `blob` holds exactly 32 bytes.
    static VexoID fromBlob(std::span<const std::byte> blob);
    std::string toString() const;

    friend bool operator==(const VexoID&, const VexoID&) = default;

    cxuuid::LockerID lockerId;
    cxuuid::NodeID nodeId;
};

// The value of the attribute: 35 bytes (version 0, flags, pin state, size, local file id, 16
// reserved), 67 with the cloud identity. Little-endian.
struct VexoAttr {
    static constexpr std::size_t kShortSize = 35;
    static constexpr std::size_t kFullSize = kShortSize + VexoID::kBlobSize;

    VexoAttr() = default;
    VexoAttr(VexoFileFlags flags, PinState pinState, TypeLocalFileID localFileId,
             TypeFileSize fileSize, std::optional<VexoID> vexoId);

    std::vector<std::byte> toBlob() const;
    // Never fails: a short value, another version or a foreign value give the default.
    static VexoAttr fromBlob(std::span<const std::byte> blob);
    // True when the attribute was written for the entry with this local file id.
    bool isValid(TypeLocalFileID id) const noexcept { return id == localFileId; }
    std::string toString() const;

    friend bool operator==(const VexoAttr&, const VexoAttr&) = default;

    VexoFileFlags flags;
    PinState pinState = PinState::Unspecified;
    TypeFileSize fileSize{0};
    std::optional<VexoID> vexoId;
    TypeLocalFileID localFileId{0};
};

// Creates or replaces the attribute of the open entry. Raises XattrNotSupported (80) on a volume
// without user attributes, XattrFailed (81) otherwise; nothing changes on failure.
void setVexoAttr(const FileHandle& handle, const VexoAttr& attr);
// The stored attribute, or the default when the entry has none. Raises 80 or 81 (also for a
// stored value longer than 67 bytes).
VexoAttr getVexoAttr(const FileHandle& handle);
// The same by path, the last element not followed, without opening the entry. Also raises
// FileNotFound (13, never logged) when nothing is at the path any more.
VexoAttr getVexoAttr(const AbsolutePath& path);

}  // namespace cxfs
