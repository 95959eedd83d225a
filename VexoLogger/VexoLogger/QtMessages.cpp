/*
 * Routes Qt's own messages into the application's log by mapping each Qt message type to a level
 * of appLogger.
 */
#include "VexoLogger/QtMessages.h"

#include <QString>
#include <QtGlobal>

#include "VexoLogger/Logger.h"
#include "VexoLogger/VexoLogWriter.h"

namespace vexo {

namespace {

void toAppLogger(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Qt may give no function name or line; a null name becomes an empty string, and a line of
    // zero or less becomes 0.
    LogCall call{.function = context.function != nullptr ? context.function : "",
                 .line = context.line > 0 ? static_cast<unsigned>(context.line) : 0u};
    const std::string message = text.toStdString();
    switch (type) {
        case QtDebugMsg:
            appLogger().debug(message, std::move(call));
            break;
        case QtInfoMsg:
            appLogger().info(message, std::move(call));
            break;
        case QtWarningMsg:
            appLogger().warning(message, std::move(call));
            break;
        case QtCriticalMsg:
            appLogger().error(message, std::move(call));
            break;
        case QtFatalMsg:
            // Qt aborts the process once the handler returns from a fatal message, so this one is
            // logged synchronously and the logs are drained before returning.
            call.asynchronous = false;
            appLogger().error(message, std::move(call));
            drainLogs();
            break;
    }
}

}  // namespace

void installQtMessageHandler() {
    qInstallMessageHandler(toAppLogger);
}

}  // namespace vexo
