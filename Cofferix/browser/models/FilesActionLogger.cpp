/*
 * Builds one log line out of the action's name and the sizes of two URL lists, then sends it to
 * the logger as info or error. Both members share fileActionLine(), so the two lines differ only
 * in level, count name and the function they report; the URLs themselves stay out.
 */
#include "browser/models/FilesActionLogger.h"

#include "VexoLogger/Logger.h"

namespace cofferix {

namespace {

std::string fileActionLine(FileActionLogType action, const char* countName, qsizetype count,
                           qsizetype selected) {
    // One arg() call fills all four places in a single pass, so the numbers go in as strings.
    // Deleting 4 with 1 failure gives "Action type - delete, failed urls count - 1, selected urls
    // count - 4".
    return QStringLiteral("Action type - %1, %2 urls count - %3, selected urls count - %4")
        .arg(fileActionLogText(action), QLatin1String(countName), QString::number(count),
             QString::number(selected))
        .toStdString();
}

}  // namespace

QString fileActionLogText(FileActionLogType action) {
    switch (action) {
        case FileActionLogType::deleteAction:
            return QStringLiteral("delete");
        case FileActionLogType::copy:
            return QStringLiteral("copy");
    }
    return {};
}

// The logger is held by reference, so one passed in must outlive this object.
FilesActionLogger::FilesActionLogger(vexo::Logger* logger)
    : m_logger(logger ? *logger : vexo::appLogger()) {}

void FilesActionLogger::successMessage(FileActionLogType action, const QList<QUrl>& selectedUrls,
                                       const QList<QUrl>& succeededUrls) const {
    m_logger.info(fileActionLine(action, "succeeded", succeededUrls.size(), selectedUrls.size()),
                  vexo::LogCall{.function = "successMessage(action:selectedUrls:succeededUrls:)"});
}

void FilesActionLogger::writeFailure(FileActionLogType action, const QList<QUrl>& selectedUrls,
                                     const QList<QUrl>& failedUrls) const {
    // Names errorMessage, the template callers use, not this helper that it forwards to.
    m_logger.error(
        fileActionLine(action, "failed", failedUrls.size(), selectedUrls.size()),
        vexo::LogCall{.function = "errorMessage(action:error:selectedUrls:failedUrls:)"});
}

}  // namespace cofferix
