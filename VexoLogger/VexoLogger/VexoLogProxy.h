#pragma once

#include <memory>

#include "VexoLogger/FileLoggerProtocol.h"
#include "VexoLogger/VexoLogFormatter.h"
#include "VexoLogger/VexoLogMessage.h"

namespace vexo {

class VexoLogWriter;

class VexoLogProxyProtocol {
public:
    virtual ~VexoLogProxyProtocol() = default;
    // Drops the message unless its bundle's file level passes its flag; else formats it on the
    // calling thread and hands the line on. Never fails, never throws.
    virtual void log(const VexoLogMessage& message, bool asynchronous) = 0;
    virtual FileLoggerProtocol& fileLogger() = 0;
};

// Filters, formats and hands lines to the writer of its folder. Safe from any thread.
class VexoLogProxy final : public VexoLogProxyProtocol {
public:
    VexoLogProxy(VexoLogFormatter formatter, std::shared_ptr<VexoLogWriter> writer);

    void log(const VexoLogMessage& message, bool asynchronous) override;
    FileLoggerProtocol& fileLogger() override;

    const VexoLogFormatter& formatter() const { return m_formatter; }

private:
    VexoLogFormatter m_formatter;
    std::shared_ptr<VexoLogWriter> m_writer;
};

}  // namespace vexo
