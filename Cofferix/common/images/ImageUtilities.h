#pragma once

#include <QImage>
#include <QSize>
#include <QUrl>

namespace cofferix {

// A copy of `image` turned counter-clockwise on screen by `degrees`, in the bounding box of the
// turned picture, centred; the corners outside the picture are transparent. A null image for a
// null image or an angle that is not a finite number.
QImage rotated(const QImage& image, double degrees);

// The preview of a file or folder for a place of `size` points on a screen of two pixels per
// point. A folder gives the "preview" image at exactly `size`. A file is decoded in this process
// (nothing is written to disk, no thumbnail cache or external thumbnailer is used: locker files
// are plaintext) to fit twice `size`, with a device pixel ratio of 2. A file that cannot be
// decoded, is too large (above 16384 pixels on a side or 256 megapixels) or does not say its size
// gives "preview" when `fallbackToPreview` is set, else "fileIcon". Blocks on reading the file;
// callers choose the thread.
QImage thumbnail(const QUrl& url, bool fallbackToPreview, QSize size);

// Whether a picture of `size` is one the program decodes: a valid, non-empty size of at most
// 16384 pixels on a side and 256 megapixels.
bool isDecodableImageSize(QSize size);

}  // namespace cofferix
