/*
 * Finds a movie's duration and picture size by walking its nested boxes, without decoding any
 * media. read() starts walk() at the top level; walk() recurses into container boxes and hands
 * `mvhd` and `tkhd` to their readers, which fill m_duration and m_size. All of them share the
 * device, the counters and the m_failed and m_done flags, so one reader object serves one walk.
 */
#include "browser/models/MovieHeader.h"

#include <QIODevice>
#include <QtEndian>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace cofferix {

namespace {

// Walks the boxes of a movie file with every bound of the header's contract; a failed bound
// leaves `failed` set and the walk returns at once.
class MovieBoxReader {
public:
    explicit MovieBoxReader(QIODevice& device) : m_device(device) {}

    std::optional<MovieHeader> read() {
        // The walk needs seek() and a total size(), which a sequential device does not offer.
        if (!m_device.isOpen() || !m_device.isReadable() || m_device.isSequential()) {
            return std::nullopt;
        }
        walk(m_device.pos(), m_device.size(), 0);
        // A failure discards even values already found before the broken box.
        if (m_failed || !m_duration || !m_size) {
            return std::nullopt;
        }
        return MovieHeader{*m_size, *m_duration};
    }

private:
    // Counts bytes read, not skipped: a 5 GB `mdat` ahead of `moov` costs only its 16 header
    // bytes.
    static constexpr qint64 kMaxBytesRead = 16 * 1024 * 1024;
    static constexpr int kMaxBoxes = 10000;
    static constexpr int kMaxDepth = 8;
    // The whole seconds of a duration fit an int.
    static constexpr double kMaxDurationSeconds = std::numeric_limits<std::int32_t>::max();
    static constexpr int kMaxSide = 65535;

    // Big-endian like the type field in the file, so the two compare as numbers: "moov" is
    // 0x6D6F6F76.
    static std::uint32_t fourCC(const char (&type)[5]) {
        return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(type));
    }

    // Returns false so that readAt() can fail in one expression.
    bool fail() {
        m_failed = true;
        return false;
    }

    // Reads exactly `size` bytes at `at`, counted against the byte bound.
    bool readAt(qint64 at, char* into, qint64 size) {
        m_bytesRead += size;
        if (m_bytesRead > kMaxBytesRead || !m_device.seek(at)) {
            return fail();
        }
        return m_device.read(into, size) == size || fail();
    }

    // The boxes between `begin` and `end`; `depth` 0 is the file's top level.
    void walk(qint64 begin, qint64 end, int depth) {
        if (depth >= kMaxDepth) {
            fail();
            return;
        }
        qint64 at = begin;
        while (!m_failed && !m_done && end - at >= 8) {
            // Counted over all levels together, not per parent.
            if (++m_boxes > kMaxBoxes) {
                fail();
                return;
            }
            uchar header[16];
            if (!readAt(at, reinterpret_cast<char*>(header), 8)) {
                return;
            }
            qint64 headerSize = 8;
            const std::uint32_t size32 = qFromBigEndian<quint32>(header);
            const std::uint32_t type = qFromBigEndian<quint32>(header + 4);
            qint64 boxSize = size32;
            // A size of 1 means the real size follows the type as 64 bits, which makes the header
            // 16 bytes long. A value beyond qint64 would turn negative in the cast below.
            if (size32 == 1) {
                if (end - at < 16 || !readAt(at + 8, reinterpret_cast<char*>(header + 8), 8)) {
                    fail();
                    return;
                }
                headerSize = 16;
                const std::uint64_t large = qFromBigEndian<quint64>(header + 8);
                if (large > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
                    fail();
                    return;
                }
                boxSize = static_cast<qint64>(large);
            } else if (size32 == 0) {
                // Size 0 means "up to the end of the file", which only a top-level box can claim.
                if (depth != 0) {
                    fail();
                    return;
                }
                boxSize = end - at;
            }
            // The lower bound makes `at` advance each round, so the loop ends. Comparing with the
            // room left, before adding, keeps at + boxSize from overflowing.
            if (boxSize < headerSize || boxSize > end - at) {
                fail();
                return;
            }
            const qint64 content = at + headerSize;
            const qint64 boxEnd = at + boxSize;
            if (type == fourCC("moov") || type == fourCC("trak") || type == fourCC("mdia")) {
                walk(content, boxEnd, depth + 1);
                // Set after the recursion, so whatever follows `moov`, even a cut-off box, is not
                // looked at.
                if (type == fourCC("moov")) {
                    m_done = true;
                }
            } else if (type == fourCC("mvhd")) {
                readMovieBox(content, boxEnd - content);
            } else if (type == fourCC("tkhd")) {
                readTrackBox(content, boxEnd - content);
            }
            at = boxEnd;
        }
        // Bytes left that cannot hold a box header are a cut-off box.
        if (!m_failed && !m_done && at != end) {
            fail();
        }
    }

