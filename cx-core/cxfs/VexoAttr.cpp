#include "cxfs/VexoAttr.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include <fmt/format.h>

#include "cxfs/FileHandle.h"
#include "cxfs/FilesystemException.h"
#include "cxfs/detail/SystemText.h"

namespace cxfs {

namespace {

constexpr std::byte kVersion{0};
constexpr std::size_t kFlagsOffset = 1;
constexpr std::size_t kPinStateOffset = 2;
constexpr std::size_t kFileSizeOffset = 3;
constexpr std::size_t kLocalIdOffset = 11;
constexpr std::size_t kVexoIdOffset = VexoAttr::kShortSize;

void putLittleEndian(std::span<std::byte> out, std::uint64_t value) {
    for (std::size_t i = 0; i < 8; ++i) {
        out[i] = static_cast<std::byte>(value >> (8 * i));
    }
}

std::uint64_t getLittleEndian(std::span<const std::byte> in) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    }
    return value;
}

template <typename Id>
Id idFromBytes(std::span<const std::byte> bytes) {
    cxuuid::Uuid raw{};
    std::transform(bytes.begin(), bytes.end(), raw.begin(),
                   [](std::byte b) { return static_cast<std::uint8_t>(b); });
    return Id(raw);
}

template <typename Id>
void idToBytes(const Id& id, std::span<std::byte> out) {
    const auto& raw = id.bytes();
    std::transform(raw.begin(), raw.end(), out.begin(),
                   [](std::uint8_t b) { return static_cast<std::byte>(b); });
}

}  // namespace

std::string toString(VexoFileFlag flag) {
    return static_cast<std::uint32_t>(flag) == 0 ? "none" : "offloaded";
}

std::string toString(VexoFileFlags flags) {
    if (flags.empty()) {
        return "{}";
    }
    return flags.has(VexoFileFlag::Offloaded) ? "{offloaded}" : "{}";
}

std::string toString(PinState state) {
    switch (state) {
        case PinState::Pinned:
            return "pinned";
        case PinState::Unpinned:
            return "unpinned";
        default:
            return "unspecified";
    }
}

// --- VexoID ---

VexoID::VexoID(cxuuid::LockerID lockerId, cxuuid::NodeID nodeId)
    : lockerId(lockerId), nodeId(nodeId) {}

VexoID::Blob VexoID::toBlob() const {
    Blob blob{};
    addToBlob(blob);
    return blob;
}

void VexoID::addToBlob(std::span<std::byte> out) const {
    if (out.size() < kBlobSize) {
        throw std::length_error("VexoID blob needs 32 bytes");
    }
    idToBytes(lockerId, out.subspan(0, 16));
    idToBytes(nodeId, out.subspan(16, 16));
}

VexoID VexoID::fromBlob(std::span<const std::byte> blob) {
    if (blob.size() != kBlobSize) {
        throw std::length_error("VexoID blob must be 32 bytes");
    }
    return VexoID(idFromBytes<cxuuid::LockerID>(blob.subspan(0, 16)),
                  idFromBytes<cxuuid::NodeID>(blob.subspan(16, 16)));
}

std::string VexoID::toString() const {
    return fmt::format("VexoID(locker_id = '{}', node_id = '{}')", lockerId.toString(),
                       nodeId.toString());
}

// --- VexoAttr ---

VexoAttr::VexoAttr(VexoFileFlags flags, PinState pinState, TypeLocalFileID localFileId,
                   TypeFileSize fileSize, std::optional<VexoID> vexoId)
    : flags(flags),
      pinState(pinState),
      fileSize(fileSize),
      vexoId(std::move(vexoId)),
      localFileId(localFileId) {}

