// The core's error codes as the application types them, shows them and stores them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <stdexcept>
#include <vector>

#include "StreamRecorder.h"
#include "common/CommonError.h"
#include "common/ErrorText.h"
#include "core/CXCoreError.h"
#include "core/JsonDecoding.h"
#include "cxinterface/CXErrorInfo.h"

namespace {

using namespace cofferix;
using coretest::executionError;

// One code and what the look-up should give for it.
struct CodeRow {
    std::int32_t code;
    std::optional<CXCoreErrorType> listed;  // none: no case of its own
};

class CodeToType : public testing::TestWithParam<CodeRow> {};

// Code -1 is listed, as unknown itself, while 0 has no entry. Both end up as unknown in an error
// made from a record, but only the look-up tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Codes, CodeToType,
    testing::Values(CodeRow{-1, CXCoreErrorType::unknown}, CodeRow{0, std::nullopt},
                    CodeRow{101003, std::nullopt},  // a gap between 101002 and 101004
                    CodeRow{101004, CXCoreErrorType::cryptoInvalidHexStringLength},
                    CodeRow{504401, CXCoreErrorType::cxNetUnauthorized},
                    CodeRow{400110, CXCoreErrorType::cxSyncNoWritePermission},
                    CodeRow{701004, CXCoreErrorType::cxCoreMissingToken},
                    CodeRow{1001000, CXCoreErrorType::cxJsonInvalidJsonDataType},
                    CodeRow{901006, CXCoreErrorType::cxCloudstorageFailedToPerformDownload},
                    CodeRow{704008, std::nullopt},  // a second sync of one locker
                    CodeRow{707003, std::nullopt}, CodeRow{707004, std::nullopt}));

// Checks two stages. For 704008 the look-up gives nothing, and the error made from the record then
// falls back to unknown while keeping the text "why".
TEST_P(CodeToType, RecordMapsToItsTypeOrUnknown) {
    const auto row = GetParam();
    EXPECT_EQ(coreErrorTypeFromCode(row.code), row.listed);
    const auto error = CXCoreError::fromErrorInfo(CXErrorInfo(row.code, "why"));
    // Stops here on a wrong case, since info() is dereferenced below.
    ASSERT_EQ(error.kind(), CXCoreError::Case::executionError);
    EXPECT_EQ(error.info()->type, row.listed.value_or(CXCoreErrorType::unknown));
    EXPECT_EQ(error.info()->internalMessage, QStringLiteral("why"));
}

