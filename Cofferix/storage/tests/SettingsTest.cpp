/*
 * Tests a settings store that keeps typed entries in a JSON file under a temporary folder. Many
 * tests write through one store object and read through a fresh one over the same folder, so the
 * value has to have passed through the file. Table-driven tests turn readings of different types
 * into text with the describe overloads and hold them as Reading functions, which lets one table
 * mix types. The later tests cover sign-out, the storing stream, per-user maps, unknown entry
 * types, damaged files, file modes and a writer killed between or during writes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <functional>

#include "AppLog.h"
#include "ChildRoles.h"
#include "StorageFixtures.h"
#include "storage/settings/PersistentStorage.h"

namespace cofferix {
namespace {

using storagetest::makeSettings;
using storagetest::readSettingsFile;
using storagetest::writeSettingsFile;

// Readings as text, so one table holds every accessor's results.
QString describe(bool value) {
    // Wrap literals in a QString before describing them: a const char* argument would pick this
    // bool overload, because pointer to bool is a built-in conversion and beats the one to
    // QString.
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
QString describe(std::int64_t value) {
    // A plain int argument does not compile, since its conversions to bool, int64 and double rank
    // equally.
    return QString::number(value);
}
QString describe(double value) {
    // 17 significant digits tell any two doubles apart, and 'g' drops trailing zeroes, so 2.5
    // stays "2.5" and 3.0 becomes "3".
    return QString::number(value, 'g', 17);
}
QString describe(const QString& value) {
    // The quotes show that a reading is text: '42' is a string, 42 a number, and '' an empty text.
    return QStringLiteral("'") + value + QStringLiteral("'");
}
QString describe(const QByteArray& value) {
    // Hex keeps zero and non-ASCII bytes visible; empty bytes give a bare "0x", which differs from
    // "nothing".
    return QStringLiteral("0x") + QString::fromLatin1(value.toHex());
}
QString describe(const QDateTime& value) {
    // Converting to UTC gives equal instants equal text: 09:15:02.125+01:00 becomes 08:15:02.125Z.
    return value.toUTC().toString(Qt::ISODateWithMs);
}
QString describe(const QUrl& value) {
    // QUrl's default text form is decoded for display, so "a%20b" appears as "a b" in the expected
    // strings.
    return QStringLiteral("<") + value.toString() + QStringLiteral(">");
}
QString describe(const QStringList& value) {
    // A list holding one empty text prints as "[]", just like an empty list; compare the lists
    // themselves where that matters.
    return QStringLiteral("[") + value.join(',') + QStringLiteral("]");
}
QString describe(const QVariantMap& value) {
    QStringList entries;
    // The map iterates in key order, so the text does not depend on the order of insertion or of
    // the JSON members.
    for (auto it = value.begin(); it != value.end(); ++it) {
        entries << it.key() + '=' + it.value().toString();
    }
    return QStringLiteral("{") + entries.join(',') + QStringLiteral("}");
}
QString describe(const PerUserMap& value) {
    QStringList entries;
    for (auto it = value.begin(); it != value.end(); ++it) {
        entries << it.key() + ':' + describe(it.value());
    }
    return QStringLiteral("{") + entries.join(',') + QStringLiteral("}");
}
// Declare the overload for a new type above this template. For built-in and Qt types, the call
// inside finds only the overloads already visible here, because argument-dependent lookup does not
// search this namespace.
template <class Value>
QString describe(const std::optional<Value>& value) {
    return value ? describe(*value) : QStringLiteral("nothing");
}

using Reading = std::function<QString(const PersistentStorage&, StoredKey)>;

// Fixes the type to read at compile time but leaves the key to the caller, so the same stored
// entry can be read through accessors of different types.
template <class Value>
Reading as() {
    return [](const PersistentStorage& store, StoredKey key) {
        return describe(store.get(DefaultsKey<Value>{key}));
    };
}

class SettingsTest : public ::testing::Test {
protected:
    // The fixture does not create this subfolder, so a test can tell whether the store did.
    QString folder() const { return m_folder.path() + QStringLiteral("/Cofferix"); }

    // Each test has its own fixture object and so its own directory; the X's become random
    // characters, and the directory goes with its contents when the fixture is destroyed.
    QTemporaryDir m_folder{QDir::homePath() + QStringLiteral("/settings-XXXXXX")};
};

// The key stands beside its reading so that the test can check the row's position and name it in
// failures.
struct FreshKey {
    StoredKey key;
    Reading reading;
    const char* expected;
};

TEST_F(SettingsTest, AFreshInstallationReadsTheAbsentValueOfEveryKey) {
    using namespace defaultsKeys;
    // Each key constant has its own type, so a generic lambda wraps it. The constant is captured
    // by value because the result outlives this call, and the StoredKey argument is there just to
    // fit Reading's signature.
    const auto read = [](auto key) {
        return
            [key](const PersistentStorage& store, StoredKey) { return describe(store.get(key)); };
    };
    // Rows must follow the order of the enum. The expected text also pins each key's declared
    // type: making a plain bool key optional would turn its "false" into "nothing".
    const std::vector<FreshKey> table = {
        {StoredKey::currentUserData, read(currentUserData), "nothing"},
        {StoredKey::currentUserKeychainData, read(currentUserKeychainData), "nothing"},
        {StoredKey::currentUserServices, read(currentUserServices), "nothing"},
        {StoredKey::allowChoosingOldLocker, read(allowChoosingOldLocker), "false"},
        {StoredKey::removeOriginalFilesAfterAdding, read(removeOriginalFilesAfterAdding),
         "nothing"},
        {StoredKey::instalationId, read(instalationId), "nothing"},
        {StoredKey::viewSettings, read(viewSettings), "nothing"},
        {StoredKey::recentLockers, read(recentLockers), "{}"},
        {StoredKey::showPathBar, read(showPathBar), "false"},
        {StoredKey::showListAsFiles, read(showListAsFiles), "false"},
        {StoredKey::dropboxToken, read(dropboxToken), "{}"},
        {StoredKey::showOnboarding, read(showOnboarding), "false"},
        {StoredKey::addFirstFileToolTipShown, read(addFirstFileToolTipShown), "false"},
        {StoredKey::syncMetadata, read(syncMetadata), "{}"},
        {StoredKey::cloudStorage, read(cloudStorage), "{}"},
        {StoredKey::autolockTime, read(autolockTime), "nothing"},
        {StoredKey::iconSize, read(iconSize), "nothing"},
        {StoredKey::shouldUseAutolockTime, read(shouldUseAutolockTime), "nothing"},
        {StoredKey::disableEvents, read(disableEvents), "false"},
        {StoredKey::shouldLaunchAppOnStart, read(shouldLaunchAppOnStart), "nothing"},
        {StoredKey::avoidRemindingAboutCloud, read(avoidRemindingAboutCloud), "false"},
        {StoredKey::shouldShowFileExtension,
         [](const PersistentStorage& store, StoredKey) {
             // This setting has its own accessor, which fills in a default, so it reads true
             // although no value is stored.
             return describe(store.shouldShowFileExtension());
         },
         "true"},
        {StoredKey::verifier, read(verifier), "nothing"},
        {StoredKey::attemptId, read(attemptId), "nothing"},
        {StoredKey::onloadedList, read(onloadedList), "{}"},
        {StoredKey::offloadedList, read(offloadedList), "{}"},
        {StoredKey::downloadOffloadFileInstantly, read(downloadOffloadFileInstantly), "nothing"},
        {StoredKey::currentUserIdentityData, read(currentUserIdentityData), "nothing"},
        {StoredKey::userStartedMigrationFlow, read(userStartedMigrationFlow), "nothing"},
        {StoredKey::showWelcomeToOrganization, read(showWelcomeToOrganization), "nothing"},
        {StoredKey::showDeleteUserFromShareConfirmation, read(showDeleteUserFromShareConfirmation),
         "nothing"},
        {StoredKey::seenNotificationCenterMessages, read(seenNotificationCenterMessages),
         "nothing"},
        {StoredKey::seenNotificationCenterLastSeenDate, read(seenNotificationCenterLastSeenDate),
         "nothing"},
        {StoredKey::notificationCenterMessagesFilters, read(notificationCenterMessagesFilters),
         "nothing"},
        {StoredKey::removedAccessLockersId, read(removedAccessLockersId), "[]"},
        {StoredKey::showOpenReadonlyConfirmation, read(showOpenReadonlyConfirmation), "nothing"},
        {StoredKey::cofferixAppEnvironment, read(cofferixAppEnvironment), "nothing"},
        {StoredKey::mainWindowFrame, read(mainWindowFrame), "nothing"},
        {StoredKey::attemptState, read(attemptState), "nothing"},
        {StoredKey::trustedIdentityKeys, read(trustedIdentityKeys), "{}"},
    };
    // A key added to the enum without a row fails here. Together with the index check in the loop,
    // this proves that each key has exactly one row.
    ASSERT_EQ(table.size(), static_cast<std::size_t>(storedKeyCount));

    const auto store = makeSettings(folder());
    for (std::size_t index = 0; index < table.size(); ++index) {
        const FreshKey& row = table[index];
        SCOPED_TRACE(storedKeyString(row.key).toStdString());
        EXPECT_EQ(static_cast<std::size_t>(row.key), index);
        EXPECT_EQ(row.reading(*store, row.key), QString::fromLatin1(row.expected));
        // Reading an absent key must not store its default as a side effect.
        EXPECT_FALSE(store->hasStoredValue(row.key));
    }
    // Creating a store and reading from it leaves the disk untouched; the folder comes with the
    // first write.
    EXPECT_FALSE(QFileInfo::exists(folder()));
}

TEST(StoredKeyTest, IsMadeOnlyFromItsExactKeyString) {
    // Relies on the enum values running from 0 to storedKeyCount - 1 without gaps.
    for (int index = 0; index < storedKeyCount; ++index) {
        const auto key = static_cast<StoredKey>(index);
        EXPECT_EQ(storedKeyFromString(storedKeyString(key)), key);
    }
    // This spelling is the key used in the settings file, so "correcting" it would leave existing
    // entries unread.
    EXPECT_EQ(storedKeyString(StoredKey::instalationId), QStringLiteral("instalation_id"));
    EXPECT_EQ(storedKeyFromString(QStringLiteral("instalation_id")), StoredKey::instalationId);
    EXPECT_EQ(storedKeyFromString(QStringLiteral("installation_id")), std::nullopt);
    // Matching is case-sensitive.
    EXPECT_EQ(storedKeyFromString(QStringLiteral("Instalation_id")), std::nullopt);
    // A key string can differ from its enum name, so neither can be derived from the other.
    EXPECT_EQ(storedKeyString(StoredKey::showOnboarding), QStringLiteral("showOnboarding2020"));
    EXPECT_EQ(storedKeyString(StoredKey::syncMetadata), QStringLiteral("syncMetadataV2"));
}

// One stored entry, the accessor that reads it and the text that should result.
struct Conversion {
    const char* name;
    const char* entry;  // the stored entry's JSON; empty: no entry
    Reading reading;
    const char* expected;
};

// Each row runs as a separate test with a fresh folder, so no entry carries over to the next row.
class SettingsConversionTest : public SettingsTest,
                               public ::testing::WithParamInterface<Conversion> {};

TEST_P(SettingsConversionTest, ReadsTheStoredTypeAsTheAccessorSays) {
    const Conversion& row = GetParam();
    // A row without an entry writes no file at all. Otherwise the entry is wrapped as
    // {"viewSettings": {"type": "int", "value": 0}}; viewSettings is just the slot, and the row's
    // reading decides the type asked for.
    if (*row.entry != '\0') {
        writeSettingsFile(folder(), QByteArray(R"({"viewSettings": )") + row.entry + "}");
    }
    EXPECT_EQ(row.reading(*makeSettings(folder()), StoredKey::viewSettings),
              QString::fromUtf8(row.expected));
}

// Takes the reading by value, so each row gets its own copy and the shared constants below stay
// usable.
Conversion row(const char* name, const char* entry, Reading reading, const char* expected) {
    return {name, entry, std::move(reading), expected};
}

// The lenient reading. Any non-zero number is true, even 0.25, which must not be cut to 0 first.
// In text, "  +007" and "-00T" are true because a 7 or a T follows the blanks, sign and zeroes;
// "000" and "no" are false. Bytes, unknown types and a missing entry are false too.
const auto kBool = as<bool>();
// The strict reading: a bool, or a number equal to 0 or 1. The number 2 and the text "1" give
// nothing, which keeps an unusable entry apart from a stored false.
const auto kOptionalBool = as<std::optional<bool>>();
// Cuts fractions toward zero, -3.9 to -3, and reads text as a whole: " 42 " is 42, but "4x" is 0,
// not 4. 9007199254740993 is 2^53 + 1, which a detour through double would round to ...992. The
// row with 2^62 + 1 holds its digits in a JSON string, so an int entry may take either form.
const auto kInt = as<std::int64_t>();
// Accepts numbers alone: int 3 reads as 3, while the text "2.5" and a bool give nothing.
const auto kOptionalDouble = as<std::optional<double>>();
// Never rounds: 5.0 is 5 but 5.5 is nothing, where kInt would cut the fraction off.
const auto kOptionalInt = as<std::optional<std::int64_t>>();
// The entry's type has to be date; the same characters stored as text give nothing, and so does a
// date entry that does not parse.
const auto kDate = as<std::optional<QDateTime>>();
// "AAH/gA==" decodes to 00 01 ff 80. Malformed base64 must give nothing: Qt's default decoding
// skips illegal characters and would turn "@@@" into empty bytes.
const auto kBytes = as<std::optional<QByteArray>>();
// Numbers are turned into text, 42 into '42', but a bool is not.
const auto kText = as<std::optional<QString>>();
// All or nothing: the number in ["a", 1] empties the whole list instead of being skipped.
const auto kTexts = as<QStringList>();
// Unlike the list, a map drops just the member of unknown type and keeps the rest, so "b" vanishes
// and "a" stays.
const auto kMap = as<QVariantMap>();
// Text counts as a URL when it is an absolute path, which becomes a file URL; the relative
// "Lockers" gives nothing.
const auto kUrl = as<std::optional<QUrl>>();
// One member that is not bytes makes the whole map read as empty, even if the other users' entries
// are good.
const auto kPerUser = as<PerUserMap>();

// The last argument names each test after its row, so row names must be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Accessors, SettingsConversionTest,
    ::testing::Values(
        row("BoolFromBool", R"({"type": "bool", "value": true})", kBool, "true"),
        row("BoolFromZero", R"({"type": "int", "value": 0})", kBool, "false"),
        row("BoolFromNonZero", R"({"type": "int", "value": -3})", kBool, "true"),
        row("BoolFromFraction", R"({"type": "double", "value": 0.25})", kBool, "true"),
        row("BoolFromSignedZeroedDigit", R"({"type": "text", "value": "  +007"})", kBool, "true"),
        row("BoolFromYes", R"({"type": "text", "value": "yes"})", kBool, "true"),
        row("BoolFromZeroesThenT", R"({"type": "text", "value": "-00T"})", kBool, "true"),
        row("BoolFromNo", R"({"type": "text", "value": "no"})", kBool, "false"),
        row("BoolFromZeroText", R"({"type": "text", "value": "000"})", kBool, "false"),
        row("BoolFromBytes", R"({"type": "bytes", "value": "AQ=="})", kBool, "false"),
        row("BoolFromUnknownType", R"({"type": "colour", "value": true})", kBool, "false"),
        row("BoolMissing", "", kBool, "false"),
        row("OptionalBoolFromBool", R"({"type": "bool", "value": false})", kOptionalBool, "false"),
        row("OptionalBoolFromOne", R"({"type": "int", "value": 1})", kOptionalBool, "true"),
        row("OptionalBoolFromZeroDouble", R"({"type": "double", "value": 0.0})", kOptionalBool,
            "false"),
        row("OptionalBoolFromTwo", R"({"type": "int", "value": 2})", kOptionalBool, "nothing"),
        row("OptionalBoolFromText", R"({"type": "text", "value": "1"})", kOptionalBool, "nothing"),
        row("OptionalBoolMissing", "", kOptionalBool, "nothing"),
        row("IntBeyondDoublePrecision", R"({"type": "int", "value": 9007199254740993})", kInt,
            "9007199254740993"),
        row("IntBeyondTheExactDoubles", R"({"type": "int", "value": "4611686018427387905"})", kInt,
            "4611686018427387905"),
        row("IntFromDouble", R"({"type": "double", "value": -3.9})", kInt, "-3"),
        row("IntFromBool", R"({"type": "bool", "value": true})", kInt, "1"),
        row("IntFromText", R"({"type": "text", "value": " 42 "})", kInt, "42"),
        row("IntFromOtherText", R"({"type": "text", "value": "4x"})", kInt, "0"),
        row("IntMissing", "", kInt, "0"),
        row("OptionalDoubleFromInt", R"({"type": "int", "value": 3})", kOptionalDouble, "3"),
        row("OptionalDoubleFromDouble", R"({"type": "double", "value": 2.5})", kOptionalDouble,
            "2.5"),
        row("OptionalDoubleFromText", R"({"type": "text", "value": "2.5"})", kOptionalDouble,
            "nothing"),
        row("OptionalDoubleFromBool", R"({"type": "bool", "value": true})", kOptionalDouble,
            "nothing"),
        row("OptionalIntFromInt", R"({"type": "int", "value": 5})", kOptionalInt, "5"),
        row("OptionalIntFromWholeDouble", R"({"type": "double", "value": 5.0})", kOptionalInt, "5"),
        row("OptionalIntFromFraction", R"({"type": "double", "value": 5.5})", kOptionalInt,
            "nothing"),
        row("OptionalIntFromText", R"({"type": "text", "value": "5"})", kOptionalInt, "nothing"),
        row("DateFromDate", R"({"type": "date", "value": "2025-01-31T08:15:02.125Z"})", kDate,
            "2025-01-31T08:15:02.125Z"),
        row("DateFromOffsetDate", R"({"type": "date", "value": "2025-01-31T09:15:02.125+01:00"})",
            kDate, "2025-01-31T08:15:02.125Z"),
        row("DateFromText", R"({"type": "text", "value": "2025-01-31T08:15:02.125Z"})", kDate,
            "nothing"),
        row("DateThatIsNoDate", R"({"type": "date", "value": "yesterday"})", kDate, "nothing"),
        row("BytesFromBytes", R"({"type": "bytes", "value": "AAH/gA=="})", kBytes, "0x0001ff80"),
        row("BytesFromText", R"({"type": "text", "value": "AAH/gA=="})", kBytes, "nothing"),
        row("BytesThatAreNoBase64", R"({"type": "bytes", "value": "@@@"})", kBytes, "nothing"),
        row("TextFromText", R"({"type": "text", "value": "Ann"})", kText, "'Ann'"),
        row("TextFromInt", R"({"type": "int", "value": 42})", kText, "'42'"),
        row("TextFromDouble", R"({"type": "double", "value": 2.5})", kText, "'2.5'"),
        row("TextFromBool", R"({"type": "bool", "value": true})", kText, "nothing"),
        row("TextsFromTexts", R"({"type": "texts", "value": ["a", "b"]})", kTexts, "[a,b]"),
        row("TextsWithANumber", R"({"type": "texts", "value": ["a", 1]})", kTexts, "[]"),
        row("TextsFromText", R"({"type": "text", "value": "a"})", kTexts, "[]"),
        row("MapFromMap",
            R"({"type": "map", "value": {"a": {"type": "bool", "value": true},
                                          "b": {"type": "colour", "value": 1}}})",
            kMap, "{a=true}"),
        row("MapFromText", R"({"type": "text", "value": "a"})", kMap, "{}"),
        row("UrlFromUrl", R"({"type": "url", "value": "https://example.com/a%20b"})", kUrl,
            "<https://example.com/a b>"),
        row("UrlFromPath", R"({"type": "text", "value": "/home/ann/Lockers"})", kUrl,
            "<file:///home/ann/Lockers>"),
        row("UrlFromRelativeText", R"({"type": "text", "value": "Lockers"})", kUrl, "nothing"),
        row("UrlFromInt", R"({"type": "int", "value": 1})", kUrl, "nothing"),
        row("PerUserFromBytes",
            R"({"type": "map", "value": {"1": {"type": "bytes", "value": "AQ=="},
                                          "2": {"type": "bytes", "value": "Ag=="}}})",
            kPerUser, "{1:0x01,2:0x02}"),
        row("PerUserWithOneText",
            R"({"type": "map", "value": {"1": {"type": "bytes", "value": "AQ=="},
                                          "2": {"type": "text", "value": "Ag=="}}})",
            kPerUser, "{}"),
        row("PerUserWithOneUnknownType",
            R"({"type": "map", "value": {"1": {"type": "bytes", "value": "AQ=="},
                                          "2": {"type": "colour", "value": "Ag=="}}})",
            kPerUser, "{}"),
        row("PerUserFromTexts", R"({"type": "texts", "value": []})", kPerUser, "{}")),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, EveryTypeReadsBackAfterARestart) {
    // The explicit length is needed because the data starts with a zero byte; without it the array
    // would be empty.
    const QByteArray bytes("\x00\xff\x80\x00", 4);
    // This is 2025-01-31T08:15:02.125Z; the 125 milliseconds would show a loss of sub-second
    // precision.
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1738311302125, Qt::UTC);
    {
        // The inner scope destroys the first store before the second one opens the folder, as a
        // restart would.
        const auto store = makeSettings(folder());
        // The value is 2^62 + 1, which no double can hold. DefaultsKey lets a test borrow any key
        // for any type, so iconSize carries an integer here although its own constant reads as an
        // optional double.
        store->set(DefaultsKey<std::int64_t>{StoredKey::iconSize}, 4611686018427387905);
        store->set(defaultsKeys::verifier, bytes);
        store->set(defaultsKeys::seenNotificationCenterLastSeenDate, date);
        store->set(DefaultsKey<std::optional<QUrl>>{StoredKey::instalationId},
                   QUrl(QStringLiteral("file:///home/ann/My%20Lockers")));
        store->set(
            DefaultsKey<QVariantMap>{StoredKey::viewSettings},
            QVariantMap{{QStringLiteral("n"), 2.5}, {QStringLiteral("t"), QStringLiteral("x")}});
        // The {} is a second, empty text; the list has to come back with two items, not one.
        store->set(defaultsKeys::removedAccessLockersId, QStringList{QStringLiteral("a"), {}});
    }
    const auto store = makeSettings(folder());
    EXPECT_EQ(store->get(DefaultsKey<std::int64_t>{StoredKey::iconSize}), 4611686018427387905);
    EXPECT_EQ(store->get(defaultsKeys::verifier), bytes);
    EXPECT_EQ(store->get(defaultsKeys::seenNotificationCenterLastSeenDate), date);
    EXPECT_EQ(store->get(DefaultsKey<std::optional<QUrl>>{StoredKey::instalationId}),
              QUrl(QStringLiteral("file:///home/ann/My%20Lockers")));
    EXPECT_EQ(describe(store->get(DefaultsKey<QVariantMap>{StoredKey::viewSettings})),
              QStringLiteral("{n=2.5,t=x}"));
    EXPECT_EQ(store->get(defaultsKeys::removedAccessLockersId),
              (QStringList{QStringLiteral("a"), {}}));
}

TEST_F(SettingsTest, WritingNothingRemovesTheKey) {
    const auto store = makeSettings(folder());
    store->set(defaultsKeys::removeOriginalFilesAfterAdding, true);
    // Storing nullopt deletes the entry instead of storing a null, so hasStoredValue turns false.
    store->set(defaultsKeys::removeOriginalFilesAfterAdding, std::nullopt);

    // Checks both the store that made the change and a fresh one that knows just the file.
    for (const auto& reader : {store, makeSettings(folder())}) {
        EXPECT_FALSE(reader->get(DefaultsKey<bool>{StoredKey::removeOriginalFilesAfterAdding}));
        EXPECT_EQ(reader->get(defaultsKeys::removeOriginalFilesAfterAdding), std::nullopt);
        EXPECT_FALSE(reader->hasStoredValue(StoredKey::removeOriginalFilesAfterAdding));
    }
}

TEST_F(SettingsTest, InPlaceUpdateWritesBackWhatTheCallerLeft) {
    const auto store = makeSettings(folder());
    // The callback edits the current value in place, and what it leaves is stored. The first call
    // starts from the empty list of an absent key; the second sees L1 and leaves [L1, L2].
    store->update(defaultsKeys::removedAccessLockersId,
                  [](QStringList& ids) { ids << QStringLiteral("L1"); });
    store->update(defaultsKeys::removedAccessLockersId,
                  [](QStringList& ids) { ids << QStringLiteral("L2"); });
    // A callback that changes nothing still causes a write: the default false becomes a stored
    // value, as the last check shows.
    store->update(defaultsKeys::showPathBar, [](bool&) {});

    const auto reader = makeSettings(folder());
    EXPECT_EQ(reader->get(defaultsKeys::removedAccessLockersId),
              (QStringList{QStringLiteral("L1"), QStringLiteral("L2")}));
    EXPECT_TRUE(reader->hasStoredValue(StoredKey::showPathBar));
}

TEST_F(SettingsTest, TheFileExtensionChoiceWinsOverTheDefault) {
    const auto store = makeSettings(folder());
    store->setShouldShowFileExtension(false);
    EXPECT_FALSE(store->shouldShowFileExtension());
    // The callback sees the optional choice, not the effective value; clearing it brings the
    // default back.
    store->updateShouldShowFileExtension([](std::optional<bool>& show) { show.reset(); });
    EXPECT_EQ(store->shouldShowFileExtension(), showsFileExtensionsByDefault);
}

TEST_F(SettingsTest, SignOutRemovesExactlyTheUsersKeysThenAllowsTheOldLocker) {
    // Gives every key an entry holding false. The bool type need not fit the key, as
    // hasStoredValue asks just for presence, and the false makes the final check on
    // allowChoosingOldLocker meaningful.
    QJsonObject all;
    for (int index = 0; index < storedKeyCount; ++index) {
        all.insert(storedKeyString(static_cast<StoredKey>(index)),
                   QJsonObject{{"type", "bool"}, {"value", false}});
    }
    writeSettingsFile(folder(), QJsonDocument(all).toJson());
    makeSettings(folder())->removeSignedOutUserSettings();

    // Written out by hand so that a change to what sign-out removes must also be made here. The
    // loop below checks both directions: these keys are gone and all the others are still stored.
    const std::set<StoredKey> removed = {StoredKey::seenNotificationCenterLastSeenDate,
                                         StoredKey::seenNotificationCenterMessages,
                                         StoredKey::notificationCenterMessagesFilters,
                                         StoredKey::currentUserData,
                                         StoredKey::currentUserKeychainData,
                                         StoredKey::currentUserIdentityData,
                                         StoredKey::currentUserServices,
                                         StoredKey::userStartedMigrationFlow,
                                         StoredKey::showDeleteUserFromShareConfirmation};
    const auto store = makeSettings(folder());
    for (int index = 0; index < storedKeyCount; ++index) {
        const auto key = static_cast<StoredKey>(index);
        EXPECT_EQ(store->hasStoredValue(key), !removed.contains(key))
            << storedKeyString(key).toStdString();
    }
    // The file held false for this key, so true can only come from the sign-out.
    EXPECT_TRUE(store->get(defaultsKeys::allowChoosingOldLocker));
}

TEST_F(SettingsTest, TheStoringStreamEmitsAndCompletesAfterTheStoreIsGone) {
    auto store = makeSettings(folder());
    const auto stream =
        store->storeDataObservable(QByteArray("seen"), StoredKey::seenNotificationCenterMessages);
    // The stream must not keep the store alive: if it did, subscribing would still write, and the
    // last check would find a stored value.
    store.reset();

    std::vector<std::optional<QByteArray>> values;
    bool completed = false;
    // The checks follow at once with no event loop in between, so value and completion must arrive
    // before subscribe returns.
    stream.subscribe([&](const auto& value) { values.push_back(value); }, {},
                     [&] { completed = true; });

    EXPECT_EQ(values, std::vector<std::optional<QByteArray>>{QByteArray("seen")});
    EXPECT_TRUE(completed);
    EXPECT_FALSE(makeSettings(folder())->hasStoredValue(StoredKey::seenNotificationCenterMessages));
}

TEST_F(SettingsTest, TheStoringStreamWritesOnEachSubscription) {
    const auto store = makeSettings(folder());
    const auto stream =
        store->storeDataObservable(QByteArray("seen"), StoredKey::seenNotificationCenterMessages);
    // Building the stream writes nothing; the write belongs to the subscription.
    EXPECT_FALSE(store->hasStoredValue(StoredKey::seenNotificationCenterMessages));
    stream.subscribe();
    EXPECT_EQ(makeSettings(folder())->get(defaultsKeys::seenNotificationCenterMessages),
              QByteArray("seen"));
    // Removing the value first proves that the second subscription writes again rather than
    // replaying an earlier result.
    store->set(defaultsKeys::seenNotificationCenterMessages, std::nullopt);
    stream.subscribe();
    EXPECT_EQ(store->get(defaultsKeys::seenNotificationCenterMessages), QByteArray("seen"));
}

TEST_F(SettingsTest, AUsersUpdateKeepsTheOtherUsersEntries) {
    writeSettingsFile(folder(), R"({"recentLockers": {"type": "map", "value": {
        "1": {"type": "bytes", "value": "AQ=="},
        "2": {"type": "bytes", "value": "Ag=="},
        "3": {"type": "bytes", "value": "Aw=="},
        "4": {"type": "text", "value": "not bytes"}}}})");
    const auto store = makeSettings(folder());
    // User 4's text entry makes the whole map read as empty. An update that started from this
    // reading would wipe out users 1 and 3.
    EXPECT_EQ(describe(store->get(defaultsKeys::recentLockers)), QStringLiteral("{}"));

    store->updateUserEntry(defaultsKeys::recentLockers, QStringLiteral("2"),
                           [](std::optional<QByteArray>& entry) {
                               // The callback gets user 2's real bytes although the map as a whole
                               // read as empty. After the write the map is readable again with
                               // users 1 to 3, so the text entry of user 4 is gone.
                               EXPECT_EQ(entry, QByteArray("\x02"));
                               entry = QByteArray("\x22");
                           });
    EXPECT_EQ(describe(makeSettings(folder())->get(defaultsKeys::recentLockers)),
              QStringLiteral("{1:0x01,2:0x22,3:0x03}"));

    // Clearing the optional removes that user's entry and leaves the others.
    store->updateUserEntry(defaultsKeys::recentLockers, QStringLiteral("3"),
                           [](std::optional<QByteArray>& entry) { entry.reset(); });
    EXPECT_EQ(describe(store->get(defaultsKeys::recentLockers)), QStringLiteral("{1:0x01,2:0x22}"));
}

TEST_F(SettingsTest, EntriesOfUnknownTypeReadAbsentAndAreWrittenBackUnchanged) {
    // Used twice below: under a known key with a type the store does not know, and under a key it
    // does not know at all.
    const QJsonObject future{{"type", "colour"}, {"value", QJsonObject{{"r", 1}}}};
    writeSettingsFile(
        folder(),
        QJsonDocument(QJsonObject{{"showPathBar", future}, {"laterKey", future}}).toJson());
    const auto store = makeSettings(folder());
    EXPECT_FALSE(store->get(defaultsKeys::showPathBar));
    // Such an entry reads as the default but still counts as stored.
    EXPECT_TRUE(store->hasStoredValue(StoredKey::showPathBar));
    // Changing an unrelated key forces a save, which must carry both foreign entries over
    // unchanged.
    store->set(defaultsKeys::disableEvents, true);

    const QJsonObject saved = QJsonDocument::fromJson(readSettingsFile(folder())).object();
    EXPECT_EQ(saved.value("showPathBar"), future);
    EXPECT_EQ(saved.value("laterKey"), future);
    EXPECT_EQ(saved.value("disableEvents"), (QJsonObject{{"type", "bool"}, {"value", true}}));
}

struct Damage {
    const char* name;
    const char* content;
};

class DamagedSettingsTest : public SettingsTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedSettingsTest, IsMovedAsideAndTheDefaultsAreRead) {
    writeSettingsFile(folder(), GetParam().content);
    const auto store = makeSettings(folder());
    EXPECT_EQ(store->get(defaultsKeys::instalationId), std::nullopt);
    // The damage is logged once, although the store has been both opened and read by now.
    EXPECT_EQ(storagetest::appLogLinesWith("The settings file is damaged"), 1);

    // The name of the set-aside file ends in a varying part, hence the pattern.
    const QStringList aside =
        QDir(folder()).entryList({QStringLiteral("settings.json.damaged-*")}, QDir::Files);
    // Must stop the test on failure, because front() needs a non-empty list.
    ASSERT_EQ(aside.size(), 1);
    QFile moved(folder() + '/' + aside.front());
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    // The damaged content is kept byte for byte, so it can still be examined or recovered.
    EXPECT_EQ(moved.readAll(), QByteArray(GetParam().content));

    // The store stays usable after the move, and its next save produces a file that a fresh store
    // can read.
    store->set(defaultsKeys::instalationId, QStringLiteral("new"));
    EXPECT_EQ(makeSettings(folder())->get(defaultsKeys::instalationId), QStringLiteral("new"));
}

// Covers JSON that breaks off, valid JSON whose top level is not an object, and a file with no
// content. An empty file counts as damage, whereas a missing one reads as a fresh installation.
INSTANTIATE_TEST_SUITE_P(Files, DamagedSettingsTest,
                         ::testing::Values(Damage{"CutOff", R"({"instalation_id": {"type": "te)"},
                                           Damage{"NotAnObject", R"([1, 2])"}, Damage{"Empty", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, TheFileAndItsFolderAreTheUsersAlone) {
    makeSettings(folder())->set(defaultsKeys::showPathBar, true);
    // The struct keyword is required because the function stat has the same name.
    struct stat file {};
    struct stat directory {};
    ASSERT_EQ(::stat(QFile::encodeName(folder() + "/settings.json").constData(), &file), 0);
    ASSERT_EQ(::stat(QFile::encodeName(folder()).constData(), &directory), 0);
    // The mask strips the file-type bits but keeps setuid, setgid and sticky, so the comparison
    // covers the full mode. The folder needs 0700 rather than 0600 because entering it takes the
    // execute bit.
    EXPECT_EQ(file.st_mode & 07777, 0600u);
    EXPECT_EQ(directory.st_mode & 07777, 0700u);
}

TEST_F(SettingsTest, AKilledWriterLeavesTheOldOrTheNewValueOfEveryKey) {
    QProcess writer;
    // The first element is the program to start, the rest are its arguments.
    const QStringList command =
        storagetest::childArguments(QStringLiteral("write-settings"), {folder()});
    writer.start(command.front(), command.mid(1));
    // Several hundred whole writes, then the kill lands somewhere inside one.
    int reports = 0;
    // Ends when enough reports have come, or when the writer exits or stays silent for a minute;
    // the assertion after the loop tells these apart.
    while (reports < 3 && writer.waitForReadyRead(60'000)) {
        while (writer.canReadLine()) {
            reports += writer.readLine().startsWith("wrote ") ? 1 : 0;
        }
    }
    ASSERT_EQ(reports, 3);
    ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the writer gets no chance to finish or tidy up. Waiting for its
    // end ensures that nothing is still writing when the file is read.
    ASSERT_TRUE(writer.waitForFinished(60'000));

    QJsonParseError error;
    // The raw file is parsed before any store opens it, since a store would move a damaged file
    // aside and answer with defaults.
    QJsonDocument::fromJson(readSettingsFile(folder()), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    const auto store = makeSettings(folder());
    const std::optional<QString> id = store->get(defaultsKeys::instalationId);
    const std::optional<double> size = store->get(defaultsKeys::iconSize);
    const QStringList removed = store->get(defaultsKeys::removedAccessLockersId);
    // These two assertions guard the dereferences and the front() call below.
    ASSERT_TRUE(id && size);
    ASSERT_EQ(removed.size(), 1);
    const std::int64_t iteration = id->toLongLong();
    // Three reports stand for at least 300 iterations, so a lower number would mean that reported
    // writes were lost.
    EXPECT_GE(iteration, 300);
    // Written in this order: the size and the list are the same iteration's or the one before.
    EXPECT_TRUE(*size == iteration || *size == iteration - 1) << *size << " " << iteration;
    // Example: killed in iteration 412 right after the id was saved, the file holds 412, 411, 411;
    // one write later 412, 412, 411; after the third 412, 412, 412.
    EXPECT_TRUE(removed.front().toLongLong() == static_cast<std::int64_t>(*size) ||
                removed.front().toLongLong() == static_cast<std::int64_t>(*size) - 1);
    EXPECT_EQ(storagetest::appLogLinesWith("The settings file is damaged"), 0);
}

}  // namespace
}  // namespace cofferix
