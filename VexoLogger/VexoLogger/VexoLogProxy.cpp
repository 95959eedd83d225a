/*
 * Filters each message by its bundle's current file level, then formats it and passes the line to
 * the writer.
 */
#include "VexoLogger/VexoLogProxy.h"

#include "VexoLogger/LoggerConfiguration.h"
#include "VexoLogger/VexoLogWriter.h"

namespace vexo {

VexoLogProxy::VexoLogProxy(VexoLogFormatter formatter, std::shared_ptr<VexoLogWriter> writer)
    : m_formatter(std::move(formatter)), m_writer(std::move(writer)) {}

void VexoLogProxy::log(const VexoLogMessage& message, bool asynchronous) {
    // Looked up for every message, so a level change applies from the next call. The message must
    // have a bundle.
    const LogLevel level = LoggerConfigurationTable::shared().fileLogLevel(*message.bundle());
    if (!passes(level, message.flag())) {
        return;
    }
    m_writer->write(m_formatter.format(message), asynchronous);
}

FileLoggerProtocol& VexoLogProxy::fileLogger() {
    return *m_writer;
}

}  // namespace vexo
