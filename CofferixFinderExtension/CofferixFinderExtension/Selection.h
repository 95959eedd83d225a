#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace cofferixfinder {

// What a file manager hands the helper: the selected paths, or why the selection is refused
// whole (one line for standard error).
struct Selection {
    QList<QByteArray> paths;
    std::optional<QString> refusal;
};

// File managers show the entry everywhere: only a path that is absolute and lies, once "." and
// ".." are resolved by name, below "/home/" or at or below `home` is handed over. A `home` that
// is not absolute, or is "/", counts for nothing.
[[nodiscard]] bool isInHomeFolders(const QByteArray& path, const QByteArray& home);

// The paths as given on the command line (a Dolphin service menu's %F).
Selection selectionFromPaths(const QList<QByteArray>& paths, const QByteArray& home);

// Nautilus's NAUTILUS_SCRIPT_SELECTED_URIS: one URI a line. Only "file:" URIs of this host
// (none, "localhost" or `hostName`) count; each path is percent-decoded to its bytes.
Selection selectionFromURIs(const QByteArray& uris, const QByteArray& home,
                            const QString& hostName);

}  // namespace cofferixfinder
