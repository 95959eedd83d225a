/*
 * Passes log calls made on the interface class to the core logger. The methods for the six levels
 * hand their core counterpart to forward, which converts the text and makes the call. initialize
 * converts the optional file path itself, because it also has to return the core's answer.
 */
#include "cxinterface/CXCxloggerInterface.h"

#include "cxbridge/Convert.h"
#include "cxbridge/ExceptionTranslation.h"
#include "cxcore/CxloggerInterface.h"

namespace {

template <typename Write>
void forward(Write write, const std::string& message) {
    // The conversion sits inside the lambda, so a failed string copy goes through
    // translateExceptions just like a failure in the logger.
    bridge::translateExceptions([&] { write(bridge::convert(message)); });
}

}  // namespace

bool CXCxloggerInterface::initialize(const std::optional<std::string>& logFilePath,
                                     bool debugMode) {
    // An absent path reaches the core as absent, while an empty one arrives as a present, empty
    // string.
    return bridge::translateExceptions([&] {
        return cxcore::CxloggerInterface::initialize(bridge::convert(logFilePath), debugMode);
    });
}

void CXCxloggerInterface::trace(const std::string& message) {
    forward(cxcore::CxloggerInterface::trace, message);
}
void CXCxloggerInterface::debug(const std::string& message) {
    forward(cxcore::CxloggerInterface::debug, message);
}
void CXCxloggerInterface::info(const std::string& message) {
    forward(cxcore::CxloggerInterface::info, message);
}
void CXCxloggerInterface::warning(const std::string& message) {
    forward(cxcore::CxloggerInterface::warning, message);
}
void CXCxloggerInterface::error(const std::string& message) {
    forward(cxcore::CxloggerInterface::error, message);
}
void CXCxloggerInterface::critical(const std::string& message) {
    forward(cxcore::CxloggerInterface::critical, message);
}
