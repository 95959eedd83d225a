#pragma once

#include <stdexcept>
#include <string>

namespace cofferix {

// A failure of a locker's file database. The message names no file of the locker.
class FileDatabaseError : public std::runtime_error {
public:
    enum class Code {
        openFailed,    // the database did not open, even when made anew
        removeFailed,  // a file of a database that did not open could not be removed
        writeFailed,   // a transaction failed and was rolled back
        readFailed,    // the records could not be read
    };

    FileDatabaseError(Code code, const std::string& message)
        : std::runtime_error(message), m_code(code) {}

    Code code() const { return m_code; }

private:
    Code m_code;
};

}  // namespace cofferix
