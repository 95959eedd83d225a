/*
 * Checks what a file view model reports about one entry: its name and kind, sync state, equality,
 * dates, thumbnail and size. The cases build models through the fixture's make, over real files in
 * a temporary folder or over paths that do not exist. The size cases add a fake clock and run the
 * main queue by hand, so a test decides when a count is delivered and when a waiting caller is
 * asked again. In those cases the order of draining, advancing and checking is what is being
 * tested.
 */
#include <gtest/gtest.h>

#include <QHash>

#include "FileModelsFixture.h"
#include "dispatch/testing/FakeClock.h"
#include "dispatch/testing/MainLoop.h"
#include "storage/settings/DefaultsKey.h"
#include "uikit/strings/Localization.h"

namespace cofferix {
namespace {

namespace fs = std::filesystem;
using State = FileViewModel::State;

using FileViewModelTest = FileModelsTest;

struct NameCase {
    // Also becomes the suffix of the test's name, so it has to be unique among the rows and made
    // of letters and digits.
    const char* name;
    std::string entry;
    // What the test puts on disk before it makes the model; with nothing, the model has just the
    // path and the given kind to go by.
    enum Disk { nothing, file, folder } disk;
    std::optional<QString> kind;
    bool showExtensions;
    QString fileName;
    // None: the system's description of the type, which is neither of the fixed texts.
    std::optional<QString> shownKind;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in
// messages instead of a dump of the struct's bytes.
void PrintTo(const NameCase& row, std::ostream* out) {
    *out << row.name;
}

// The base fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class FileViewModelNames : public FileViewModelTest,
                           public ::testing::WithParamInterface<NameCase> {};

TEST_P(FileViewModelNames, ShowsTheNameAndKindOfTheEntry) {
    const NameCase& row = GetParam();
    settings->setShouldShowFileExtension(row.showExtensions);
    const fs::path path = folder / row.entry;
    if (row.disk == NameCase::folder) {
        fs::create_directory(path);
    } else if (row.disk == NameCase::file) {
        writeFile(row.entry);
    }
    const auto model = make(path, row.kind);
    EXPECT_EQ(model->fileName(), row.fileName);
    const QString folderKind = uikit::localizedString(QStringLiteral("folder"));
    if (row.shownKind) {
        EXPECT_EQ(model->kind(), *row.shownKind);
    } else {
        // The system's wording for a type can differ between machines, so these checks just rule
        // out an empty text and the fixed ones.
        EXPECT_FALSE(model->kind().isEmpty());
        EXPECT_NE(model->kind(), QStringLiteral("--"));
        EXPECT_NE(model->kind(), folderKind);
        EXPECT_NE(model->kind(), QStringLiteral("File"));
    }
    EXPECT_TRUE(model->nameRoundTrips());
}

const QString kOverride = QString(QChar(0x202E));

// With extensions hidden, "report.pdf" becomes "report", but a folder keeps its full name because
// what follows its dot is not an extension. A folder is recognised either from the given kind
// (Photos.2021, which is not on disk) or from the disk when no kind is given (Albums.old). An
// entry with no recognisable type gets "--", as does a symlink.
INSTANTIATE_TEST_SUITE_P(
    Rows, FileViewModelNames,
    ::testing::Values(
        NameCase{"folderWithADotStaysWhole", "Photos.2021", NameCase::nothing,
                 QStringLiteral("directory"), false, QStringLiteral("Photos.2021"),
                 QStringLiteral("Folder")},
        NameCase{"fileKindIsTheLiteralFile", "notes.txt", NameCase::nothing, QStringLiteral("file"),
                 true, QStringLiteral("notes.txt"), QStringLiteral("File")},
        NameCase{"symlinkKindIsUnknown", "link", NameCase::nothing, QStringLiteral("symlink"), true,
                 QStringLiteral("link"), QStringLiteral("--")},
        NameCase{"extensionHidden", "report.pdf", NameCase::file, std::nullopt, false,
                 QStringLiteral("report"), std::nullopt},
        NameCase{"extensionShown", "report.pdf", NameCase::file, std::nullopt, true,
                 QStringLiteral("report.pdf"), std::nullopt},
        NameCase{"folderOnDiskWithoutAKind", "Albums.old", NameCase::folder, std::nullopt, false,
                 QStringLiteral("Albums.old"), QStringLiteral("Folder")},
        NameCase{"noKnownType", "blob.zz9unknown", NameCase::nothing, std::nullopt, true,
                 QStringLiteral("blob.zz9unknown"), QStringLiteral("--")},
        NameCase{"overrideInsideIsRemoved", "ab" + kOverride.toStdString() + "c.txt",
                 NameCase::nothing, QStringLiteral("file"), true, QStringLiteral("abc.txt"),
                 QStringLiteral("File")},
        NameCase{"overrideAtTheStartStays", kOverride.toStdString() + "abc.txt", NameCase::nothing,
                 QStringLiteral("file"), true, kOverride + QStringLiteral("abc.txt"),
                 QStringLiteral("File")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileViewModelTest, ANameThatIsNotUtf8ShowsReplacementsAndSaysItDoesNotRoundTrip) {
    // The byte 0xff cannot occur in valid UTF-8, so converting this name to a QString loses
    // information. The shown name may carry a replacement character, but the URL has to lead back
    // to the same bytes or the file could not be opened.
    const fs::path path = writeFile(std::string("bad\xff") + ".txt");
    const auto model = make(path);
    EXPECT_TRUE(model->fileName().contains(QChar(QChar::ReplacementCharacter)));
    EXPECT_FALSE(model->nameRoundTrips());
    // The URL still names the bytes on disk.
    EXPECT_EQ(localPath(model->url()), path);
}

TEST_F(FileViewModelTest, StatesFromTheCoreAndTheirPresentation) {
    // The match is exact: "Syncing" with a capital is not the syncing state and falls back to
    // onloaded, as does an empty text.
    const std::vector<std::pair<QString, State>> texts = {
        {QStringLiteral("offloaded"), State::Case::offloaded},
        {QStringLiteral("syncing"), State::Case::syncing},
        {QStringLiteral("Syncing"), State::Case::onloaded},
        {QStringLiteral("error"), State::error()},
        {QStringLiteral("mixed"), State::Case::mixed},
        {QString(), State::Case::onloaded},
    };
    for (const auto& [text, state] : texts) {
        EXPECT_EQ(State::fromCoreState(text), state) << text.toStdString();
    }
    // An error's label has three sources: a default text when there is no message, the localized
    // string when the message is a known key, and otherwise the message itself.
    EXPECT_EQ(State::error().iconAndLabel().label,
              uikit::localizedString(QStringLiteral("unable_to_sync")));
    EXPECT_EQ(State::error(QStringLiteral("file_state_mixed")).iconAndLabel().label,
              uikit::localizedString(QStringLiteral("file_state_mixed")));
    EXPECT_EQ(State::error(QStringLiteral("Disk full")).iconAndLabel().label,
              QStringLiteral("Disk full"));
    const auto onloaded = State(State::Case::onloaded).iconAndLabel();
    EXPECT_FALSE(onloaded.icon);
    EXPECT_FALSE(onloaded.label);
    for (const State& shown : {State(State::Case::offloaded), State(State::Case::syncing),
                               State::error(), State(State::Case::mixed)}) {
        const auto presentation = shown.iconAndLabel();
        // Fatal on purpose, since the next line dereferences the icon.
        ASSERT_TRUE(presentation.icon);
        EXPECT_FALSE(presentation.icon->isNull()) << shown.iconName()->toStdString();
    }
    // The message is part of an error's identity, so two errors are equal only when their messages
    // match, and the hash takes the message in as well.
    EXPECT_NE(State::error(), State::error(QStringLiteral("x")));
    EXPECT_EQ(State::error(QStringLiteral("x")), State::error(QStringLiteral("x")));
    EXPECT_NE(qHash(State::error()), qHash(State::error(QStringLiteral("x"))));
}

TEST_F(FileViewModelTest, TwoModelsOfOneUrlAreEqualAndHashAlike) {
    const fs::path path = writeFile("a.txt");
    const auto offloaded = make(path, QStringLiteral("file"), State::Case::offloaded);
    const auto syncing = make(path, QStringLiteral("file"), State::Case::syncing);
    // Identity is the URL alone, so a change of state does not make a different model. The hashes
    // must agree too, or equal models would be treated as distinct keys in a hashed container.
    EXPECT_EQ(*offloaded, *syncing);
    EXPECT_EQ(qHash(*offloaded), qHash(*syncing));
    EXPECT_FALSE(*offloaded == *make(writeFile("b.txt"), QStringLiteral("file")));
}

TEST_F(FileViewModelTest, AnOffloadedFileHasNoDateAndTheTimestampIsNow) {
    const fs::path path = writeFile("a.txt");
    const auto offloaded = make(path, QStringLiteral("file"), State::Case::offloaded);
    EXPECT_FALSE(offloaded->modificationDate());
    // Taken before the timestamp is asked for, so a fallback to the current time can be equal or
    // later but not earlier.
    const std::int64_t before = QDateTime::currentSecsSinceEpoch();
    EXPECT_GE(offloaded->modificationTimestamp(), before);
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(48));
    const auto onDisk = make(path, QStringLiteral("file"));
    ASSERT_TRUE(onDisk->modificationDate());
    // The file was dated 48 hours back and the check asks for more than 47, which leaves an hour
    // of slack for rounding and slow runs.
    EXPECT_LT(onDisk->modificationTimestamp(), before - 47 * 3600);
}

TEST_F(FileViewModelTest, AFolderThumbnailIsThePreviewAtTheSize) {
    fs::create_directory(folder / "Photos");
    const QImage image = make(folder / "Photos")->thumbnail(QSize(48, 32));
    EXPECT_EQ(image.size(), QSize(48, 32));
    // A file that does not decode gets the file icon.
    EXPECT_FALSE(make(writeFile("a.bin"))->thumbnail(QSize(32, 32)).isNull());
}

// The count delivers on the main queue; the re-poll waits on the fake clock.
class FileViewModelSize : public FileViewModelTest {
protected:
    void SetUp() override {
        // The base SetUp creates the settings, so the next line would use a null pointer without
        // it.
        FileViewModelTest::SetUp();
        settings->set(defaultsKeys::showListAsFiles, true);
    }
    // The scope below holds on to this clock, so the clock is declared first and destroyed last.
    dispatch::testing::FakeClock clock;
    dispatch::testing::MainClockScope scope{clock};
};

TEST_F(FileViewModelSize, ASecondAskDuringACountCallsBackOnceASecondLater) {
    const auto model = make(writeFile("a.txt", std::string(1234, 'x')));
    // Making the model has already started the count, so the getSize below finds one running and
    // has to wait for it.
    ASSERT_TRUE(model->calcutingSize());
    std::vector<std::optional<std::int64_t>> answers;
    model->getSize([&](const QUrl& url, std::optional<std::int64_t> size) {
        EXPECT_EQ(url, model->url());
        answers.push_back(size);
    });
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return !model->calcutingSize(); }));
    // The count is done, but the waiting caller hears nothing yet: its next look is tied to the
    // clock, not to the delivery. It gets its answer at 999 + 1 = 1000 ms, and the further five
    // seconds show that the wait does not repeat.
    EXPECT_EQ(model->sizeInBytes(), 1234);
    dispatch::testing::drainMainQueue();
    EXPECT_TRUE(answers.empty());
    clock.advance(std::chrono::milliseconds(999));
    EXPECT_TRUE(answers.empty());
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(answers, (std::vector<std::optional<std::int64_t>>{1234}));
    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(FileViewModelSize, AFolderAnswersNoneAtOnce) {
    fs::create_directory(folder / "Photos");
    writeFile("Photos/a.txt");
    const auto model = make(folder / "Photos");
    // A folder is not counted here, and the callback runs inside getSize itself with no size,
    // which is why one answer is expected without draining the queue or moving the clock.
    EXPECT_FALSE(model->shouldCalculateSize());
    EXPECT_FALSE(model->calcutingSize());
    int answers = 0;
    model->getSize([&](const QUrl&, std::optional<std::int64_t> size) {
        ++answers;
        EXPECT_FALSE(size);
    });
    EXPECT_EQ(answers, 1);
}

TEST_F(FileViewModelSize, AnOffloadedFileNeverCountsNorCallsBack) {
    const auto model = make(writeFile("a.txt"), QStringLiteral("file"), State::Case::offloaded);
    EXPECT_FALSE(model->shouldCalculateSize());
    int answers = 0;
    model->getSize([&](const QUrl&, std::optional<std::int64_t>) { ++answers; });
    EXPECT_FALSE(model->calcutingSize());
    // Draining before and after the advance catches a callback that was queued at once as well as
    // one that the clock releases.
    dispatch::testing::drainMainQueue();
    clock.advance(std::chrono::seconds(3));
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(answers, 0);
    EXPECT_FALSE(model->sizeInBytes());
}

TEST_F(FileViewModelSize, AModelGoneBeforeItsCountStoresNothingAndAnswersAnEmptyUrl) {
    // The size of 0 keeps a count from being under way already, and clearing it makes getSize
    // start one of its own. That count answers directly, so this test never moves the clock.
    auto model = make(writeFile("a.txt", "12345"), QStringLiteral("file"), std::nullopt, 0);
    model->setSizeInBytes(std::nullopt);
    std::optional<std::pair<QUrl, std::optional<std::int64_t>>> answer;
    model->getSize(
        [&](const QUrl& url, std::optional<std::int64_t> size) { answer.emplace(url, size); });
    // Dropped before the main queue runs, so the delivery finds no model. The caller still gets
    // the 5 bytes of "12345", but with an empty URL because there is no model left to take one
    // from.
    model.reset();
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(answer->first.path().isEmpty());
    EXPECT_EQ(answer->second, 5);
}

}  // namespace
}  // namespace cofferix