    // Version 1 widens the times and the duration to 64 bits, moving the timescale from offset 12
    // to 20 and the duration from 16 to 24.
    void readMovieBox(qint64 at, qint64 size) {
        std::array<uchar, 32> box{};
        const bool wide = size >= 1 && peekVersion(at) == 1;
        const qint64 needed = wide ? 32 : 20;
        // m_failed catches a failed peekVersion(), whose -1 would otherwise pass for the narrow
        // layout.
        if (m_failed || size < needed || !readAt(at, reinterpret_cast<char*>(box.data()), needed)) {
            fail();
            return;
        }
        const std::uint32_t timescale = qFromBigEndian<quint32>(box.data() + (wide ? 20 : 12));
        const std::uint64_t duration = wide ? qFromBigEndian<quint64>(box.data() + 24)
                                            : qFromBigEndian<quint32>(box.data() + 16);
        // All bits set marks an unknown duration. That leaves m_duration unset without failing the
        // walk.
        const bool unknown = wide ? duration == std::numeric_limits<std::uint64_t>::max()
                                  : duration == std::numeric_limits<std::uint32_t>::max();
        if (timescale == 0 || unknown) {
            return;
        }
        // The timescale is units per second: 90000 at 600 gives 150 seconds.
        const double seconds = static_cast<double>(duration) / timescale;
        if (std::isfinite(seconds) && seconds <= kMaxDurationSeconds) {
            m_duration = seconds;
        }
    }

    void readTrackBox(qint64 at, qint64 size) {
        std::array<uchar, 96> box{};
        const bool wide = size >= 1 && peekVersion(at) == 1;
        const qint64 needed = wide ? 96 : 84;
        if (m_failed || size < needed || !readAt(at, reinterpret_cast<char*>(box.data()), needed)) {
            fail();
            return;
        }
        // Later tracks cannot replace the size, but they must still be complete, as checked above.
        if (m_size) {
            return;
        }
        // Skips the fields up to the duration (24 or 36 bytes) and 16 more to reach the matrix;
        // width and height follow its 36 bytes.
        const uchar* rest = box.data() + (wide ? 36 : 24) + 16;
        const auto fixed = [](const uchar* from) { return qFromBigEndian<qint32>(from) / 65536.0; };
        // 16.16 fixed-point numbers. A quarter turn has a = d = 0, b = 1, c = -1, so 1920 x 1080
        // becomes 1080 x 1920.
        const double a = fixed(rest), b = fixed(rest + 4), c = fixed(rest + 12),
                     d = fixed(rest + 16);
        const double width = qFromBigEndian<quint32>(rest + 36) / 65536.0;
        const double height = qFromBigEndian<quint32>(rest + 40) / 65536.0;
        // Usual for a sound track; the next track may still give the size.
        if (width == 0 || height == 0) {
            return;
        }
        const double turnedWidth = std::abs(a * width + c * height);
        const double turnedHeight = std::abs(b * width + d * height);
        // Checked before the casts to int; unlike a zero size, this rejects the whole movie.
        if (turnedWidth < 1 || turnedHeight < 1 || turnedWidth > kMaxSide ||
            turnedHeight > kMaxSide) {
            fail();
            return;
        }
        m_size = QSize(static_cast<int>(turnedWidth), static_cast<int>(turnedHeight));
    }

    // Gives -1 when the read fails. The caller reads this byte again with the box, so it counts
    // twice against the byte bound.
    int peekVersion(qint64 at) {
        char version = 0;
        return readAt(at, &version, 1) ? static_cast<uchar>(version) : -1;
    }

    QIODevice& m_device;
    qint64 m_bytesRead = 0;
    int m_boxes = 0;
    bool m_failed = false;
    bool m_done = false;
    std::optional<double> m_duration;
    std::optional<QSize> m_size;
};

}  // namespace

std::optional<MovieHeader> readMovieHeader(QIODevice& device) {
    return MovieBoxReader(device).read();
}

}  // namespace cofferix
