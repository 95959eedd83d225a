#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuse/BufferPool.h"
#include "fuse/Protocol.h"
#include "fuse/Types.h"

namespace fuse {

class Server;
struct Request;

using HandlerFunc = void (*)(Server&, Request&);
using DecodeFunc = std::string (*)(const std::byte*);

// One row of the opcode table.
struct OpHandler {
    std::string Name;
    HandlerFunc Func = nullptr;
    uint32_t InputSize = 0;   // bytes of the request covered by the input record
    uint32_t OutputSize = 0;  // bytes of the output record
    DecodeFunc DecodeIn = nullptr;
    DecodeFunc DecodeOut = nullptr;
    int FileNames = 0;
    bool FileNameOut = false;
    // Kernels below these minors send a shorter input record, or take a shorter output
    // record, than the ones above (0: the record never changed).
    uint32_t InputSinceMinor = 0;
    uint32_t OldInputSize = 0;
    uint32_t OutputSinceMinor = 0;
    uint32_t OldOutputSize = 0;

    [[nodiscard]] uint32_t InputSizeFor(uint32_t minor) const {
        return minor < InputSinceMinor ? OldInputSize : InputSize;
    }
    [[nodiscard]] uint32_t OutputSizeFor(uint32_t minor) const {
        return minor < OutputSinceMinor ? OldOutputSize : OutputSize;
    }
};

// Row for an opcode, or null past the table.
const OpHandler* GetHandler(uint32_t opcode);
std::string OperationName(uint32_t opcode);

inline constexpr size_t kOutBufSize = 200;
inline constexpr size_t kSmallInputSize = 128;

// One request in flight; recycled through the server's pool.
struct Request {
    Request();

    size_t inflightIndex = 0;
    std::unique_ptr<CancelSignal> cancel;
    bool interrupted = false;

    std::span<std::byte> inputBuf;
    const std::byte* inData = nullptr;  // the input record, or null for header-only
    std::span<const std::byte> arg;     // the bytes after the input record
    std::string_view filenames[2];
    int fileNameCount = 0;
    Status status;
    std::span<const std::byte> flatData;
    std::string flatStorage;  // owns trailing data that is not in a pool buffer
    std::optional<ReadResult> fdData;
    ReadResult readResult;
    std::chrono::steady_clock::time_point startTime;
    const OpHandler* handler = nullptr;
    uint32_t minor = kOurMinorVersion;  // the protocol minor the request was parsed for
    OpHandler handlerCopy;              // a private row (INIT sends only the head of its reply)

    std::unique_ptr<Buffer> bufferPoolInputBuf;
    Buffer bufferPoolOutputBuf;
    // Where the reply's data goes when it can be made in place (a ring entry's payload, free
    // because the request brought none); empty otherwise.
    std::span<std::byte> replyArea;

    alignas(8) std::byte outBuf[kOutBufSize];
    alignas(8) std::byte smallInputBuf[kSmallInputSize];
    // The input record of an older kernel, padded with zeros to the current record's size.
    alignas(8) std::byte paddedInput[kSmallInputSize];

    [[nodiscard]] const InHeader& inHeader() const {
        return *reinterpret_cast<const InHeader*>(inputBuf.data());
    }
    template <typename T>
    [[nodiscard]] const T& in() const {
        return *reinterpret_cast<const T*>(inData);
    }
    template <typename T>
    [[nodiscard]] T& out() {
        return *reinterpret_cast<T*>(outBuf + sizeof(OutHeader));
    }
    [[nodiscard]] OutHeader& outHeader() { return *reinterpret_cast<OutHeader*>(outBuf); }

    // Views the header and the input record as a kernel of protocol `minor` sends them;
    // names; clears the output area.
    void parse(uint32_t protocolMinor = kOurMinorVersion);
    // Fills the reply header for `dataSize` trailing bytes; returns the header+record bytes.
    std::span<const std::byte> serializeHeader(size_t dataSize);
    // Per-request fields back to empty (keeps the cancel signal and pooled buffers).
    void clear();

    [[nodiscard]] std::string InputDebug() const;
    [[nodiscard]] std::string OutputDebug();
};

// A request shorter than the header: EINVAL and one log line.
Status parseHeader(std::span<const std::byte> buf);

}  // namespace fuse
