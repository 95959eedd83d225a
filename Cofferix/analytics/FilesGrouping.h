#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

namespace cofferix {

// The files of one category among those grouped.
struct FilesGroup {
    QString category;
    std::int64_t totalSizeOfFiles = 0;
    std::int64_t numberOfFiles = 0;

    bool operator==(const FilesGroup&) const = default;
};

// Why the files could not be grouped, in the user's words.
struct FilesGroupingError {
    QString localizedDescription;
};

using FilesGroupingResult = std::variant<std::vector<FilesGroup>, FilesGroupingError>;

// Groups files by the category of their extension, in the background.
class FilesGrouping {
public:
    virtual ~FilesGrouping() = default;
    // `completion` runs once, on the main queue.
    virtual void groupFilesByExtensions(const QList<QUrl>& urls,
                                        std::function<void(FilesGroupingResult)> completion) = 0;
};

}  // namespace cofferix
