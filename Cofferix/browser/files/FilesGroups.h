#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "analytics/FilesGrouping.h"
#include "browser/files/ExtentionsCategory.h"

namespace cofferix {

// Files counted per category of their extension: one group per category met, in the order each
// was first met. One walk fills one instance on one thread; not synchronised.
class FilesGroups {
public:
    // Over the application's table (extensionCategories()) unless given another.
    FilesGroups();
    explicit FilesGroups(std::vector<ExtentionsCategory> categories);

    // Counts a file of `fileExtension` (without the dot, possibly empty) and `size` bytes, added
    // as given, towards the first category that lists the extension (compared without regard to
    // case, independently of the locale), or towards "other".
    void add(const QString& fileExtension, std::int64_t size);

    const std::vector<FilesGroup>& results() const { return m_results; }

private:
    QString categoryOf(const QString& fileExtension) const;

    std::vector<ExtentionsCategory> m_categories;
    std::vector<FilesGroup> m_results;
};

}  // namespace cofferix