TEST(CoreErrorTypes, TableHasEveryListedCodeOnce) {
    int listed = 0;
// The list macro expands this once per entry, checking code to type and type to name. Two entries
// sharing a code would fail, as the look-up can give only one type for it.
#define CX_COUNT(name, code)                                       \
    ++listed;                                                      \
    EXPECT_EQ(coreErrorTypeFromCode(code), CXCoreErrorType::name); \
    EXPECT_STREQ(coreErrorTypeName(CXCoreErrorType::name), #name);
    CX_CORE_ERROR_TYPES(CX_COUNT)
#undef CX_COUNT
    EXPECT_EQ(listed, kCXCoreErrorTypeListedCount);
    // The opposite direction, from type to code, on which the stored form depends.
    EXPECT_EQ(coreErrorCode(CXCoreErrorType::cxNetUnauthorized), 504401);
    EXPECT_EQ(coreErrorCode(CXCoreErrorType::unknown), -1);
}

TEST(CoreErrors, NoRecordIsNoError) {
    // The overload for an optional record hands absence on, so a call that brought no record does
    // not turn into an unknown error.
    EXPECT_FALSE(CXCoreError::fromErrorInfo(std::optional<CXErrorInfo>()).has_value());
}

TEST(CoreErrors, EqualityGoesByCaseTypeAndMessage) {
    const auto a = executionError(CXCoreErrorType::cxCoreMissingToken, "one");
    EXPECT_EQ(a, executionError(CXCoreErrorType::cxCoreMissingToken, "one"));
    // The message takes part in equality, so tests that compare whole errors check the text as
    // well as the type.
    EXPECT_NE(a, executionError(CXCoreErrorType::cxCoreMissingToken, "two"));
    EXPECT_NE(a, executionError(CXCoreErrorType::cxNetUnauthorized, "one"));
    EXPECT_EQ(CXCoreError::unknownError("x"), CXCoreError::unknownError("x"));
    EXPECT_NE(CXCoreError::unknownError("x"), CXCoreError::unknownError("y"));
    EXPECT_NE(CXCoreError::clientNotInitialised(), CXCoreError::tokenNotFound());
}

TEST(CoreErrors, TokenErrorsAreTheMissingTokenAndTheRefusedOne) {
    EXPECT_TRUE(CXCoreError::tokenNotFound().isTokenError());
    EXPECT_TRUE(executionError(CXCoreErrorType::cxNetUnauthorized, "").isTokenError());
    EXPECT_FALSE(CXCoreError::clientNotInitialised().isTokenError());
    // The type decides and not the text: an unknown error that merely mentions 504401 sets off no
    // renewal.
    EXPECT_FALSE(CXCoreError::unknownError("504401").isTokenError());
    EXPECT_FALSE(executionError(CXCoreErrorType::cxNetForbidden, "").isTokenError());
}

// The look-up as the shell installs it, over a table of its own.
class Descriptions : public testing::Test {
protected:
    void SetUp() override {
        // The table is read anew for each description, and a missing entry gives back its own key.
        setCoreErrorTextLookup([this](const QString& key) { return m_table.value(key, key); });
    }
    // The look-up is global and its lambda points at this fixture. Left in place, it would make
    // later tests read a destroyed table.
    void TearDown() override { setCoreErrorTextLookup(nullptr); }

    // One entry for each way of finding a text: the shared default, a key with a name of its own,
    // and a key that is the decimal code.
    QHash<QString, QString> m_table{{"cxcore_default_message", "Something went wrong"},
                                    {"cxcore_error_sync_read_only", "Read-only locker"},
                                    {"504401", "Sign in again"}};
};

TEST_F(Descriptions, EachCaseFindsItsEntry) {
    EXPECT_EQ(CXCoreError::clientNotInitialised().errorDescription(), "Something went wrong");
    EXPECT_EQ(CXCoreError::tokenNotFound().errorDescription(), "Something went wrong");
    EXPECT_EQ(CXCoreError::unknownError("x").errorDescription(), "Something went wrong");
    EXPECT_EQ(executionError(CXCoreErrorType::unknown, "x").errorDescription(),
              "Something went wrong");
    // An unlisted code has become unknown by now, so it gets the default text and not the key
    // "101003".
    EXPECT_EQ(CXCoreError::fromErrorInfo(CXErrorInfo(101003, "gap")).errorDescription(),
              "Something went wrong");
    EXPECT_EQ(executionError(CXCoreErrorType::cxSyncNoWritePermission, "").errorDescription(),
              "Read-only locker");
    // A listed code without a named key is looked up by its number, here "504401".
    EXPECT_EQ(executionError(CXCoreErrorType::cxNetUnauthorized, "").errorDescription(),
              "Sign in again");
}

TEST_F(Descriptions, CodeWithoutEntryShowsItsKey) {
    const auto error = executionError(CXCoreErrorType::cxCoreMissingToken, "");
    EXPECT_EQ(error.errorDescription(), "701004");
    // The entry is added after the error was made and still takes effect, because the text is
    // looked up on each call and not stored in the error.
    m_table.insert("701004", "No token");
    EXPECT_EQ(error.errorDescription(), "No token");
}

// What an alert shows for a failure, beside what the log gets: never the transport's text.
struct UserTextRow {
    const char* name;
    // An exception pointer, so that core errors, common errors, foreign exceptions and no
    // exception at all fit in one table.
    std::exception_ptr error;
    QString shown;
};

TEST_F(Descriptions, AlertsShowTheUserTextAndLogsTheTechnicalOne) {
    // Holds an address with its query and a Curl message, the kind of detail that belongs in a log
    // but must not reach an alert.
    const char* transport =
        "Failed to send GET request to: https://api.example.test/v1/user/quotas?sig=abc "
        "Curl code: 60 SSL peer certificate or SSH remote key was not OK";
    // The fixture's table has no entry for 504999, so the first row shows the bare code. A foreign
    // exception and a null pointer both fall back to the common unknown text.
    const std::vector<UserTextRow> rows{
        {"core transport failure",
         std::make_exception_ptr(
             executionError(CXCoreErrorType::cxNetInvalidResponseCode, transport)),
         QStringLiteral("504999")},
        {"core failure the table names",
         std::make_exception_ptr(executionError(CXCoreErrorType::cxNetUnauthorized, transport)),
         QStringLiteral("Sign in again")},
        {"common error", std::make_exception_ptr(CommonError::offline()),
         CommonError::offline().errorDescription()},
        {"unknown exception", std::make_exception_ptr(std::runtime_error("socket: errno 111")),
         CommonError::unknown().errorDescription()},
        {"no exception", std::exception_ptr(), CommonError::unknown().errorDescription()},
    };
    for (const UserTextRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(userErrorText(row.error), row.shown);
        EXPECT_FALSE(userErrorText(row.error).contains(QStringLiteral("Curl")));
    }
    // The indexes rely on the order above: row 0 is the core transport failure and row 3 the
    // std::runtime_error. Their technical text must survive for the log.
    EXPECT_THAT(errorText(rows[0].error), testing::HasSubstr("Curl code: 60"));
    EXPECT_THAT(errorText(rows[3].error), testing::HasSubstr("errno 111"));
}

// Runs without the fixture, so no look-up is installed and each key stands for its own text. This
// also depends on TearDown() having cleared the global one.
TEST(DescriptionsByDefault, AreTheKeys) {
    EXPECT_EQ(CXCoreError::tokenNotFound().errorDescription(), "cxcore_default_message");
    EXPECT_EQ(executionError(CXCoreErrorType::cxNetBadGateway, "").errorDescription(), "504502");
}

// The kit's English table holds the texts this client shows.
TEST(KitStrings, HoldTheCoreErrorTexts) {
    // CX_KIT_STRINGS must expand to a string literal with the table's path, as QStringLiteral
    // accepts nothing else.
    QFile file(QStringLiteral(CX_KIT_STRINGS));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
    QStringList keys{"cxcore_default_message", "cxcore_error_sync_read_only"};
    // Of the 104 numbers in this range only the listed ones are shown under their own key; the
    // others would get the default text.
    for (int code = 504400; code <= 504503; ++code) {
        if (coreErrorTypeFromCode(code)) {
            keys.push_back(QString::number(code));
        }
    }
    // Listed too, but outside the range of the loop above.
    keys.push_back("504999");
    for (int code = 901000; code <= 901006; ++code) {
        keys.push_back(QString::number(code));
    }
    // Two named keys, 11 listed codes from the first loop, 504999, and the seven from 901000 to
    // 901006, 21 in all. Listing another code in the first range breaks this sum and so calls for
    // a look at the texts.
    EXPECT_EQ(keys.size(), 2 + 11 + 1 + 7);
    for (const auto& key : keys) {
        // A missing key reads as an empty string, so absent and blank entries both fail, with the
        // key in the message.
        EXPECT_FALSE(table.value(key).toString().isEmpty()) << key.toStdString();
    }
}

// Stored forms.
class StoredForm : public testing::TestWithParam<CXCoreError> {};

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredForm,
    testing::Values(CXCoreError::clientNotInitialised(), CXCoreError::tokenNotFound(),
                    CXCoreError::unknownError("lost"),
                    executionError(CXCoreErrorType::cxNetUnauthorized, "refused"),
                    executionError(CXCoreErrorType::unknown, "unlisted")));

