#include "browser/files/FilesGroups.h"

#include <algorithm>

namespace cofferix {

FilesGroups::FilesGroups() : FilesGroups(extensionCategories()) {}

FilesGroups::FilesGroups(std::vector<ExtentionsCategory> categories)
    : m_categories(std::move(categories)) {}

QString FilesGroups::categoryOf(const QString& fileExtension) const {
    for (const ExtentionsCategory& category : m_categories) {
        const bool listed = std::any_of(
            category.extentions.begin(), category.extentions.end(), [&](const QString& known) {
                return known.compare(fileExtension, Qt::CaseInsensitive) == 0;
            });
        if (listed) {
            return category.title;
        }
    }
    return QStringLiteral("other");
}

void FilesGroups::add(const QString& fileExtension, std::int64_t size) {
    const QString name = categoryOf(fileExtension);
    const auto group =
        std::find_if(m_results.begin(), m_results.end(),
                     [&](const FilesGroup& known) { return known.category == name; });
    if (group != m_results.end()) {
        group->numberOfFiles += 1;
        group->totalSizeOfFiles += size;
        return;
    }
    m_results.push_back(FilesGroup{name, size, 1});
}

}  // namespace cofferix
