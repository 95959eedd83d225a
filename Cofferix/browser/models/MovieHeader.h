#pragma once

#include <QSize>
#include <optional>

class QIODevice;

namespace cofferix {

// What the header of a QuickTime or ISO base media movie (.mov, .mp4, .m4v, .3gp, .3g2) says
// of it.
struct MovieHeader {
    // The first track whose width and height are both non-zero, turned by its matrix (absolute
    // values, whole pixels).
    QSize size;
    double durationSeconds = 0;
};

// Reads the boxes by their sizes from the device's current position, descending only into
// `moov`, `trak` and `mdia`, and stops after the first `moov`. None when the device cannot seek,
// the read goes beyond 16 MiB, 10,000 boxes or 8 levels, a box is smaller than its header, ends
// past its parent or is cut off, there is no `mvhd` or visual track, the timescale is 0, or the
// size or duration is out of range. Other boxes are sought over, not read. Blocks on the device;
// any thread.
std::optional<MovieHeader> readMovieHeader(QIODevice& device);

}  // namespace cofferix
