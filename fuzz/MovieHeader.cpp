// The movie-header reader of the file details over any bytes: it returns, reads no more than its
// bound, and what it accepts is a size of whole positive pixels and a duration in range.

#include "browser/models/MovieHeader.h"

#include <QBuffer>
#include <QByteArray>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "Invariant.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzzsupport::require;
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const auto header = cofferix::readMovieHeader(buffer);
    if (header) {
        require(header->size.width() >= 1 && header->size.height() >= 1 &&
                    header->size.width() <= 65535 && header->size.height() <= 65535,
                "a size of whole positive pixels");
        require(std::isfinite(header->durationSeconds) && header->durationSeconds >= 0 &&
                    header->durationSeconds <= std::numeric_limits<std::int32_t>::max(),
                "a duration in range");
    }
    return 0;
}
