#pragma once

#include <QSize>
#include <QString>
#include <QUrl>
#include <optional>

#include "browser/models/MovieHeader.h"

namespace cofferix {

enum class MediaKind { image, audiovisual, other };

// The kind of the type of the path's extension alone: image/* is an image, video/* and audio/*
// audiovisual, anything else (or no known type) other.
MediaKind mediaKind(const QUrl& url);

struct ImageMediaInfo {
    // In pixels, turned when the picture's orientation includes a quarter turn.
    std::optional<QSize> size;
    // Dots per inch, horizontal and vertical; none when the file gives no density.
    std::optional<QSize> resolution;
};

// The picture's size and resolution from its header and a decode of at most 64 × 64 pixels, so
// no picture is decoded whole. A file that does not read or is beyond the thumbnails' caps gives
// neither. Blocks on reading the file.
ImageMediaInfo imageMediaInfo(const QUrl& url);

// The size and duration of a QuickTime or ISO base media movie (.mov, .mp4, .m4v, .3gp, .3g2)
// from its header; none for other files and for every fault of the header. Blocks on reading.
std::optional<MovieHeader> videoMediaInfo(const QUrl& url);

// "64×48": the width and the height joined by U+00D7.
QString mediaDimensionsText(QSize size);
// "00:02" below an hour, else "1:02:05"; whole seconds.
QString mediaDurationText(double seconds);

}  // namespace cofferix
