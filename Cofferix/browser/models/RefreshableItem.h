#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace cofferix {

// A selection in a name field, in the text's UTF-16 positions as QLineEdit counts them.
struct TextRange {
    int location = 0;
    int length = 0;

    bool operator==(const TextRange&) const = default;
};

// What a file view keeps of an item's in-place rename across a reload; shared by reference
// (std::shared_ptr) between the data source and the rename. Main thread only.
struct RefreshableItem {
    QUrl url;
    // Whether the item's name field is, or is to be, in editing mode after the reload.
    bool isEditable = false;
    // None keeps the editor's default selection.
    std::optional<TextRange> selectedRange;
    // The text typed so far; none shows the file name.
    std::optional<QString> stringValue;
};

}  // namespace cofferix
