#include "browser/files/BrowserItemRemoval.h"

#include <QFile>

#include "browser/files/FileOperations.h"
#include "browser/files/FileUtilities.h"
#include "common/CommonError.h"

namespace cofferix {

namespace {

QString describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CommonError& common) {
        return common.errorDescription();
    } catch (const std::exception& other) {
        return QString::fromLocal8Bit(other.what());
    } catch (...) {
        return CommonError::unknown().errorDescription();
    }
}

}  // namespace

void BrowserItemRemoval::removeItemsInBackground(
    QStringList paths, std::function<void(std::optional<QString>)> completion) {
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls << fileUrl(std::filesystem::path(QFile::encodeName(path).toStdString()));
    }
    cofferix::removeItemsInBackground(
        urls, nullptr, [completion = std::move(completion)](const FileOperationResult& result) {
            if (completion) {
                completion(result.succeeded() ? std::nullopt
                                              : std::optional<QString>(describe(result.error)));
            }
        });
}

}  // namespace cofferix
