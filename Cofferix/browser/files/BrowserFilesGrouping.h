#pragma once

#include "analytics/FilesGrouping.h"

namespace cofferix {

// The analytics' grouping over groupFilesByExtensions; groups that stopped at a failure become
// that failure.
class BrowserFilesGrouping final : public FilesGrouping {
public:
    void groupFilesByExtensions(const QList<QUrl>& urls,
                                std::function<void(FilesGroupingResult)> completion) override;
};

}  // namespace cofferix
