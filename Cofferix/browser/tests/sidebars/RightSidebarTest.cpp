/*
 * Drives the right sidebar through its public calls and checks what its labels, rows and buttons
 * then show. A probe owns one sidebar and records what its callbacks send out. One fixture uses
 * plain files with the main queue on a fake clock and size counts that a case releases by hand;
 * the other uses mounted lockers for media details, location, access and sync state. A case
 * selects files through the probe, then either checks at once or turns the main loop until a late
 * result has arrived.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <filesystem>
#include <fstream>

#include "FileModelsFixture.h"
#include "browser/files/SizeCounting.h"
#include "browser/sidebars/RightSidebarViewController.h"
#include "browser/testing/MountedLockers.h"
#include "desktop/FileManager.h"
#include "desktop/testing/FileManagerDesktop.h"
#include "dispatch/testing/FakeClock.h"
#include "dispatch/testing/MainLoop.h"
#include "lockers/list/UserLockersHandler.h"
#include "lockers/runtime/Locker.h"
#include "shell/testsupport/ShellFakes.h"
#include "uikit/controls/LocationButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/text/DynamicWidthTextfield.h"

namespace cofferix {
namespace {

namespace fs = std::filesystem;
using Type = RightSidebarItemType;
using State = FileViewModel::State;

// A sidebar of the case's own, shown offscreen, and what reached its callbacks.
struct SidebarProbe {
    // The probe's own logger, tracker, share callback and dialogs replace whatever the case passed
    // for them. The other collaborators, such as a size counter, go through untouched. The
    // callbacks hold the probe's address, so a probe must stay where it was built.
    explicit SidebarProbe(RightSidebarViewController::Collaborators collaborators) {
        collaborators.logger = &log.logger();
        collaborators.track = [this](const TrackableEvent& event) { events.push_back(event); };
        collaborators.shareCurrentLocker = [this] { ++shareScreens; };
        collaborators.dialogs = dialogs;
        sidebar = std::make_unique<RightSidebarViewController>(std::move(collaborators));
        sidebar->resize(286, 700);
        sidebar->show();
        QObject::connect(sidebar.get(), &RightSidebarViewController::movieHeaderRead,
                         [this] { ++moviesRead; });
    }

    void show(std::vector<FileViewModelPtr> files, Type type,
              std::shared_ptr<Locker> locker = nullptr, std::optional<int> count = std::nullopt) {
        sidebar->reloadUI(std::move(files), type, std::move(locker), count);
        // Work already posted to the main queue is done when this returns. Results still being
        // made elsewhere are not, and cases wait for those themselves.
        dispatch::testing::drainMainQueue();
    }
    template <class Widget = QWidget>
    Widget* outlet(const char* name) const {
        auto* found = sidebar->findChild<Widget*>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    // Asks whether the widget would be seen if the sidebar were, so a widget inside a hidden row
    // counts as hidden too.
    bool shown(const char* name) const { return outlet(name)->isVisibleTo(sidebar.get()); }
    QString text(const char* name) const { return outlet<QLabel>(name)->text(); }
    QString title() const {
        return outlet<uikit::DynamicWidthTextfield>("titleLabel")->realStringValue();
    }
    // The media rows' values, empty for a hidden row.
    std::pair<QString, QString> mediaRows() const {
        // A hidden label may still hold the text of an earlier file; its visibility is asked first
        // so that such a leftover is not taken for a value.
        return {
            shown("mediaInfoTitleValueLabel") ? text("mediaInfoTitleValueLabel") : QString(),
            shown("mediaInfoSubtitleValueLabel") ? text("mediaInfoSubtitleValueLabel") : QString()};
    }

    apitest::LogCapture log;
    std::shared_ptr<testing::RecordingDialogPresenter> dialogs =
        std::make_shared<testing::RecordingDialogPresenter>();
    std::vector<TrackableEvent> events;
    int shareScreens = 0;
    int moviesRead = 0;
    // Declared last and so destroyed first, while the log, the dialogs and the counters its
    // callbacks reach still exist.
    std::unique_ptr<RightSidebarViewController> sidebar;
};

void setModificationTime(const fs::path& path, std::time_t seconds) {
    // The first entry is the access time and the second the modification time; both get whole
    // seconds.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Sizes held until the case lets each count run.
struct HeldCounts {
    RightSidebarViewController::SizeCounter counter() {
        return [this](const QList<QUrl>& urls, SkipTest skip, auto completion) {
            // Nothing is counted yet: the request is stored with its completion. Requests keep the
            // order in which they were asked, so the index given to release() is the number of the
            // selection that caused it.
            held.push_back([this, urls, skip, completion] {
                calculateSizeInBytes(urls, skip, [this, completion](auto total, auto error) {
                    // The sidebar's completion runs before the number goes up, so whoever sees the
                    // new number knows that the sidebar has had the result.
                    completion(total, error);
                    ++finished;
                });
            });
        };
    }
    // Starts one held count and turns the main loop until it is finished. Counts can be released
    // in any order, and an index that was never asked for throws.
    void release(std::size_t index) {
        const int before = finished;
        held.at(index)();
        ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return finished > before; }));
    }
    std::vector<std::function<void()>> held;
    int finished = 0;
};

// Sidebars over plain files on the root disk, the main queue on the fake clock.
class RightSidebarFiles : public FileModelsTest {
protected:
    // No file is written: the path leads nowhere and the size is given, so whatever the sidebar
    // shows must come from the model and not from the disk.
    FileViewModelPtr offloaded(const std::string& name, std::int64_t size) {
        return make(folder / name, QStringLiteral("Document"), State::Case::offloaded, size);
    }

    dispatch::testing::FakeClock clock;
    // The scope refers to the clock, so it is declared after it and ends before it.
    dispatch::testing::MainClockScope clockScope{clock};
    HeldCounts counts;
};

TEST_F(RightSidebarFiles, TheButtonsByTypeAndOffloadedFiles) {
    SidebarProbe probe({});
    const auto file = make(writeFile("a.txt"));
    struct Case {
        Type type;
        bool offloadedFile;
        bool row, quickLook, exportButton;
    };
    const std::vector<Case> cases = {
        {Type::folder, false, true, true, false},        {Type::locker, false, false, false, false},
        {Type::items, false, true, true, true},          {Type::items, true, true, true, false},
        {Type::searchItems, false, false, false, false}, {Type::empty, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.type) << " " << c.offloadedFile);
        probe.show({c.offloadedFile ? offloaded("b.txt", 10) : file}, c.type);
        EXPECT_EQ(probe.shown("buttonView"), c.row);
        // Buttons inside a hidden row would report hidden whatever their own state, so they are
        // checked only when the row shows.
        if (c.row) {
            EXPECT_EQ(probe.shown("quickLookButton"), c.quickLook);
            EXPECT_EQ(probe.shown("exportDecryptedButton"), c.exportButton);
        }
        EXPECT_EQ(probe.shown("detailsInfoStackView"), c.type != Type::searchItems);
    }
}

TEST_F(RightSidebarFiles, TheSameSelectionKeepsItsTitleAndImage) {
    SidebarProbe probe({});
    const auto a = make(writeFile("a.txt"));
    const auto b = make(writeFile("b.txt"));
    probe.show({a, b}, Type::items);
    EXPECT_EQ(probe.title(), QStringLiteral("2 items"));
    const QImage pile = probe.sidebar->shownImage();
    const uint hash = probe.sidebar->lastSelectedHashValue();
    ASSERT_FALSE(pile.isNull());
    // The other order of the same files: title and image stay, the date row is refreshed.
    fs::remove(folder / "b.txt");
    // 86400 × 365 seconds is one year after the epoch, far from the time the file was written.
    setModificationTime(folder / "a.txt", 86400 * 365);
    probe.show({b, a}, Type::items);
    // Equal cache keys mean that the very same image was kept; a picture drawn again with equal
    // pixels would have another key.
    EXPECT_EQ(probe.sidebar->shownImage().cacheKey(), pile.cacheKey());
    // The value must not depend on the order of the files, as this is how the sidebar knows the
    // selection again.
    EXPECT_EQ(probe.sidebar->lastSelectedHashValue(), hash);
    // One of the two files is gone, so the row is hidden. That shows the date being looked up
    // again although title and image were kept.
    EXPECT_FALSE(probe.shown("dateModifiedValueLabel"));
    // The same files as search results get the search picture and their own title.
    writeFile("b.txt");
    probe.show({a, b}, Type::searchItems);
    EXPECT_NE(probe.sidebar->shownImage(), pile);
    EXPECT_FALSE(probe.sidebar->shownImage().isNull());
    EXPECT_EQ(probe.title(), QStringLiteral("2 items"));
    EXPECT_TRUE(dispatch::testing::runMainUntil(
        [&] { return probe.text("sizeLabel") == QStringLiteral("Search results"); }));
    // An empty selection clears image and title instead of leaving those of the last one.
    probe.show({}, Type::empty);
    EXPECT_TRUE(probe.sidebar->shownImage().isNull());
    EXPECT_EQ(probe.title(), QString());
}

TEST_F(RightSidebarFiles, SizesOfOffloadedFilesAtOnceAndLateCountsDropped) {
    RightSidebarViewController::Collaborators collaborators;
    collaborators.calculateSize = counts.counter();
    SidebarProbe probe(std::move(collaborators));
    probe.show({offloaded("a", 1000), offloaded("b", 48)}, Type::items);
    EXPECT_TRUE(probe.shown("sizeLabel"));
    // 1000 + 48 = 1048 bytes, shown as 1 KB. The sizes are known from the models, so no count is
    // asked for, as the empty list below confirms.
    EXPECT_EQ(probe.text("sizeLabel"), QStringLiteral("1 KB"));
    EXPECT_FALSE(probe.sidebar->sizeLabelNeedToHidde());
    EXPECT_TRUE(counts.held.empty());

    // A count for the first file is still held when the second is selected: it is dropped.
    const auto first = make(writeFile("first.txt", std::string(3000, 'x')), QStringLiteral("Text"));
    const auto second = make(writeFile("second.txt", "12345"), QStringLiteral("Text"));
    // Counted along, these 9000 bytes would turn the 5 of the real file into 9005.
    writeFile("second.txt.cx~sync", std::string(9000, 'x'));
    probe.show({first}, Type::items);
    probe.show({second, make(folder / "second.txt.cx~sync")}, Type::items);
    // Both selections have asked: index 0 belongs to the first file, index 1 to the second
    // selection.
    ASSERT_EQ(counts.held.size(), 2u);
    ASSERT_NO_FATAL_FAILURE(counts.release(0));
    // The late count found 3000 bytes. The line still shows the text from the offloaded files, so
    // the result of the former selection did not reach it.
    EXPECT_EQ(probe.text("sizeLabel"), QStringLiteral("1 KB"));
    // Slower than 500 ms: the line is hidden until the size comes.
    clock.advance(std::chrono::milliseconds(499));
    EXPECT_TRUE(probe.shown("sizeLabel"));
    // 499 + 1 reaches exactly 500 ms. The step before proves that the line is not hidden too
    // early.
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(probe.shown("sizeLabel"));
    ASSERT_NO_FATAL_FAILURE(counts.release(1));
    EXPECT_TRUE(probe.shown("sizeLabel"));
    // The sync's own file is skipped.
    EXPECT_EQ(probe.text("sizeLabel"), QStringLiteral("5 B"));

    // A file removed while counted: the line stays as it was, hidden after 500 ms.
    const auto gone = make(writeFile("gone.txt"), QStringLiteral("Text"));
    probe.show({gone}, Type::items);
    // Removed after the request and before the count runs, so that the count meets a missing file.
    fs::remove(folder / "gone.txt");
    ASSERT_NO_FATAL_FAILURE(counts.release(2));
    EXPECT_EQ(probe.text("sizeLabel"), QStringLiteral("5 B"));
    clock.advance(std::chrono::milliseconds(500));
    // Only the visibility changes: the old text stays in the label, and hiding it keeps a size of
    // another file from being read as this one's.
    EXPECT_FALSE(probe.shown("sizeLabel"));
}

TEST_F(RightSidebarFiles, TheDateRowTodayAndBefore) {
    SidebarProbe probe({});
    const auto today = writeFile("today.txt");
    const auto before = writeFile("before.txt");
    const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
    // Whole seconds are enough, as only the day is compared below.
    setModificationTime(before, yesterday.toSecsSinceEpoch());
    probe.show({make(today)}, Type::items);
    EXPECT_TRUE(probe.shown("dateModifiedValueLabel"));
    EXPECT_EQ(probe.text("dateModifiedLabel"), QStringLiteral("Modified"));
    // Only the form of the time is checked, because the exact minute could differ between writing
    // the file and reading the label.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Today \\d\\d:\\d\\d$"))
                    .match(probe.text("dateModifiedValueLabel"))
                    .hasMatch())
        << probe.text("dateModifiedValueLabel").toStdString();
    probe.show({make(before)}, Type::items);
    EXPECT_EQ(probe.text("dateModifiedValueLabel"), yesterday.toString(QStringLiteral("dd/MM/yy")));
    // An offloaded file has nothing on the disk to take a date from, so the row goes away.
    probe.show({offloaded("cloud.txt", 1)}, Type::items);
    EXPECT_FALSE(probe.shown("dateModifiedValueLabel"));
}

TEST_F(RightSidebarFiles, QuickLookGetsTheShownFiles) {
    std::vector<std::pair<QString, QString>> breadcrumbs;
    RightSidebarViewController::Collaborators collaborators;
    collaborators.leaveClickBreadcrumb = [&](const QString& control, const QString& screen) {
        breadcrumbs.emplace_back(control, screen);
    };
    SidebarProbe probe(std::move(collaborators));
    std::vector<QList<QUrl>> toggled;
    probe.sidebar->toggleQuickLookPanel = [&](const QList<QUrl>& urls) { toggled.push_back(urls); };
    // Before any update there are no files: no call and no line.
    probe.sidebar->quickLookButtonAction();
    EXPECT_TRUE(toggled.empty());
    EXPECT_EQ(probe.log.count("Quick look button pressed"), 0u);
    const auto a = make(writeFile("a.txt"));
    const auto b = make(writeFile("b.txt"));
    probe.show({b, a}, Type::items);
    probe.outlet<QPushButton>("quickLookButton")->click();
    ASSERT_EQ(toggled.size(), 1u);
    // The files come in the order in which they were shown, b before a, and are not sorted.
    EXPECT_EQ(toggled[0], (QList<QUrl>{b->url(), a->url()}));
    EXPECT_EQ(probe.log.count("Quick look button pressed"), 1u);
    // Without the panel's operation only the line is written.
    probe.sidebar->toggleQuickLookPanel = nullptr;
    // The line is written for each press with files shown, even though there is nobody to call, so
    // the number of calls stays at one while the log rises to two.
    probe.sidebar->quickLookButtonAction();
    EXPECT_EQ(toggled.size(), 1u);
    EXPECT_EQ(probe.log.count("Quick look button pressed"), 2u);

    std::vector<std::pair<QList<QUrl>, ExportDecryptedSource>> exports;
    probe.sidebar->onDecrypt = [&](const QList<QUrl>& urls, ExportDecryptedSource source) {
        exports.emplace_back(urls, source);
    };
    probe.sidebar->exportDecryptedButtonAction();
    ASSERT_EQ(exports.size(), 1u);
    EXPECT_EQ(exports[0].second, ExportDecryptedSource::previewPanelSource);
    EXPECT_EQ(probe.log.count("Export decrypted files button pressed"), 1u);
    // The whole list is compared: the export left one entry and the quick look actions before it
    // left none.
    EXPECT_EQ(breadcrumbs, (std::vector<std::pair<QString, QString>>{
                               {QStringLiteral("Export"), QStringLiteral("Sidebar")}}));
}

// A real locker mounted through FUSE, its files shown in the sidebar.
class RightSidebarLockers : public browsertest::MountedLockers {
protected:
    // Without a file manager given, the sidebar gets a null one. The lockers handler is the
    // fixture's own, so signals emitted on it reach the sidebar.
    std::unique_ptr<SidebarProbe> makeProbe(std::shared_ptr<desktop::FileManager> files = nullptr) {
        RightSidebarViewController::Collaborators collaborators;
        collaborators.lockers = handler;
        collaborators.fileManager = std::move(files);
        return std::make_unique<SidebarProbe>(std::move(collaborators));
    }
    FileViewModelPtr inLocker(const fs::path& relative) {
        // An empty path stands for the mounted root. It is not appended, since joining an empty
        // path would add a trailing slash to the address.
        return FileViewModel::make(
            fileUrl(relative.empty() ? mountPoint(0) : mountPoint(0) / relative), std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, State::Case::onloaded);
    }
    void copyIn(const char* fixture, const fs::path& to) {
        // copy_file throws when the target exists, so a name can be used once per mount.
        fs::copy_file(fs::path(MEDIA_FIXTURES) / fixture, mountPoint(0) / to);
    }
};

TEST_F(RightSidebarLockers, MediaDetailsOfPicturesAndMovies) {
    ASSERT_NO_FATAL_FAILURE(mountLockers(1));
    auto probe = makeProbe();
    // A picture written at 300 dots per inch, and one turned by its orientation.
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    // 11811 dots per metre are 300 dots per inch: 11811 × 0.0254 = 299.9994, rounded.
    picture.setDotsPerMeterX(11811);
    picture.setDotsPerMeterY(11811);
    ASSERT_TRUE(picture.save(QString::fromStdString((mountPoint(0) / "dense.png").string())));
    copyIn("orientation-6.jpg", "turned.jpg");
    fs::copy_file(WELCOME_MOVIE, mountPoint(0) / "Welcome.mp4");
    // A valid PNG signature followed by plain text: the file looks like a picture, yet no size can
    // be read from it, so both rows must stay hidden.
    std::ofstream(mountPoint(0) / "broken.png") << "\x89PNG\r\n\x1a\n not really";
    struct Case {
        const char* fixture;
        const char* name;
        QString dimensions, second;
    };
    const QString x = QStringLiteral("\u00d7");
    const std::vector<Case> cases = {
        {nullptr, "dense.png", "30" + x + "20", "300" + x + "300"},
        {nullptr, "turned.jpg", "8" + x + "16", {}},
        {nullptr, "broken.png", {}, {}},
        {nullptr, "Welcome.mp4", "320" + x + "180", "00:04"},
        {"basic.mp4", "basic.mp4", "64" + x + "48", "00:02"},
        {"turned.mov", "turned.mov", "48" + x + "64", "00:02"},
        {"large-mdat.mp4", "large-mdat.mp4", "64" + x + "48", "00:02"},
        {"long.m4v", "long.m4v", "64" + x + "48", "1:02:05"},
        {"audio-only.mp4", "audio-only.mp4", {}, {}},
        {"cut-in-moov.mp4", "cut-in-moov.mp4", {}, {}},
        {"box-of-four.mp4", "box-of-four.mp4", {}, {}},
        {"past-parent.mp4", "past-parent.mp4", {}, {}},
        {"clip.mkv", "clip.mkv", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Entries without a fixture were put into the locker above; the others are copied just
        // before they are shown.
        if (c.fixture) {
            copyIn(c.fixture, c.name);
        }
        // Noted before the file is shown, because the signal may already come while the main queue
        // is drained. Noted later, the wait could miss it and time out.
        const int read = probe->moviesRead;
        probe->show({inLocker(c.name)}, Type::items);
        // Only these suffixes are waited for. The signal has to come for unreadable movies too, so
        // audio-only.mp4 is checked after its read and not before it. Pictures and the Matroska
        // clip are checked at once.
        if (QString::fromLatin1(c.name).contains(
                QRegularExpression(QStringLiteral("\\.(mp4|mov|m4v)$")))) {
            ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return probe->moviesRead > read; }));
        }
        EXPECT_EQ(probe->mediaRows(), std::make_pair(c.dimensions, c.second));
    }
    // The same picture as one of several, or offloaded, shows no media rows.
    probe->show({inLocker("dense.png"), inLocker("basic.mp4")}, Type::items);
    EXPECT_EQ(probe->mediaRows(), std::make_pair(QString(), QString()));
    EXPECT_EQ(probe->title(), QStringLiteral("2 items"));
    probe->show({inLocker("dense.png")}, Type::items);
    EXPECT_EQ(probe->title(), QStringLiteral("dense.png"));
}

TEST_F(RightSidebarLockers, ALocalLockersSizeAndLocation) {
    ASSERT_NO_FATAL_FAILURE(mountLockers(1));
    desktoptest::FileManagerDesktop desktop;
    ASSERT_TRUE(desktop.isReady());
    // The file manager has to be running on the desktop's own bus before the sidebar sends it a
    // request through that bus.
    ASSERT_TRUE(desktop.startFileManager());
    auto probe = makeProbe(std::make_shared<desktop::FileManager>(desktop.bus()));
    // The temporary stream is closed at the end of the statement, so all 2048 bytes are written
    // before the size is counted.
    std::ofstream(mountPoint(0) / "a.txt") << std::string(2048, 'a');
    const auto& locker = mounted.front();
    // A member count is passed although the locker is local; the access row must stay hidden all
    // the same.
    probe->show({inLocker({})}, Type::locker, locker, 4);
    EXPECT_EQ(probe->title(), QStringLiteral("a.locker"));
    EXPECT_FALSE(probe->sidebar->shownImage().isNull());
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] {
        return probe->text("sizeLabel") == QStringLiteral("Locker - 2 KB");
    })) << probe->text("sizeLabel").toStdString();
    EXPECT_TRUE(probe->shown("locationStackView"));
    EXPECT_FALSE(probe->shown("accessStackView"));
    // The location is the folder that contains the locker folder, and the button shows just its
    // last part.
    const fs::path holder = lockerFolder(0).parent_path();
    EXPECT_EQ(probe->outlet<QPushButton>("locationButton")->text(),
              QString::fromStdString(holder.filename().string()));

    probe->sidebar->locationButtonAction();
    QMenu* menu = probe->sidebar->locationMenu();
    ASSERT_TRUE(menu);
    const auto actions = menu->actions();
    ASSERT_EQ(actions.size(), 3);
    // The leading slash is dropped and the others are spaced out: /home/me/plain becomes "home /
    // me / plain".
    EXPECT_EQ(actions[0]->text(),
              QString::fromStdString(holder.string()).mid(1).replace('/', QStringLiteral(" / ")));
    EXPECT_TRUE(actions[1]->isSeparator());
    actions[2]->trigger();
    // The request names the locker folder itself, so the file manager can point it out inside its
    // holder, and not the holder shown in the menu.
    EXPECT_EQ(desktop.nextFileManagerCall(),
              "ShowItems " +
                  desktop::FileManager::fileURI(QString::fromStdString(lockerFolder(0).string()))
                      .toUtf8());
    EXPECT_EQ(probe->log.count("Show in finder button pressed in right sidebar"), 1u);

    // A folder of the locker keeps the location row as it was.
    fs::create_directory(mountPoint(0) / "Sub");
    probe->show({inLocker("Sub")}, Type::folder);
    EXPECT_EQ(probe->title(), QStringLiteral("Sub"));
    EXPECT_TRUE(probe->shown("locationStackView"));
    // An empty folder gives 0 B, with a prefix that tells folders from lockers.
    ASSERT_TRUE(dispatch::testing::runMainUntil(
        [&] { return probe->text("sizeLabel") == QStringLiteral("Folder - 0 B"); }));
}

TEST_F(RightSidebarLockers, ACloudLockersAccessRowAndSyncState) {
    ASSERT_NO_FATAL_FAILURE(mountLockers(2, LockerType::cloud));
    auto probe = makeProbe();
    const auto& a = mounted[0];
    const auto& b = mounted[1];
    for (const auto& [count, text] :
         std::vector<std::pair<int, QString>>{{0, QStringLiteral("0 person")},
                                              {1, QStringLiteral("1 person")},
                                              {2, QStringLiteral("2 people")}}) {
        // Zero and one both take the singular text; the plural starts at two.
        probe->show({inLocker({})}, Type::locker, a, count);
        EXPECT_TRUE(probe->shown("accessStackView"));
        EXPECT_EQ(probe->text("accessCounterLabel"), text);
    }
    EXPECT_FALSE(probe->shown("locationStackView"));
    // An outdated cloud locker has a picture of its own.
    const QImage current = probe->sidebar->shownImage();
    ASSERT_FALSE(current.isNull());
    a->setConfigVersion(ConfigVersion::v2);
    // The other locker is shown in between because a repeated selection keeps its image. Without
    // this step the first locker's old picture would stay and the change of version would not be
    // seen.
    probe->show({FileViewModel::make(b->mountedURL())}, Type::locker, b, std::nullopt);
    probe->show({inLocker({})}, Type::locker, a, std::nullopt);
    EXPECT_FALSE(probe->sidebar->shownImage().isNull());
    EXPECT_NE(probe->sidebar->shownImage(), current);
    // No count was passed, and that hides the row even for a cloud locker; the next call passes
    // one so that the counter can be clicked.
    EXPECT_FALSE(probe->shown("accessStackView"));
    probe->show({inLocker({})}, Type::locker, a, 2);
    QLabel* counter = probe->outlet<QLabel>("accessCounterLabel");
    QMouseEvent press(QEvent::MouseButtonRelease, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The event is delivered directly and handled before the call returns, so the results can be
    // checked without turning the main loop. The label acts on the release of the button, so no
    // press event is needed.
    QCoreApplication::sendEvent(counter, &press);
    EXPECT_EQ(probe->shareScreens, 1);
    ASSERT_EQ(probe->events.size(), 1u);
    EXPECT_EQ(probe->events[0].category, EventCategory::lockerShare);
    EXPECT_EQ(probe->events[0].action, EventAction::manageShare);
    EXPECT_EQ(probe->events[0].label, QStringLiteral("previewPanel"));

    // A syncs, B waits. The listener takes only the shown locker's reports; presenting B makes a
    // click report B's own state, not the last one heard for A.
    a->syncStateHandler().updateSyncState(SyncStateEvent::syncStarted, LockerType::cloud,
                                          ConfigVersion::v3);
    b->syncStateHandler().updateSyncState(SyncStateEvent::pending, LockerType::cloud,
                                          ConfigVersion::v3);
    // The first locker is the one shown, so this report is taken and logged.
    emit handler->lockerSyncStateChanged(a.get(), 10);
    std::vector<std::pair<SyncState::Case, Locker*>> clicks;
    probe->sidebar->onSyncStateClick = [&](const SyncState& state,
                                           const std::shared_ptr<Locker>& locker) {
        clicks.emplace_back(state.kind(), locker.get());
    };
    probe->sidebar->syncStatusButtonAction();
    probe->show({FileViewModel::make(b->mountedURL())}, Type::locker, b, 1);
    // The second locker is shown by now, so a report about the first must leave its state alone.
    emit handler->lockerSyncStateChanged(a.get(), 20);
    probe->sidebar->syncStatusButtonAction();
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0], std::make_pair(SyncState::Case::syncing, a.get()));
    // Pending was set before this locker was ever presented, so the click must have read the
    // locker's own state.
    EXPECT_EQ(clicks[1], std::make_pair(SyncState::Case::pending, b.get()));
    probe->sidebar->syncStateButtonAction();
    // Two reports were emitted and one was logged: the one for the locker on display at the time.
    EXPECT_EQ(probe->log.count("State changed in right sidebar"), 1u);
    EXPECT_TRUE(probe->dialogs->alerts.empty());
}

}  // namespace
}  // namespace cofferix
