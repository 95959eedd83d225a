/*
 * Checks the texts, equality and classification of `CommonError`, together with `appendingDetail`,
 * which joins a message and an optional detail. Much of it is tables: a case struct holds input
 * and expected result, a TEST_P body compares them, and the `name` field becomes the test's
 * suffix. That suffix is part of a GoogleTest name, so it must be unique within its table and made
 * of letters, digits or underscores. The remaining tests cover the list of cases without a value,
 * member-wise comparison and throwing.
 */
#include <gtest/gtest.h>

#include "common/CommonError.h"
#include "common/text/TextFunctions.h"

namespace cofferix {
namespace {

struct DescriptionCase {
    const char* name;
    CommonError error;
    QString expected;
};

void PrintTo(const DescriptionCase& c, std::ostream* out) {
    *out << c.name;
}

class CommonErrorDescription : public testing::TestWithParam<DescriptionCase> {};

TEST_P(CommonErrorDescription, ReadsTheFixedMessage) {
    const DescriptionCase& c = GetParam();
    EXPECT_EQ(c.error.errorDescription(), c.expected);
    // `what()` must give the same message as UTF-8 bytes; the curly quotes in some texts would be
    // lost in a Latin-1 or ASCII conversion.
    EXPECT_STREQ(c.error.what(), c.expected.toUtf8().constData());
}

// The factories treat their value differently. Invite and recovery texts trim the detail and drop
// the separator when nothing is left; `shareUnableToCreatePrivateKey` keeps " bad box " with both
// its blanks; `custom` returns its text unchanged. The folder name "100%2 %1" must come out as
// typed, because a message filled by repeated `arg` calls could take its percent signs for
// placeholders. `reportedError` puts " Endpoint: " and the path after the nested message.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommonErrorDescription,
    testing::Values(
        DescriptionCase{"copyFolderToItself", CommonError::copyFolderToItself("Photos"),
                        "You can\u2019t paste \u201cPhotos\u201d at this location because you "
                        "can\u2019t paste an item into itself."},
        DescriptionCase{"copyFolderToItselfKeepsPercentSigns",
                        CommonError::copyFolderToItself("100%2 %1"),
                        "You can\u2019t paste \u201c100%2 %1\u201d at this location because you "
                        "can\u2019t paste an item into itself."},
        DescriptionCase{"acceptInviteOnlyWhiteSpace",
                        CommonError::failedToAcceptInviteToOrganization(" \n\t \r\n "),
                        "Error - Failed to accept invite"},
        DescriptionCase{"acceptInviteTextInsideWhiteSpace",
                        CommonError::failedToAcceptInviteToOrganization("\n  no free seats \n"),
                        "Error - Failed to accept invite: no free seats"},
        DescriptionCase{"declineInviteEmpty", CommonError::failedToDeclineInviteToOrganization(""),
                        "Error - Failed to decline invite"},
        DescriptionCase{"recoveryKeyDetail",
                        CommonError::failedToDecryptWithRecoveryKey(" wrong key\n"),
                        "Error - failed to decrypt with recovery key: wrong key"},
        DescriptionCase{"sharePrivateKeyEmpty", CommonError::shareUnableToCreatePrivateKey(""),
                        "Error - Share - unable to decrypt :"},
        DescriptionCase{"sharePrivateKeyUntrimmed",
                        CommonError::shareUnableToCreatePrivateKey(" bad box "),
                        "Error - Share - unable to decrypt ::  bad box "},
        DescriptionCase{"reportedOffline",
                        CommonError::reportedError(CommonError::offline(), "/api/v1/users/me"),
                        "Can\u2019t connect to the internet. Please check your network "
                        "connection. Endpoint: /api/v1/users/me"},
        DescriptionCase{"customUnchanged", CommonError::custom(" Server said no ", 12, 500),
                        " Server said no "},
        DescriptionCase{"customDropboxUnchanged", CommonError::customDropbox("quota"), "quota"},
        DescriptionCase{"decryptKeyFailed", CommonError::decryptKeyFailed(),
                        "Master password is incorrect"},
        DescriptionCase{"wrongLockerState", CommonError::wrongLockerState(),
                        "Locker is not mounted"},
        DescriptionCase{"wrongDekInfo", CommonError::wrongDekInfo(),
                        "Error - Failed to decode user keychain"},
        DescriptionCase{"missingParamsForTokenFetch", CommonError::missingParamsForTokenFetch(),
                        "Error - login session is not valid any more. Please login again"},
        DescriptionCase{"unauthorized", CommonError::unauthorized(),
                        "Error - unable to retrieve data"},
        DescriptionCase{"noAccessToLocker", CommonError::noAccessToLocker(),
                        "Looks like you don\u2019t have access to this Locker."}),
    [](const auto& info) { return std::string(info.param.name); });

// `detail` tells an absent value from an empty text; both must lead to the bare base message.
struct DetailCase {
    const char* name;
    std::optional<QString> detail;
    QString expected;
};

void PrintTo(const DetailCase& c, std::ostream* out) {
    *out << c.name;
}

class AppendingDetail : public testing::TestWithParam<DetailCase> {};

TEST_P(AppendingDetail, TrimsTheDetailOrKeepsTheBase) {
    EXPECT_EQ(appendingDetail("Error - Failed to accept invite", GetParam().detail, ": "),
              GetParam().expected);
}

// Whitespace goes beyond ASCII: the line separator U+2028 and the no-break space U+00A0 are
// trimmed too, so a detail made only of blanks like these counts as empty. Trimming touches just
// the ends, so the two blanks inside "no  free seats" survive.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppendingDetail,
    testing::Values(DetailCase{"Trimmed", QString("  timeout\n"),
                               "Error - Failed to accept invite: timeout"},
                    DetailCase{"Absent", std::nullopt, "Error - Failed to accept invite"},
                    DetailCase{"Empty", QString(), "Error - Failed to accept invite"},
                    DetailCase{"BlanksAndLineEnds", QString(" \r\n\t \u2028\u00a0"),
                               "Error - Failed to accept invite"},
                    DetailCase{"InnerSpaceKept", QString("\nno  free seats "),
                               "Error - Failed to accept invite: no  free seats"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppendingDetail, TakesTheCallersSeparator) {
    EXPECT_EQ(appendingDetail("Base", QString(" x "), " - "), "Base - x");
    EXPECT_EQ(appendingDetail("", QString("x"), ""), "x");
}

TEST(CommonError, EveryCaseWithoutValueHasItsOwnMessage) {
    std::set<QString> messages;
// The case list applies this macro to its entries, so each error is built by its factory name. The
// `message` argument is ignored: the set holds what `errorDescription()` returns, not what the
// list says.
#define CX_COLLECT_MESSAGE(name, message) messages.insert(CommonError::name().errorDescription());
    CX_COMMON_ERROR_PLAIN_CASES(CX_COLLECT_MESSAGE)
#undef CX_COLLECT_MESSAGE
    EXPECT_EQ(messages.size(), 98u);
    // Two cases with one message would collapse in the set and miss the count of 98; this line
    // also rules out a case without a text. A new entry in the list needs the count raised.
    EXPECT_EQ(messages.count(QString()), 0u);
}

struct FailureCase {
    const char* name;
    QNetworkReply::NetworkError kind;
    std::optional<int> status;
    CommonError expected;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class CommonErrorFromRequestFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(CommonErrorFromRequestFailure, DecidesOfflineByTheErrorKind) {
    const FailureCase& c = GetParam();
    EXPECT_EQ(CommonError::fromRequestFailure(c.kind, "request failed", c.status), c.expected);
}

// The error kind decides first: `UnknownNetworkError` stays offline even with status 502. A
// refused connection has no status either but becomes `custom`, so a missing status alone does not
// mean offline. In `custom` the second argument is the backend code, left empty for the 404 case,
// and the third is the response status.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CommonErrorFromRequestFailure,
    testing::Values(FailureCase{"hostNotFound", QNetworkReply::HostNotFoundError, std::nullopt,
                                CommonError::offline()},
                    FailureCase{"temporaryFailure", QNetworkReply::TemporaryNetworkFailureError,
                                std::nullopt, CommonError::offline()},
                    FailureCase{"sessionFailed", QNetworkReply::NetworkSessionFailedError,
                                std::nullopt, CommonError::offline()},
                    FailureCase{"unknownNetwork", QNetworkReply::UnknownNetworkError, std::nullopt,
                                CommonError::offline()},
                    FailureCase{"offlineWhateverTheResponse", QNetworkReply::UnknownNetworkError,
                                502, CommonError::offline()},
                    FailureCase{"notFoundWithStatus", QNetworkReply::ContentNotFoundError, 404,
                                CommonError::custom("request failed", std::nullopt, 404)},
                    FailureCase{"refusedWithoutResponse", QNetworkReply::ConnectionRefusedError,
                                std::nullopt, CommonError::custom("request failed")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommonError, EqualityIsMemberWise) {
    EXPECT_EQ(CommonError::custom("x", std::nullopt, 500),
              CommonError::custom("x", std::nullopt, 500));
    // One differing member is enough: here the status, then the backend code, then the kind with
    // equal text.
    EXPECT_NE(CommonError::custom("x", std::nullopt, 500), CommonError::custom("x"));
    EXPECT_NE(CommonError::custom("x"), CommonError::custom("x", 7));
    EXPECT_NE(CommonError::custom("x"), CommonError::customDropbox("x"));
    EXPECT_EQ(CommonError::reportedError(CommonError::custom("x", 1, 400), "/a"),
              CommonError::reportedError(CommonError::custom("x", 1, 400), "/a"));
    // The nested error is compared by value, not by address: the two errors above are built
    // separately and must still be equal.
    EXPECT_NE(CommonError::reportedError(CommonError::offline(), "/a"),
              CommonError::reportedError(CommonError::unknown(), "/a"));
    EXPECT_NE(CommonError::reportedError(CommonError::offline(), "/a"),
              CommonError::reportedError(CommonError::offline(), "/b"));
}

TEST(CommonError, IsCaughtAsItselfWithItsValues) {
    try {
        throw CommonError::reportedError(CommonError::custom("gone", 3, 410), "/lockers");
    } catch (const std::exception& thrown) {
        // Caught by reference to the base, so the object keeps its full type and the cast can
        // recover it; catching by value would slice it down to std::exception.
        const auto* error = dynamic_cast<const CommonError*>(&thrown);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->kind(), CommonError::Case::reportedError);
        EXPECT_EQ(error->text(), "/lockers");
        ASSERT_NE(error->nestedError(), nullptr);
        EXPECT_EQ(error->nestedError()->backendErrorCode(), 3);
        EXPECT_EQ(error->nestedError()->responseStatus(), 410);
    }
}

}  // namespace
}  // namespace cofferix