TEST_P(StoredForm, RoundTrips) {
    const auto stored = GetParam().toJson();
    // The single key names the case, and everything else lies below it.
    EXPECT_EQ(stored.size(), 1);
    EXPECT_EQ(CXCoreError::fromJson(stored), GetParam());
}

TEST(StoredForms, AreTheDocumentedObjects) {
    // Parsing the expected text compares objects, so spacing and the order of keys do not matter.
    const auto json = [](const char* text) { return QJsonDocument::fromJson(text).object(); };
    EXPECT_EQ(CXCoreError::clientNotInitialised().toJson(), json(R"({"clientNotInitialised":{}})"));
    // The type is stored as its number, and unknown as -1, which is listed and can therefore be
    // read back.
    EXPECT_EQ(executionError(CXCoreErrorType::unknown, "m").toJson(),
              json(R"({"executionError":{"info":{"type":-1,"internalMessage":"m"}}})"));
    EXPECT_EQ(CXCoreError::unknownError("m").toJson(), json(R"({"unknownError":{"message":"m"}})"));
    EXPECT_EQ(CXCoreError::fromJson(
                  json(R"({"executionError":{"info":{"type":400110,"internalMessage":"ro"}}})")),
              executionError(CXCoreErrorType::cxSyncNoWritePermission, "ro"));
}

class StoredFormRefused : public testing::TestWithParam<const char*> {};

// Refused are two, no or unfamiliar case keys, a payload that is not an object, and missing
// fields. The type must be a whole number, so 504401.5 and "504401" fail. Unlike a record from the
// core, a stored code that is not listed, such as 704008 or 0, is refused and not read as unknown.
INSTANTIATE_TEST_SUITE_P(
    Bad, StoredFormRefused,
    testing::Values(R"({"clientNotInitialised":{},"tokenNotFound":{}})", R"({})", R"({"other":{}})",
                    R"({"tokenNotFound":3})",
                    R"({"executionError":{"info":{"type":704008,"internalMessage":"m"}}})",
                    R"({"executionError":{"info":{"type":0,"internalMessage":"m"}}})",
                    R"({"executionError":{"info":{"type":504401.5,"internalMessage":"m"}}})",
                    R"({"executionError":{"info":{"type":"504401","internalMessage":"m"}}})",
                    R"({"executionError":{"info":{"type":504401}}})", R"({"executionError":{}})",
                    R"({"unknownError":{}})"));

TEST_P(StoredFormRefused, FailsToRead) {
    // Text that does not parse gives an empty object, which is refused as well. A new row must
    // therefore be valid JSON, or it tests only the empty case.
    const auto object = QJsonDocument::fromJson(GetParam()).object();
    EXPECT_THROW(CXCoreError::fromJson(object), CXCoreDecodingError);
}

TEST(StoredForms, TwoCaseKeysNameTheRule) {
    try {
        CXCoreError::fromJson(
            QJsonDocument::fromJson(R"({"clientNotInitialised":{},"tokenNotFound":{}})").object());
        // Reached only if the read returned normally. An exception of another type passes the
        // catch below and fails the test too.
        FAIL() << "read";
    } catch (const CXCoreDecodingError& error) {
        EXPECT_EQ(error.kind(), CXCoreDecodingError::Kind::typeMismatch);
        EXPECT_STREQ(error.what(), "Invalid number of keys found, expected one.");
    }
}

}  // namespace
