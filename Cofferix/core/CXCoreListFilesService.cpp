#include "core/CXCoreListFilesService.h"

#include <limits>

#include "VexoLogger/Logger.h"

namespace cofferix {

CXCoreListFilesService::CXCoreListFilesService(std::shared_ptr<CXCoreClientProtocol> client)
    : CXCoreListFilesService(std::move(client), vexo::appLogger()) {}

CXCoreListFilesService::CXCoreListFilesService(std::shared_ptr<CXCoreClientProtocol> client,
                                               vexo::Logger& logger)
    : m_client(std::move(client)), m_logger(logger) {}

rx::Observable<std::vector<CXCoreFileInfo>> CXCoreListFilesService::listFiles(
    const QString& lockerLocalPath) {
    const std::weak_ptr<CXCoreClientProtocol> weakClient = m_client;
    vexo::Logger* logger = &m_logger;
    auto files = std::make_shared<std::vector<CXLockerFileInfo>>();
    return m_client->listLocalFiles(lockerLocalPath, std::numeric_limits<std::int32_t>::max())
        .flatMapLatest([weakClient, files, lockerLocalPath](const CXLockerFileInfoList& list) {
            *files = list.files;
            QStringList nodeIds;
            for (const auto& file : list.files) {
                if (file.vexoId) {
                    nodeIds.push_back(QString::fromStdString(file.vexoId->nodeId));
                }
            }
            const CXThumbnailInfoList none({}, std::nullopt);
            const auto client = weakClient.lock();
            if (!client) {
                return rx::Observable<CXThumbnailInfoList>::just(none);
            }
            return client->getThumbnails(nodeIds, lockerLocalPath).catchError([none](rx::Error) {
                return rx::Observable<CXThumbnailInfoList>::just(none);
            });
        })
        .map([files, logger](const CXThumbnailInfoList& thumbnails) {
            std::vector<CXCoreFileInfo> result;
            for (const auto& file : *files) {
                std::optional<QByteArray> icon;
                if (file.vexoId) {
                    for (const auto& thumbnail : thumbnails.thumbnails) {
                        if (thumbnail.id == file.vexoId->nodeId) {
                            if (thumbnail.icon) {
                                icon = QByteArray(
                                    reinterpret_cast<const char*>(thumbnail.icon->data()),
                                    static_cast<qsizetype>(thumbnail.icon->size()));
                            }
                            break;
                        }
                    }
                }
                try {
                    result.push_back(CXCoreFileInfo::make(file, std::move(icon)));
                } catch (const std::exception& error) {
                    logger->error(std::string("Fail to create CXCoreFileInfo: ") + error.what(),
                                  vexo::LogCall{.function = "listFiles(lockerLocalPath:)"});
                }
            }
            return result;
        });
}

}  // namespace cofferix
