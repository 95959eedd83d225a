#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace cofferix {

// One category of files by extension (spelled as the stored records spell it).
struct ExtentionsCategory {
    QString title;
    // Extensions without the dot.
    QStringList extentions;

    bool operator==(const ExtentionsCategory&) const = default;
};

// The categories of a JSON object of titles to arrays of extensions, one per key. The keys come
// in QJsonObject's sorted order, so the table's order (which decides the category of an
// extension listed twice) is fixed. Text that is not such an object, or a key whose value is not
// an array, gives an empty table; an element of an array that is not text is skipped.
std::vector<ExtentionsCategory> decodeExtensionCategories(const QString& json);

// The table of the remote-configuration value "EXTENSION_CATEGORIES", decoded on first use and
// kept for the run; safe for concurrent first use.
const std::vector<ExtentionsCategory>& extensionCategories();

}  // namespace cofferix
