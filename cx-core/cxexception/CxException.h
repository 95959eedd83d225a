#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "cxlog/Level.h"

namespace cxexception {

// Base of every error the core library reports. The numeric code is
// category * 100000 + type; the text reads "Error CC-TTTTT[: message]".
// Building one writes its code into the log category "cxexception" at the given level, and
// its whole text, which may name files, at debug level.
// Plain value: copyable, throwable from any thread.
class CxException : public std::exception {
public:
    CxException(std::uint8_t category, std::uint32_t type, std::optional<std::string> message,
                cxlog::Level level);
    ~CxException() override = default;

    const char* what() const noexcept override { return m_message.c_str(); }

    std::uint8_t errorCategory() const noexcept { return m_category; }
    std::uint32_t errorType() const noexcept { return m_type; }
    std::uint32_t errorCode() const noexcept { return m_code; }

    // No guard against overlap: a type of 100000 or more reaches into the next category's codes.
    static std::uint32_t generateErrorCode(std::uint8_t category, std::uint32_t type) noexcept;
    static std::string generateErrorMessage(std::uint8_t category, std::uint32_t type,
                                            const std::optional<std::string>& message);

private:
    std::uint8_t m_category;
    std::uint32_t m_type;
    std::uint32_t m_code;
    std::string m_message;
};

}  // namespace cxexception
