/*
 * Turns failures of the core into one value type and gives that value its three outward forms: a
 * line for logs, a text for the user and a JSON object for storage. The factories keep one
 * invariant that the rest depends on: an error info is present exactly when the case is
 * `executionError`, so code that has checked the case may dereference it. User texts go through a
 * replaceable look-up shared by the whole process and guarded by a mutex. Records coming from the
 * core are read leniently, an unlisted code becoming `unknown`, while stored JSON is read strictly
 * and an unlisted code throws.
 */
#include "core/CXCoreError.h"

#include <mutex>

#include "common/CommonError.h"
#include "common/ErrorText.h"
#include "core/JsonDecoding.h"
#include "cxinterface/CXErrorInfo.h"
#include "rx/Event.h"

namespace cofferix {

namespace {

// A function-local static is built on first use and its initialisation is thread-safe, so the
// look-up can be set or used while other static objects are still being constructed.
std::mutex& lookupMutex() {
    static std::mutex mutex;
    return mutex;
}

// To be touched only while lookupMutex() is held. The reference itself gives no protection.
std::function<QString(const QString&)>& lookupSlot() {
    static std::function<QString(const QString&)> lookup;
    return lookup;
}

// Copies the function under the lock and calls it after the lock is released. The look-up may
// therefore take its time, or even call setCoreErrorTextLookup, without a deadlock, and a
// replacement made meanwhile does not destroy the function being run.
QString lookUp(const QString& key) {
    std::function<QString(const QString&)> lookup;
    {
        std::lock_guard lock(lookupMutex());
        lookup = lookupSlot();
    }
    // With no look-up installed the caller gets the key back, for example "504401".
    return lookup ? lookup(key) : key;
}

// These strings serve both the log text and the JSON keys. They must stay equal to the list in
// CXCoreError::fromJson, or stored errors can no longer be read back.
const char* caseKey(CXCoreError::Case kind) {
    switch (kind) {
        case CXCoreError::Case::clientNotInitialised:
            return "clientNotInitialised";
        case CXCoreError::Case::tokenNotFound:
            return "tokenNotFound";
        case CXCoreError::Case::executionError:
            return "executionError";
        case CXCoreError::Case::unknownError:
            return "unknownError";
    }
    // Reached only for a value outside the enumeration. Leaving `default` out of the switch lets
    // the compiler warn when a new case is not handled.
    return "unknownError";
}

}  // namespace

// Replaces the previous look-up for every thread. An empty function brings back the default, the
// key itself.
void setCoreErrorTextLookup(std::function<QString(const QString& key)> lookup) {
    std::lock_guard lock(lookupMutex());
    lookupSlot() = std::move(lookup);
}

QJsonObject CXCoreErrorInfo::toJson() const {
    return QJsonObject{{QStringLiteral("type"), coreErrorCode(type)},
                       {QStringLiteral("internalMessage"), internalMessage}};
}

CXCoreErrorInfo CXCoreErrorInfo::fromJson(const QJsonObject& object) {
    const std::int32_t code = json::requiredInt32(object, "type");
    // Accepts -1 as well as the listed codes, so an `unknown` written by toJson reads back as
    // `unknown`. A code such as 504402, which the table does not list, throws instead of being
    // turned into `unknown`.
    const auto type = coreErrorTypeFromCode(code);
    if (!type) {
        throw CXCoreDecodingError(
            CXCoreDecodingError::Kind::dataCorrupted,
            "Cannot initialize CXCoreErrorType from invalid value " + std::to_string(code));
    }
    return CXCoreErrorInfo{*type, json::requiredString(object, "internalMessage")};
}

CXCoreError::CXCoreError(Case kind, std::optional<CXCoreErrorInfo> info, QString message)
    : m_case(kind), m_info(std::move(info)), m_message(std::move(message)) {
    // The log text is built once here because what() is noexcept and hands out a pointer into the
    // object, so the string has to live as long as the error does.
    m_what = std::string("CXCoreError.") + caseKey(kind);
    // Reads the members, since the parameters have been moved from. Code 504401 with the message
    // "expired" gives "CXCoreError.executionError(504401 cxNetUnauthorized): expired".
    if (m_info) {
        m_what += "(" + std::to_string(coreErrorCode(m_info->type)) + " " +
                  coreErrorTypeName(m_info->type) + "): " + m_info->internalMessage.toStdString();
    } else if (kind == Case::unknownError) {
        m_what += ": " + m_message.toStdString();
    }
}

CXCoreError CXCoreError::executionError(CXCoreErrorInfo info) {
    return CXCoreError(Case::executionError, std::move(info));
}

CXCoreError CXCoreError::unknownError(QString message) {
    return CXCoreError(Case::unknownError, std::nullopt, std::move(message));
}

// Never fails on a code: one the table lacks becomes `unknown`. The number itself is then lost,
// and the log text shows -1 with the core's message.
CXCoreError CXCoreError::fromErrorInfo(const CXErrorInfo& record) {
    return executionError(CXCoreErrorInfo{coreErrorTypeOrUnknown(record.code),
                                          QString::fromStdString(record.message)});
}

std::optional<CXCoreError> CXCoreError::fromErrorInfo(const std::optional<CXErrorInfo>& record) {
    if (!record) {
        return std::nullopt;
    }
    // Dereferencing selects the overload for a plain record, so this is no recursion. Its result
    // is wrapped in the optional.
    return fromErrorInfo(*record);
}

bool CXCoreError::isTokenError() const {
    // The case is tested before `m_info` is read, because the info is empty for the other cases.
    // Among the core's codes only 504401 counts; cxNetForbidden (504403), for instance, does not.
    return m_case == Case::tokenNotFound ||
           (m_case == Case::executionError && m_info->type == CXCoreErrorType::cxNetUnauthorized);
}

QString CXCoreError::errorDescription() const {
    // Order matters: the case test protects the read of `m_info` that follows it. Errors without a
    // usable code share one general text.
    if (m_case != Case::executionError || m_info->type == CXCoreErrorType::unknown) {
        return lookUp(QStringLiteral("cxcore_default_message"));
    }
    if (m_info->type == CXCoreErrorType::cxSyncNoWritePermission) {
        return lookUp(QStringLiteral("cxcore_error_sync_read_only"));
    }
    // The string-table key is the decimal code, so cxNetNotFound is looked up as "504404".
    // Changing a code in the table also changes the key its text is found under.
    return lookUp(QString::number(coreErrorCode(m_info->type)));
}

QJsonObject CXCoreError::toJson() const {
    // Stays an empty object for the two cases without data, so each case has the same shape of one
    // key with an object under it.
    QJsonObject payload;
    if (m_case == Case::executionError) {
        payload.insert(QStringLiteral("info"), m_info->toJson());
    } else if (m_case == Case::unknownError) {
        payload.insert(QStringLiteral("message"), m_message);
    }
    return QJsonObject{{QLatin1String(caseKey(m_case)), payload}};
}

CXCoreError CXCoreError::fromJson(const QJsonObject& object) {
    const QString key = json::singleCaseKey(
        object, {"clientNotInitialised", "tokenNotFound", "executionError", "unknownError"});
    // The payload is read as an object for every case, also for the two that take nothing from it.
    const QJsonObject payload = json::object(object.value(key), key.toLatin1().constData());
    if (key == QLatin1String("clientNotInitialised")) {
        return clientNotInitialised();
    }
    if (key == QLatin1String("tokenNotFound")) {
        return tokenNotFound();
    }
    if (key == QLatin1String("executionError")) {
        return executionError(CXCoreErrorInfo::fromJson(json::requiredObject(payload, "info")));
    }
    // The key is one of the four names passed above and three have been dealt with, so only
    // `unknownError` is left. A fifth case would need its own branch before this line.
    return unknownError(json::requiredString(payload, "message"));
}

bool CXCoreError::operator==(const CXCoreError& other) const {
    // `m_what` is left out because it is derived entirely from these three members.
    return m_case == other.m_case && m_info == other.m_info && m_message == other.m_message;
}

QString describeCoreError(const std::exception_ptr& error) {
    if (const auto core = rx::errorAs<CXCoreError>(error)) {
        return core->errorDescription();
    }
    // Unlike userErrorText, this passes every other failure, a CommonError included, on to
    // describeError.
    return describeError(error);
}

QString userErrorText(const std::exception_ptr& error) {
    if (const auto core = rx::errorAs<CXCoreError>(error)) {
        return core->errorDescription();
    }
    if (const auto common = rx::errorAs<CommonError>(error)) {
        return common->errorDescription();
    }
    // The details of an unrecognised failure are dropped on purpose here, so that only prepared
    // text reaches an alert.
    return CommonError::unknown().errorDescription();
}

}  // namespace cofferix
