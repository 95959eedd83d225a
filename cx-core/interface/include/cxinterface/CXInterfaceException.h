#pragma once

#include <exception>
#include <string>
#include <utility>

// Raised by the interface only when the interface itself fails (a conversion runs out of
// memory); failures of the core come back as error records. The name and the reason are both
// the text of the failure that caused it.
class CXInterfaceException : public std::exception {
public:
    explicit CXInterfaceException(std::string text) : m_text(std::move(text)) {}

    const std::string& name() const noexcept { return m_text; }
    const std::string& reason() const noexcept { return m_text; }
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    std::string m_text;
};
