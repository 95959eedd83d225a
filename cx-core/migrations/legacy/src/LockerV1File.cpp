#include "legacy/LockerV1File.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>
#include <zlib.h>

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "FileMetadataV1.h"
#include "LockerV1Contents.h"
#include "LockerV1Error.h"
#include "QtBytes.h"
#include "cxcrypto/BaseKey.h"
#include "cxfs/FileOperations.h"
#include "cxfs/FilesystemException.h"

namespace cxcore {

namespace {

constexpr quint32 kNullLength = 0xFFFFFFFF;
// "CX01" as Qt serialises a text: UTF-16 code units, big-endian.
constexpr std::array<char, 8> kMagic = {0, 'C', 0, 'X', 0, '0', 0, '1'};
constexpr int kInflateStep = 64 * 1024;

// The scratch file the plain content is written to: created exclusively (0600) under a name of its
// own, never the output's, and removed unless it was renamed to the output.
class ScratchFile {
public:
    ScratchFile(const cxfs::AbsolutePath& folder, const std::string& baseName,
                const cxfs::AbsolutePath& output) {
        do {
            std::string pattern = (folder / cxfs::Filename(baseName + ".XXXXXX")).utf8();
            const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
            if (fd < 0) {
                const int error = errno;
                throw cxfs::FilesystemException(
                    cxfs::FilesystemException::CreateFailed,
                    fmt::format("failed to create file (path: '{}', error: '{}')", pattern,
                                std::strerror(error)));
            }
            closeAndRemove();
            m_fd = fd;
            m_path = cxfs::AbsolutePath(pattern);
        } while (m_path == output);
    }

    ~ScratchFile() { closeAndRemove(); }

    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    int fd() const { return m_fd; }
    const cxfs::AbsolutePath& path() const { return *m_path; }

    [[nodiscard]] bool close() {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

    void moveTo(const cxfs::AbsolutePath& output) {
        cxfs::rename(*m_path, output);
        m_path.reset();
    }

private:
    void closeAndRemove() noexcept {
        (void)close();
        if (m_path) {
            ::unlink(m_path->utf8().c_str());
            m_path.reset();
        }
    }

    int m_fd = -1;
    std::optional<cxfs::AbsolutePath> m_path;
};

void openForReading(QFile& input, const cxfs::AbsolutePath& path) {
    // By descriptor: Qt would re-encode the name through the locale. Not blocking, so a FIFO in
    // place of the file reads as empty instead of hanging the caller.
    const int fd = ::open(path.utf8().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0 && !input.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
    }
}

void readMagic(QDataStream& stream) {
    quint32 length = 0;
    if (stream.device()->isOpen()) {
        stream >> length;
    }
    std::array<char, kMagic.size()> magic{};
    if (stream.status() != QDataStream::Ok || length != kMagic.size() ||
        stream.readRawData(magic.data(), static_cast<int>(magic.size())) !=
            static_cast<int>(magic.size()) ||
        magic != kMagic) {
        legacy::fail("Magic 'CX01' not found");
    }
}

// Qt's byte-array serialisation: a length, then the bytes. A null or cut-off block reads as
// empty, as Qt reads it.
QByteArray readMetadataBlock(QDataStream& stream, QFile& input) {
    quint32 length = 0;
    stream >> length;
    if (stream.status() != QDataStream::Ok || length == kNullLength) {
        return {};
    }
    if (length > legacy::kMaxMetadataSize) {
        legacy::fail(fmt::format("Metadata block is too large. Size: {}, limit: {}", length,
                                 legacy::kMaxMetadataSize));
    }
    if (static_cast<qint64>(length) > input.bytesAvailable()) {
        stream.skipRawData(static_cast<int>(length));
        return {};
    }
    QByteArray block(static_cast<int>(length), Qt::Uninitialized);
    if (stream.readRawData(block.data(), block.size()) != block.size()) {
        return {};
    }
    return block;
}

// Qt's compressed form: the uncompressed size (32 bits, big-endian), then a zlib stream. Data that
// does not uncompress to at most the declared size reads as empty, and the output grows only as
// far as the stream really yields.
QByteArray uncompressMetadata(const QByteArray& block) {
    if (block.size() < 4) {
        return {};
    }
    const auto* data = reinterpret_cast<const unsigned char*>(block.constData());
    const quint32 declared = (quint32(data[0]) << 24) | (quint32(data[1]) << 16) |
                             (quint32(data[2]) << 8) | quint32(data[3]);
    if (declared > legacy::kMaxMetadataSize) {
        legacy::fail(fmt::format("Uncompressed metadata is too large. Size: {}, limit: {}",
                                 declared, legacy::kMaxMetadataSize));
    }

    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        return {};
    }
    struct End {
        z_stream& zs;
        ~End() { inflateEnd(&zs); }
    } end{zs};
    zs.next_in = const_cast<Bytef*>(data + 4);
    zs.avail_in = static_cast<uInt>(block.size() - 4);

    QByteArray out;
    for (;;) {
        const int produced = out.size();
        // One byte past the declared size shows a stream that claims too little.
        const int room =
            static_cast<int>(std::min<qint64>(kInflateStep, qint64(declared) - produced + 1));
        out.resize(produced + room);
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        zs.avail_out = static_cast<uInt>(room);
        const int result = inflate(&zs, Z_NO_FLUSH);
        out.resize(produced + room - static_cast<int>(zs.avail_out));
        if (static_cast<quint32>(out.size()) > declared) {
            return {};
        }
        if (result == Z_STREAM_END) {
            return out;
        }
        if (result != Z_OK) {
            return {};
        }
    }
}

}  // namespace

void decryptLockerV1File(const cxfs::AbsolutePath& file, const cxfs::AbsolutePath& output,
                         const std::vector<std::byte>& rsaPrivateKeyPem,
                         const cxfs::FileSandbox& sandbox) {
    ScratchFile scratch(sandbox.path(), file.filename().utf8() + "_dec", output);

    QFile input;
    openForReading(input, file);
    if (input.isOpen() && static_cast<std::uint64_t>(input.size()) > kMaxLockerV1FileSize) {
        legacy::fail(fmt::format("File is too large. Size: {}, limit: {}", input.size(),
                                 kMaxLockerV1FileSize));
    }
    QDataStream stream(&input);
    readMagic(stream);
    const FileMetadataV1 metadata = FileMetadataV1::decrypt(
        uncompressMetadata(readMetadataBlock(stream, input)), rsaPrivateKeyPem);

    QFile plain;
    if (!plain.open(scratch.fd(), QIODevice::WriteOnly | QIODevice::Unbuffered,
                    QFileDevice::DontCloseHandle)) {
        legacy::fail("Failed to open temporary file for decryption");
    }
    const auto key = cxcrypto::Aes128Key::fromBytes(std::as_bytes(
        std::span(metadata.key.constData(), static_cast<std::size_t>(metadata.key.size()))));
    decryptLockerV1FileContents(key, utils::toBytes(metadata.initializationVector), input, plain);

    input.close();
    plain.close();
    if (!scratch.close()) {
        legacy::fail("Failed to write data to decrypted file");
    }
    scratch.moveTo(output);
}

}  // namespace cxcore
