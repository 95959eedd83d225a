/*
 * Keeps the logging behind the decode() and encode() templates out of their header, which needs
 * just a forward declaration of the logger.
 */
#include "api/ResponseDecoding.h"

#include "VexoLogger/Logger.h"

namespace cofferix {

void logDecodeFailure(vexo::Logger& logger, const std::string& name) {
    logger.error("Error: trying to decode " + name,
                 vexo::LogCall{.function = "decode(fromData:logIfError:)"});
}

void logEncodeFailure(vexo::Logger& logger, const std::string& name) {
    logger.error("Error: trying to encode " + name,
                 vexo::LogCall{.function = "encode(fromObject:)"});
}

vexo::Logger& decodeLogger() {
    return vexo::appLogger();
}

}  // namespace cofferix
