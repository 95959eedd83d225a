#pragma once

#include <memory>

#include "VexoLogger/VexoLogFileManager.h"
#include "VexoLogger/VexoLogFormatter.h"
#include "VexoLogger/VexoLogProxy.h"

namespace vexo {

class VexoLoggerFactoryProtocol {
public:
    virtual ~VexoLoggerFactoryProtocol() = default;
    virtual std::shared_ptr<VexoLogProxyProtocol> makeProxy(
        std::shared_ptr<VexoLogFileManager> manager) const = 0;
};

class VexoLoggerFactory final : public VexoLoggerFactoryProtocol {
public:
    // The application's line: date, bundle, level and queue label.
    const VexoLogFormatter::Options fileLogFormatterOptions{
        VexoLogFormatter::Options::date, VexoLogFormatter::Options::bundle,
        VexoLogFormatter::Options::level, VexoLogFormatter::Options::threadName};
    // Kept for a console log, which the application does not write.
    const VexoLogFormatter::Options consoleLogFormatterOptions{127};

    static constexpr const char* lineDateFormat = "yyyy-MM-dd HH:mm:ss.SSS Z";

    // A proxy over the one writer of the manager's folder and names.
    std::shared_ptr<VexoLogProxyProtocol> makeProxy(
        std::shared_ptr<VexoLogFileManager> manager) const override;
};

}  // namespace vexo
