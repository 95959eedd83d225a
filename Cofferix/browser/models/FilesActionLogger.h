#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace vexo {
class Logger;
}

namespace cofferix {

// The file action a log line reports.
enum class FileActionLogType { deleteAction = 0, copy = 1 };

// "delete" or "copy".
QString fileActionLogText(FileActionLogType action);

// The two lines written after a file action, through `logger` (the application's logger when
// none is given). Safe from any thread.
class FilesActionLogger {
public:
    explicit FilesActionLogger(vexo::Logger* logger = nullptr);

    // At level Info: "Action type - copy, succeeded urls count - 3, selected urls count - 5".
    void successMessage(FileActionLogType action, const QList<QUrl>& selectedUrls,
                        const QList<QUrl>& succeededUrls) const;
    // At level Error: "Action type - delete, failed urls count - 2, selected urls count - 2".
    // The error itself is never written.
    template <class Error>
    void errorMessage(FileActionLogType action, const Error&, const QList<QUrl>& selectedUrls,
                      const QList<QUrl>& failedUrls) const {
        writeFailure(action, selectedUrls, failedUrls);
    }

private:
    void writeFailure(FileActionLogType action, const QList<QUrl>& selectedUrls,
                      const QList<QUrl>& failedUrls) const;

    vexo::Logger& m_logger;
};

}  // namespace cofferix
