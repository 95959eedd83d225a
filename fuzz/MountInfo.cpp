// The reader of a mountinfo table. Whatever the bytes, it returns at most one entry per line,
// each with a mount point and a type, and an entry written back in the kernel's escaped form
// reads back to itself.

#include "mountwatch/MountInfo.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void require(bool holds, const char* promise) {
    if (!holds) {
        __builtin_printf("broken promise: %s\n", promise);
        __builtin_abort();
    }
}

std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\' || c == '\r') {
            const auto byte = static_cast<unsigned char>(c);
            out += '\\';
            out += static_cast<char>('0' + (byte >> 6));
            out += static_cast<char>('0' + ((byte >> 3) & 7));
            out += static_cast<char>('0' + (byte & 7));
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view table(reinterpret_cast<const char*>(data), size);
    const auto entries = mountwatch::MountInfo::parse(table);
    std::size_t lines = 1;
    for (const char c : table) {
        lines += c == '\n' ? 1 : 0;
    }
    require(entries.size() <= lines, "at most one entry per line");
    for (const auto& entry : entries) {
        require(!entry.mountPoint.empty() && !entry.fileSystemType.empty(),
                "an entry has a mount point and a type");
        const std::string line = std::to_string(entry.mountId) + " 1 " + entry.device + " / " +
                                 escaped(entry.mountPoint) + " rw - " +
                                 escaped(entry.fileSystemType) + " src " +
                                 escaped(entry.superOptions) + "\n";
        const auto again = mountwatch::MountInfo::parse(line);
        require(again.size() == 1 && again[0] == entry, "an escaped entry reads back to itself");
    }
    return 0;
}
