#pragma once

#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

#include "browser/files/ListedFile.h"
#include "storage/user/FileItem.h"

namespace cofferix {

// The file database's records of a listing: every entry but the folders in listing order, then
// the folders in listing order, each once, with a state derived from the records before it
// ("onloaded" without children, the children's common state, else "mixed"). Entries with an
// empty name are left out.
std::vector<FileItem> makeFileItems(const std::vector<ListedFile>& listing);

// What the browser shows in its kind column: the folder marker for a folder (a link is none),
// else the system's description of the item's type, none when it has no known type.
struct FileKind {
    bool isFolder = false;
    std::optional<QString> description;

    friend bool operator==(const FileKind&, const FileKind&) = default;
};

FileKind fileKind(const QUrl& url);

}  // namespace cofferix
