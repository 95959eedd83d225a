/*
 * Joins a formatter with the file options and line date to a writer; each call makes a new proxy,
 * while the writer behind it is shared.
 */
#include "VexoLogger/VexoLoggerFactory.h"

#include "VexoLogger/VexoLogWriter.h"

namespace vexo {

std::shared_ptr<VexoLogProxyProtocol> VexoLoggerFactory::makeProxy(
    std::shared_ptr<VexoLogFileManager> manager) const {
    return std::make_shared<VexoLogProxy>(VexoLogFormatter(fileLogFormatterOptions, lineDateFormat),
                                          VexoLogWriter::shared(std::move(manager)));
}

}  // namespace vexo
