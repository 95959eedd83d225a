#pragma once

#include <QImage>
#include <QRandomGenerator>
#include <vector>

#include "browser/models/FileViewModel.h"
#include "browser/models/PreviewFile.h"

namespace cofferix {

// One picture for several files: a pile of the first five entries' images, the first at the
// bottom, each tilted by a whole number of degrees from 0 to 14 (positive for even positions,
// negative for odd ones), on a transparent canvas of `width` × `height` points at two pixels per
// point. An entry's image is a model's decoded `iconString`, else its thumbnail, and a preview
// file's "preview" for a folder, else its thumbnail ("fileIcon" as the last resort). One entry
// gives its own image unchanged; none, a transparent canvas. `random` draws the
// tilts. Reads the files' thumbnails: callers choose the thread (a model's only on the main).
QImage makeStackedPreview(const std::vector<FileViewModelPtr>& files, int width, int height,
                          QRandomGenerator& random = *QRandomGenerator::global());
QImage makeStackedPreview(const std::vector<PreviewFile>& files, int width, int height,
                          QRandomGenerator& random = *QRandomGenerator::global());

// The tilts of a pile of `count` entries, in degrees, drawn in order from `random`.
std::vector<int> stackedPreviewTilts(std::size_t count, QRandomGenerator& random);

}  // namespace cofferix
