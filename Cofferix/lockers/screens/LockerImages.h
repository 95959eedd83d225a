#pragma once

#include <QString>
#include <vector>

namespace cofferix {

// Every picture the lockers' screens show, by its resource path. The screens name their pictures
// only through here, so the check of the program's resources covers each one. The resource files
// are registered first: loadLockerScreenImages() (this library's lockerscreens.qrc) and
// loadCreationPanelImages() (the create-locker panel's creation.qrc).
namespace lockerimages {

inline constexpr char allowFuse[] = ":/lockers/images/allowFuse.svg";
inline constexpr char deletionPreview[] = ":/lockers/images/preview_cloud.svg";
inline constexpr char offloadedFileOpen[] = ":/lockers/images/open_offload_alert_icon.svg";

// The create-locker panel's picture of the name its view model gives ("preview_cloud", ...).
inline QString creationImage(const QString& name) {
    return QStringLiteral(":/lockers/creation/") + name + QStringLiteral(".svg");
}
inline constexpr char creationFolder[] = "folder32";
inline constexpr char creationCloudPreview[] = "preview_cloud";
inline constexpr char creationLocalPreview[] = "preview_local";

inline std::vector<QString> all() {
    return {QLatin1String(allowFuse),
            QLatin1String(deletionPreview),
            QLatin1String(offloadedFileOpen),
            creationImage(QLatin1String(creationFolder)),
            creationImage(QLatin1String(creationCloudPreview)),
            creationImage(QLatin1String(creationLocalPreview))};
}

}  // namespace lockerimages

// Registers the resources of the lockers' screens once; any thread.
void loadLockerScreenImages();
// Registers the create-locker panel's resources once; any thread. In the panel's library.
void loadCreationPanelImages();

}  // namespace cofferix
