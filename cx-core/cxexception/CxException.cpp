/*
 * Builds an error's code and text once, at construction, and logs them there, so that the
 * accessors only return stored values.
 */
#include "cxexception/CxException.h"

#include <iomanip>
#include <sstream>

#include "cxlog/Log.h"

namespace cxexception {

CxException::CxException(std::uint8_t category, std::uint32_t type,
                         std::optional<std::string> message, cxlog::Level level)
    : m_category(category),
      m_type(type),
      m_code(generateErrorCode(category, type)),
      m_message(generateErrorMessage(category, type, message)) {
    // The text may name files of a locker: above debug only the code is written.
    if (level == cxlog::Level::off) {
        return;
    }
    // At error level with a message two lines are written, the bare code here and the full text at
    // debug level. Without a message the two would be equal, so one is enough.
    if (level <= cxlog::Level::debug || !message) {
        cxlog::log(level, "cxexception", "{}", m_message);
        return;
    }
    cxlog::log(level, "cxexception", "{}", generateErrorMessage(category, type, std::nullopt));
    cxlog::log(cxlog::Level::debug, "cxexception", "{}", m_message);
}

std::uint32_t CxException::generateErrorCode(std::uint8_t category, std::uint32_t type) noexcept {
    return static_cast<std::uint32_t>(category) * 100000u + type;
}

std::string CxException::generateErrorMessage(std::uint8_t category, std::uint32_t type,
                                              const std::optional<std::string>& message) {
    std::ostringstream out;
    // Category 7 with type 2002 reads "Error 07-02002". The width applies to one output only and
    // is set again for the type, while the fill character stays.
    out << "Error " << std::setfill('0') << std::setw(2) << static_cast<unsigned>(category) << '-'
        << std::setw(5) << type;
    if (message) {
        out << ": " << *message;
    }
    return out.str();
}

}  // namespace cxexception
