/*
 * Runs AddFilesHandler against one really mounted locker and a plain folder on disk, then checks
 * the files that arrive, the questions asked and the result reported. The fixture's add() carries
 * most tests: it starts the copy, gives the prepared answers in order, and then runs the main loop
 * until the completion has fired. Questions pile up in a list that lives as long as the test,
 * while progress keeps just its latest value. A parameterized suite covers name conflicts as a
 * table, and separate tests cover refusals, cancelling, failures and odd file names.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <set>

#include "ShellFakes.h"
#include "browser/actions/AddFilesHandler.h"
#include "browser/files/FileUtilities.h"
#include "browser/models/AnimationPresenter.h"
#include "browser/testing/MountedLockers.h"
#include "common/CommonError.h"
#include "dispatch/testing/MainLoop.h"
#include "lockers/testing/LockerFolders.h"
#include "uikit/strings/Localization.h"

namespace cofferix {
namespace {

namespace fs = std::filesystem;
using Answer = DialogPresenter::Answer;
using lockerstest::LockerFolders;

// Counts instead of animating, so a test can tell "never started" from "started and stopped once".
// The fixture lends it to the handler as a plain pointer and declares it before the handler, so
// the fixture's own reference to the handler goes first on teardown.
class CountingSpinner final : public AnimationPresenter {
public:
    void startAnimation() override { ++starts; }
    void stopAnimation() override { ++stops; }
    int starts = 0;
    int stops = 0;
};

// The optional must be checked before it is dereferenced, which is why callers put an ASSERT_TRUE
// ahead of kind().
std::optional<CommonError> commonErrorOf(const std::exception_ptr& error) {
    return rx::errorAs<CommonError>(error);
}

// Relative paths of everything below `root`, sorted.
std::set<std::string> tree(const fs::path& root) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // Folders are entries of their own: a locker holding sub/a.txt gives both "sub" and
        // "sub/a.txt", without a trailing slash, and an expected set has to name both.
        names.insert(entry.path().lexically_relative(root).string());
    }
    return names;
}

class AddFilesHandlerTest : public browsertest::MountedLockers {
protected:
    void SetUp() override {
        MountedLockers::SetUp();
        // A skip inside the base SetUp() leaves only that function, so this one has to return by
        // itself before it touches a locker that was never mounted.
        if (IsSkipped()) {
            return;
        }
        mountLockers(1);
        // A fatal assertion in mountLockers() ends only that helper. Without this check the setup
        // would go on and build a handler for a locker that is not there.
        ASSERT_FALSE(HasFatalFailure());
        plain = plainFolder("plain");
        adder = AddFilesHandler::create(&spinner, false, AddFilesSource::addButton,
                                        {dialogs, nullptr, nullptr, &log.logger()});
    }

    fs::path dest() const { return mountPoint(0); }
    static void write(const fs::path& path, const QByteArray& bytes) {
        fs::create_directories(path.parent_path());
        // The path passes through QString, which decodes it as UTF-8. A file name with other bytes
        // would not survive that, so such a file has to be written with a stream.
        LockerFolders::writeFile(QString::fromStdString(path.string()), bytes);
    }
    static QByteArray read(const fs::path& path) {
        return LockerFolders::readFile(QString::fromStdString(path.string()));
    }
    static QList<QUrl> urls(const std::vector<fs::path>& paths) {
        QList<QUrl> list;
        for (const fs::path& path : paths) {
            list << fileUrl(path);
        }
        return list;
    }

    // Adds into the locker's root, answering the questions in order, and waits for the end.
    AddFilesResult add(const std::vector<fs::path>& sources, std::vector<Answer> answers = {},
                       std::function<bool()> shouldCancel = {}, fs::path into = {}) {
        // Serves both as the value and as the sign that the completion has run; it is still empty
        // while questions are open.
        std::optional<AddFilesResult> result;
        adder->addFiles(
            urls(sources), fileUrl(into.empty() ? dest() : into),
            [this](double total) { lastTotal = total; }, std::move(shouldCancel),
            [&](const AddFilesResult& done) { result = done; });
        // The main loop does not run between answers. The first question must therefore be pending
        // when addFiles() returns, and each later one as soon as the answer before it has been
        // given.
        for (const Answer& answer : answers) {
            if (dialogs->questions.empty()) {
                ADD_FAILURE() << "fewer questions than answers";
                break;
            }
            // Copied before answering, because the answer settles the pending question and the
            // tests look at its text and buttons afterwards.
            asked.push_back(dialogs->questions.front().question);
            EXPECT_FALSE(result) << "no copy starts before every answer is in";
            dialogs->answer(answer);
        }
        EXPECT_TRUE(dialogs->questions.empty()) << "more questions than answers";
        // The wait ends as soon as the completion has stored a result. Sixty seconds is only the
        // limit after which a missing completion counts as a failure.
        EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return result.has_value(); },
                                                    std::chrono::seconds(60)));
        // Lets work still queued on the main queue run before a test reads the spinner counts or
        // the last progress value.
        dispatch::testing::drainMainQueue();
        // After a timeout this returns a result without an error, so a caller's own checks may
        // pass; the failed expectation above is what marks the test.
        return result.value_or(AddFilesResult{});
    }

    fs::path plain;
    CountingSpinner spinner;
    std::shared_ptr<testing::RecordingDialogPresenter> dialogs =
        std::make_shared<testing::RecordingDialogPresenter>();
    std::shared_ptr<AddFilesHandler> adder;
    // Grows over every add() in one test and is not cleared in between, so index 0 stays the first
    // question of the first call.
    std::vector<DialogPresenter::Question> asked;
    // Overwritten by each progress report, so after add() it holds the final one.
    double lastTotal = 0;
};

// The first number of an answer is the index of the pressed button, in the order replace, stop,
// keep both. A change in that order changes the meaning of all these constants.
const Answer kReplace{0};
const Answer kStop{1};
const Answer kKeepBoth{2};
// The second field ticks the box that applies the answer to the remaining conflicts.
const Answer kKeepBothForAll{2, true};
// Skip is the alternative form of the last button, so it shares index 2 with keep both and differs
// by the third field alone.
const Answer kSkip{2, false, true};

TEST_F(AddFilesHandlerTest, LargeAndMarkedFilesArriveWholeAndOnlyEncrypted) {
    QByteArray large(5 * 1024 * 1024, '\0');
    // The fixed seed gives the same bytes on each run, and random content makes a lost, repeated
    // or swapped block show up in the comparison, which a uniform fill would hide.
    std::mt19937 random(7);
    for (char& byte : large) {
        byte = static_cast<char>(random());
    }
    const QByteArray marked = "plain text holding cofferix-marker-5e2d9a in the middle";
    write(plain / "large.bin", large);
    write(plain / "notes.txt", marked);

    const AddFilesResult result = add({plain / "large.bin", plain / "notes.txt"});
    ASSERT_FALSE(result.error);
    EXPECT_EQ(result.copied, urls({plain / "large.bin", plain / "notes.txt"}));
    EXPECT_EQ(read(dest() / "large.bin"), large);
    EXPECT_EQ(read(dest() / "notes.txt"), marked);
    // Progress counts bytes over all sources together: 5,242,880 for the large file plus 55 for
    // the note gives 5,242,935.
    EXPECT_EQ(lastTotal, large.size() + marked.size());
    EXPECT_EQ(spinner.starts, 1);
    EXPECT_EQ(spinner.stops, 1);
    // Walks the locker's stored folder, not its mount point. Through the mount the marker is
    // readable, as the check above shows; in the stored files it must not appear.
    for (const auto& entry : fs::recursive_directory_iterator(lockerFolder(0))) {
        if (entry.is_regular_file()) {
            EXPECT_FALSE(read(entry.path()).contains("cofferix-marker-5e2d9a")) << entry.path();
        }
    }
}

TEST_F(AddFilesHandlerTest, KeepBothAndReplaceOfATakenName) {
    write(dest() / "report.pdf", "old");
    write(plain / "report.pdf", "new");

    ASSERT_FALSE(add({plain / "report.pdf"}, {kKeepBoth}).error);
    EXPECT_EQ(read(dest() / "report.pdf"), "old");
    // The number goes between the base name and the extension, so report.pdf becomes "report
    // 1.pdf".
    EXPECT_EQ(read(dest() / "report 1.pdf"), "new");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message, uikit::formatLocalized(
                                    uikit::localizedString("file_already_exists"), {"report.pdf"}));
    EXPECT_EQ(asked[0].buttons,
              (QStringList{uikit::localizedString("replace_file"), uikit::localizedString("stop"),
                           uikit::localizedString("keep_both")}));
    EXPECT_EQ(asked[0].lastButtonAlternative, uikit::localizedString("skip"));
    EXPECT_EQ(asked[0].checkBoxTitle, std::nullopt);  // one source
    EXPECT_EQ(asked[0].returnButton, 0);

    // New content in the source, so that the replaced file can be told from both "old" and the
    // earlier copy with "new".
    write(plain / "report.pdf", "newer");
    ASSERT_FALSE(add({plain / "report.pdf"}, {kReplace}).error);
    EXPECT_EQ(read(dest() / "report.pdf"), "newer");
    // Comparing the whole tree shows two things at once: the numbered copy from the first round is
    // untouched, and the replace left no extra file behind.
    EXPECT_EQ(tree(dest()), (std::set<std::string>{"report.pdf", "report 1.pdf"}));
    EXPECT_EQ(logged("File replace action started"), 1u);
}

TEST_F(AddFilesHandlerTest, AReplaceCancelledHalfwayKeepsTheOldBytesAndNoTemporaryCopy) {
    write(dest() / "report.pdf", "old");
    // The source has to be big enough for the handler to ask about cancelling again while the copy
    // is under way; with a tiny file the second call might not come before the end.
    write(plain / "report.pdf", QByteArray(4 * 1024 * 1024, 'n'));
    bool started = false;
    const AddFilesResult result = add({plain / "report.pdf"}, {kReplace}, [&] {
        // After the first chunk.
        return std::exchange(started, true);
    });
    const auto error = commonErrorOf(result.error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), CommonError::Case::copyCanceled);
    EXPECT_TRUE(result.copied.isEmpty());
    EXPECT_EQ(read(dest() / "report.pdf"), "old");
    // The complete listing catches a leftover partial file under whatever name it was given.
    EXPECT_EQ(tree(dest()), std::set<std::string>{"report.pdf"});
}

struct QuestionsCase {
    // Also becomes the test's name suffix, so it may hold only letters, digits and underscores and
    // must be unique in the table.
    const char* title;
    // Files in the locker, and the sources ("d/" in the locker, else in the plain folder).
    std::vector<std::string> inLocker;
    std::vector<std::string> sources;
    std::vector<Answer> answers;
    // Per question: whether it carried the apply-to-all box; "info" for the folder notice.
    std::vector<std::string> questions;
    std::set<std::string> lockerAfter;
};

// Names the case in test listings.
void PrintTo(const QuestionsCase& c, std::ostream* out) {
    *out << c.title;
}

class AddFilesQuestionsTest : public AddFilesHandlerTest,
                              public ::testing::WithParamInterface<QuestionsCase> {};

TEST_P(AddFilesQuestionsTest, EveryTakenNameIsSettledFirst) {
    const QuestionsCase& c = GetParam();
    for (const std::string& name : c.inLocker) {
        // A trailing slash marks an empty folder; other names become files holding "old".
        if (name.ends_with('/')) {
            fs::create_directories(dest() / name);
        } else {
            write(dest() / name, "old");
        }
    }
    std::vector<fs::path> sources;
    for (const std::string& name : c.sources) {
        // The two characters of the prefix are cut off, so "d/sub/docs" means sub/docs in the
        // locker. Nothing is written here, since the locker list has already created it.
        if (name.starts_with("d/")) {
            sources.push_back(dest() / name.substr(2));
        } else {
            sources.push_back(plain / name);
            write(plain / name, "new");
        }
    }
    const AddFilesResult result = add(sources, c.answers);
    EXPECT_FALSE(result.error);
    std::vector<std::string> kinds;
    for (const DialogPresenter::Question& question : asked) {
        // A single button means there is nothing to decide, so that test comes first; only real
        // choices are then told apart by their check box.
        kinds.push_back(question.buttons.size() == 1 ? "info"
                        : question.checkBoxTitle     ? "box"
                                                     : "plain");
    }
    EXPECT_EQ(kinds, c.questions);
    EXPECT_EQ(tree(dest()), c.lockerAfter);
}

// In KeepBothForAllAsksOnce the sources are a, x, b, y, c and the locker holds a, b, c. The first
// conflict, a, is answered with the box ticked, so b and c are numbered without a question while x
// and y keep their names: three old files, three numbered and two new make eight. In
// StopLeavesTheLaterOnesOut a is copied, b is stopped and c is never reached, yet the result
// carries no error.
INSTANTIATE_TEST_SUITE_P(
    Answers, AddFilesQuestionsTest,
    ::testing::Values(
        QuestionsCase{"OneSourceHasNoBox", {"a"}, {"a"}, {kKeepBoth}, {"plain"}, {"a", "a 1"}},
        QuestionsCase{"KeepBothForAllAsksOnce",
                      {"a", "b", "c"},
                      {"a", "x", "b", "y", "c"},
                      {kKeepBothForAll},
                      {"box"},
                      {"a", "a 1", "b", "b 1", "c", "c 1", "x", "y"}},
        QuestionsCase{"SkipWithoutTheBoxAsksAgain",
                      {"a", "b"},
                      {"a", "b"},
                      {kSkip, kKeepBoth},
                      {"box", "box"},
                      {"a", "b", "b 1"}},
        QuestionsCase{
            "StopLeavesTheLaterOnesOut", {"b"}, {"a", "b", "c"}, {kStop}, {"box"}, {"a", "b"}},
        QuestionsCase{"AFileAddedToItsOwnFolder",
                      {"Report.pdf"},
                      {"d/Report.pdf"},
                      {},
                      {},
                      {"Report.pdf", "Report 1.pdf"}},
        QuestionsCase{"AFolderBelowTheDestinationIsNotAsked",
                      {"docs/", "sub/docs/"},
                      {"d/sub/docs"},
                      {Answer{0}},
                      {"info"},
                      {"docs", "sub", "sub/docs"}},
        QuestionsCase{"AFileBelowTheDestinationIsAsked",
                      {"a.txt", "sub/a.txt"},
                      {"d/sub/a.txt"},
                      {kKeepBoth},
                      {"plain"},
                      {"a.txt", "a 1.txt", "sub", "sub/a.txt"}}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(AddFilesHandlerTest, LockersAndApplicationsAreRefusedTheLockerFirst) {
    // The locker lies three levels down, so looking only at the top of the source would miss it.
    write(plain / "deep" / "one" / "two" / "inner.locker" / "x", "x");
    write(plain / "tools" / "Editor.app" / "bin", "b");
    write(plain / "both" / "a.locker" / "x", "x");
    write(plain / "both" / "b.app" / "x", "x");
    const std::vector<std::pair<fs::path, CommonError::Case>> cases = {
        {plain / "deep", CommonError::Case::lockerInLockerUnsupported},
        {plain / "tools", CommonError::Case::appInLockerUnsupported},
        {plain / "both", CommonError::Case::lockerInLockerUnsupported},
    };
    for (const auto& [source, expected] : cases) {
        const AddFilesResult result = add({source});
        const auto error = commonErrorOf(result.error);
        ASSERT_TRUE(error) << source;
        EXPECT_EQ(error->kind(), expected) << source;
        EXPECT_TRUE(result.copied.isEmpty());
    }
    EXPECT_TRUE(tree(dest()).empty());
    // Refusal comes before the spinner is started, so a refused source shows no activity at all.
    EXPECT_EQ(spinner.starts, 0);

    // A replace of a folder holding an application removes nothing.
    write(dest() / "tools" / "kept.txt", "kept");
    const AddFilesResult replaced = add({plain / "tools"}, {kReplace});
    ASSERT_TRUE(commonErrorOf(replaced.error));
    EXPECT_EQ(commonErrorOf(replaced.error)->kind(), CommonError::Case::appInLockerUnsupported);
    EXPECT_EQ(read(dest() / "tools" / "kept.txt"), "kept");
}

TEST_F(AddFilesHandlerTest, KeepBothNamesAreFreeOfThePlainBatchsCopies) {
    write(dest() / "Report.pdf", "taken");
    write(plain / "Report 1.pdf", "one");
    write(plain / "Report.pdf", "plain");
    // "Report 1.pdf" is still free in the locker, but the first source is about to take it.
    // Keeping both for Report.pdf must therefore move on to "Report 2.pdf", or one copy would
    // collide with the other.
    ASSERT_FALSE(add({plain / "Report 1.pdf", plain / "Report.pdf"}, {kKeepBoth}).error);
    EXPECT_EQ(read(dest() / "Report.pdf"), "taken");
    EXPECT_EQ(read(dest() / "Report 1.pdf"), "one");
    EXPECT_EQ(read(dest() / "Report 2.pdf"), "plain");
}

TEST_F(AddFilesHandlerTest, AFolderAboveTheDestinationIsNeverCopiedIntoIt) {
    write(dest() / "docs" / "inner" / "a.txt", "a");
    write(plain / "b.txt", "b");
    const std::set<std::string> before = tree(dest());
    // The destination docs/inner lies inside the source docs, so that copy would have to contain
    // itself. The unrelated b.txt in the same call still goes through.
    const AddFilesResult result =
        add({dest() / "docs", plain / "b.txt"}, {}, {}, dest() / "docs" / "inner");
    const auto error = commonErrorOf(result.error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), CommonError::Case::copyFolderToItself);
    EXPECT_EQ(error->text(), QStringLiteral("docs"));
    EXPECT_EQ(result.copied, urls({plain / "b.txt"}));
    std::set<std::string> expected = before;
    expected.insert("docs/inner/b.txt");
    EXPECT_EQ(tree(dest()), expected);
}

TEST_F(AddFilesHandlerTest, OneFailingBatchReportsItsErrorAndTheOthersSources) {
    write(dest() / "taken.txt", "old");
    write(plain / "taken.txt", "new");
    // Gone before its batch runs.
    const AddFilesResult result = add({plain / "vanished.txt", plain / "taken.txt"}, {kKeepBoth});
    EXPECT_TRUE(result.error);
    // An error and copied sources can stand in one result, so a caller must not read an error as
    // "nothing was copied".
    EXPECT_EQ(result.copied, urls({plain / "taken.txt"}));
    EXPECT_EQ(read(dest() / "taken 1.txt"), "new");
    EXPECT_EQ(read(plain / "taken.txt"), "new");
}

TEST_F(AddFilesHandlerTest, ForbiddenCharactersBecomeUnderscoresAndOtherBytesStayAsTheyAre) {
    // Each forbidden character is replaced by one underscore, so "a:b?.txt" turns into "a_b_.txt"
    // with its length unchanged.
    write(plain / "a:b?.txt", "forbidden");
    // Not UTF-8, so written and read by its bytes.
    const std::string latin1 = "caf\xe9.txt";
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before the copy begins.
    std::ofstream(plain / latin1, std::ios::binary) << "latin1";
    ASSERT_FALSE(add({plain / "a:b?.txt", plain / latin1}).error);
    EXPECT_EQ(read(dest() / "a_b_.txt"), "forbidden");
    std::ifstream copied(dest() / latin1, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "latin1");
}

TEST_F(AddFilesHandlerTest, AnEmptyListEndsAtOnceWithNothing) {
    // add() still waits for the completion here, so an empty list must call it too and not just
    // return.
    const AddFilesResult result = add({});
    EXPECT_FALSE(result.error);
    EXPECT_TRUE(result.copied.isEmpty());
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(spinner.starts, 0);
}

}  // namespace
}  // namespace cofferix