std::vector<std::byte> VexoAttr::toBlob() const {
    std::vector<std::byte> blob(vexoId ? kFullSize : kShortSize, std::byte{0});
    blob[0] = kVersion;
    blob[kFlagsOffset] = static_cast<std::byte>(flags.bits() & 0xFF);
    blob[kPinStateOffset] = static_cast<std::byte>(static_cast<std::uint32_t>(pinState) & 0xFF);
    putLittleEndian(std::span(blob).subspan(kFileSizeOffset, 8), fileSize.get());
    putLittleEndian(std::span(blob).subspan(kLocalIdOffset, 8), localFileId.get());
    if (vexoId) {
        vexoId->addToBlob(std::span(blob).subspan(kVexoIdOffset));
    }
    return blob;
}

VexoAttr VexoAttr::fromBlob(std::span<const std::byte> blob) {
    if (blob.size() < kShortSize || blob[0] != kVersion) {
        return {};
    }
    VexoAttr attr;
    attr.flags = VexoFileFlags::fromBits(static_cast<std::uint32_t>(blob[kFlagsOffset]));
    attr.pinState = static_cast<PinState>(static_cast<std::uint32_t>(blob[kPinStateOffset]));
    attr.fileSize = TypeFileSize(getLittleEndian(blob.subspan(kFileSizeOffset, 8)));
    attr.localFileId = TypeLocalFileID(getLittleEndian(blob.subspan(kLocalIdOffset, 8)));
    if (blob.size() >= kFullSize) {
        attr.vexoId = VexoID::fromBlob(blob.subspan(kVexoIdOffset, VexoID::kBlobSize));
    }
    return attr;
}

std::string VexoAttr::toString() const {
    return fmt::format(
        "VexoAttr(flag = '{}', state = '{}', file_size = '{}', local_id = '{}', vexo_id = '{}')",
        cxfs::toString(flags), cxfs::toString(pinState), fileSize.get(), localFileId.get(),
        vexoId ? vexoId->toString() : std::string("none"));
}

// --- the attribute on an open entry ---

namespace {

[[noreturn]] void raiseXattrFailure(int error, std::string_view call) {
    if (error == ENOTSUP) {
        throw FilesystemException(
            FilesystemException::XattrNotSupported,
            fmt::format("Extended file attributes are not supported by os. Error: '{}'",
                        fmt::format("{} fails with not supported", call)));
    }
    throw FilesystemException(
        FilesystemException::XattrFailed,
        fmt::format("Extended file attribute operation failed. ErrorCode: '{}', Error: '{}'",
                    error, fmt::format("{} function call failed", call)));
}

}  // namespace

void setVexoAttr(const FileHandle& handle, const VexoAttr& attr) {
    const auto blob = attr.toBlob();
    if (::fsetxattr(handle.descriptor(), kVexoAttributeName.data(), blob.data(), blob.size(), 0) !=
        0) {
        raiseXattrFailure(errno, "fsetxattr");
    }
}

namespace {

template <typename Read>
VexoAttr readVexoAttr(Read read, std::string_view call) {
    std::array<std::byte, VexoAttr::kFullSize> buffer{};
    const auto count = read(buffer.data(), buffer.size());
    if (count >= 0) {
        return VexoAttr::fromBlob(std::span(buffer).first(static_cast<std::size_t>(count)));
    }
    if (errno == ENODATA) {
        return {};  // no attribute yet
    }
    raiseXattrFailure(errno, call);
}

}  // namespace

VexoAttr getVexoAttr(const FileHandle& handle) {
    return readVexoAttr(
        [&](void* buffer, std::size_t size) {
            return ::fgetxattr(handle.descriptor(), kVexoAttributeName.data(), buffer, size);
        },
        "fgetxattr");
}

VexoAttr getVexoAttr(const AbsolutePath& path) {
    return readVexoAttr(
        [&](void* buffer, std::size_t size) {
            const auto count =
                ::lgetxattr(path.utf8().c_str(), kVexoAttributeName.data(), buffer, size);
            if (count < 0 && (errno == ENOENT || errno == ENOTDIR)) {
                throw FilesystemException(
                    FilesystemException::FileNotFound, cxlog::Level::off,
                    fmt::format("file not exist (path: '{}', error: '{}')", path,
                                detail::errnoText(errno)));
            }
            return count;
        },
        "lgetxattr");
}

}  // namespace cxfs
