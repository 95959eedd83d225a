#pragma once

#include <QJsonObject>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "core/CXCoreErrorType.h"

struct CXErrorInfo;

namespace cofferix {

// The core's error record in the application's terms: the typed code and the core's own message
// (for logs, never shown).
struct CXCoreErrorInfo {
    CXCoreErrorType type = CXCoreErrorType::unknown;
    QString internalMessage;

    // {"type": code, "internalMessage": text}; `unknown` is stored as -1.
    QJsonObject toJson() const;
    // Throws CXCoreDecodingError, also for a code the table does not list.
    static CXCoreErrorInfo fromJson(const QJsonObject& object);

    bool operator==(const CXCoreErrorInfo&) const = default;
};

// The failure of a call into the core. An immutable value, delivered as a stream's error; safe to
// copy and read on any thread.
class CXCoreError : public std::exception {
public:
    enum class Case { clientNotInitialised, tokenNotFound, executionError, unknownError };

    static CXCoreError clientNotInitialised() { return CXCoreError(Case::clientNotInitialised); }
    static CXCoreError tokenNotFound() { return CXCoreError(Case::tokenNotFound); }
    static CXCoreError executionError(CXCoreErrorInfo info);
    static CXCoreError unknownError(QString message);
    // None for no record; else `executionError` with the record's code (`unknown` when the table
    // lacks it) and message.
    static std::optional<CXCoreError> fromErrorInfo(const std::optional<CXErrorInfo>& record);
    static CXCoreError fromErrorInfo(const CXErrorInfo& record);

    Case kind() const { return m_case; }
    // Only for `executionError`.
    const std::optional<CXCoreErrorInfo>& info() const { return m_info; }
    // Only for `unknownError`.
    const QString& message() const { return m_message; }
    // True for `tokenNotFound` and for `executionError` of type `cxNetUnauthorized`.
    bool isTokenError() const;

    // The text for the user, from the string table the shell installed.
    QString errorDescription() const;
    // The case, code and internal message, for logs.
    const char* what() const noexcept override { return m_what.c_str(); }

    // One key per case: {"clientNotInitialised": {}}, {"executionError": {"info": {...}}}, ...
    QJsonObject toJson() const;
    // Exactly one case key, else CXCoreDecodingError (as for an unlisted code).
    static CXCoreError fromJson(const QJsonObject& object);

    bool operator==(const CXCoreError& other) const;

private:
    explicit CXCoreError(Case kind, std::optional<CXCoreErrorInfo> info = std::nullopt,
                         QString message = {});

    Case m_case;
    std::optional<CXCoreErrorInfo> m_info;
    QString m_message;
    std::string m_what;
};

// The string-table look-up of the error texts; by default the key itself. The shell installs
// the application's main table at start-up. Safe from any thread.
void setCoreErrorTextLookup(std::function<QString(const QString& key)> lookup);

// The text of a failure with the core's own in the user's words: a CXCoreError's
// errorDescription(), anything else as describeError() reads it. Safe from any thread.
QString describeCoreError(const std::exception_ptr& error);

// The text an alert shows for a failure: a CXCoreError's or a CommonError's errorDescription(),
// CommonError::unknown()'s for anything else. Never the technical text (errorText()), which
// holds URLs and transport codes and belongs in the log. Safe from any thread.
QString userErrorText(const std::exception_ptr& error);

}  // namespace cofferix
