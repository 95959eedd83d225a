#include "core/CXCoreListFilesService.h"

#include <algorithm>
#include <limits>

#include "VexoLogger/Logger.h"

namespace cofferix {

CXCoreListFilesService::CXCoreListFilesService(std::shared_ptr<CXCoreClientProtocol> client)
    : CXCoreListFilesService(std::move(client), vexo::appLogger()) {}

CXCoreListFilesService::CXCoreListFilesService(std::shared_ptr<CXCoreClientProtocol> client,
                                               vexo::Logger& logger)
    : m_client(std::move(client)), m_logger(logger) {}

namespace {

// The records in their order, each with the icon of the first thumbnail of its node; records
// without a cloud identity are left out with one error line each.
std::vector<CXCoreFileInfo> build(const std::vector<CXLockerFileInfo>& files,
                                  const CXThumbnailInfoList& thumbnails, vexo::Logger& logger) {
    std::vector<CXCoreFileInfo> result;
    for (const auto& file : files) {
        std::optional<QByteArray> icon;
        if (file.vexoId) {
            const auto found =
                std::find_if(thumbnails.thumbnails.begin(), thumbnails.thumbnails.end(),
                             [&](const CXThumbnailInfo& thumbnail) {
                                 return thumbnail.id == file.vexoId->nodeId;
                             });
            if (found != thumbnails.thumbnails.end() && found->icon) {
                icon = QByteArray(reinterpret_cast<const char*>(found->icon->data()),
                                  static_cast<qsizetype>(found->icon->size()));
            }
        }
        try {
            result.push_back(CXCoreFileInfo::make(file, std::move(icon)));
        } catch (const std::exception& error) {
            logger.error(std::string("Fail to create CXCoreFileInfo: ") + error.what(),
                         vexo::LogCall{.function = "listFiles(lockerLocalPath:)"});
        }
    }
    return result;
}

}  // namespace

rx::Observable<std::vector<CXCoreFileInfo>> CXCoreListFilesService::listFiles(
    const QString& lockerLocalPath) {
    const std::weak_ptr<CXCoreClientProtocol> weakClient = m_client;
    vexo::Logger* logger = &m_logger;
    return m_client->listLocalFiles(lockerLocalPath, std::numeric_limits<std::int32_t>::max())
        .flatMapLatest([weakClient, logger, lockerLocalPath](const CXLockerFileInfoList& list) {
            QStringList nodeIds;
            for (const auto& file : list.files) {
                if (file.vexoId) {
                    nodeIds.push_back(QString::fromStdString(file.vexoId->nodeId));
                }
            }
            // Thumbnails never fail the listing.
            const CXThumbnailInfoList none({}, std::nullopt);
            const auto client = weakClient.lock();
            auto thumbnails =
                client
                    ? client->getThumbnails(nodeIds, lockerLocalPath).catchError([none](rx::Error) {
                          return rx::Observable<CXThumbnailInfoList>::just(none);
                      })
                    : rx::Observable<CXThumbnailInfoList>::just(none);
            return thumbnails.map([files = list.files, logger](const CXThumbnailInfoList& found) {
                return build(files, found, *logger);
            });
        });
}

}  // namespace cofferix
