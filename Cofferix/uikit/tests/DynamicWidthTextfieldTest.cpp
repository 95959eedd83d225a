/*
 * Exercises a title field that is edited in place to rename a file or folder: typing, committing,
 * refusing, losing focus, clicking, growing and shortening. The fixture gives the field real items
 * in a temporary folder, and its rename callback only records the request, so a test decides
 * whether to refuse it. A rename test sets the URL and the title, makes the field editable and
 * then types into the editor that this opens. Tests that depend on time or on focus changes pass
 * in a fake scheduler and advance it by hand. Case tables cover name clean-up, click timing and
 * shortening.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <vector>

#include "support/FakeScheduler.h"
#include "support/ShellDoubles.h"
#include "uikit/text/DynamicWidthTextFieldDataSource.h"
#include "uikit/text/DynamicWidthTextfield.h"

using namespace uikit;
using uikit::testing::ShellDoubles;

namespace {

struct RenameCase {
    const char* item;  // relative to the folder; a trailing "/" makes it a folder
    bool showExtension;
    const char* shown;
    const char* typed;
    const char* expected;  // "" when no rename is asked for
};

class Recorder : public QObject, public DynamicWidthTextFieldDelegate {
public:
    void invalidCharactersEntered() override { ++invalid; }
    int invalid = 0;
};

class DynamicWidthTextfieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        ShellDoubles::instance().reset();
        m_field.setObjectName(QStringLiteral("title"));
        m_field.resize(200, 40);
        // Records the request and keeps the refusal callback. Nothing on disk is renamed, and the
        // typed name stands until a test calls m_refuse.
        m_field.onTitleRename = [this](const QUrl& old, const QUrl& renamed,
                                       std::function<void()> refuse) {
            m_renames.append({old, renamed});
            m_refuse = std::move(refuse);
        };
        m_field.setTextFieldDelegate(&m_delegate);
        m_field.show();
    }
    QUrl make(const QString& relative) {
        const QString path = m_dir.filePath(relative);
        if (relative.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(path);
            // cleanPath() drops the trailing slash; with it the URL's file name would be empty.
            return QUrl::fromLocalFile(QDir::cleanPath(path));
        }
        // Opening for writing creates an empty file, and the temporary QFile closes it at once.
        QFile(path).open(QIODevice::WriteOnly);
        return QUrl::fromLocalFile(path);
    }
    // Replaces the whole text and commits it with Return. The editor exists only while the field
    // is being edited, so setEditable(true) has to come first.
    void type(const QString& text) {
        ASSERT_NE(m_field.fieldEditor(), nullptr);
        m_field.fieldEditor()->setText(text);
        QTest::keyClick(m_field.fieldEditor(), Qt::Key_Return);
    }

    QTemporaryDir m_dir;
    DynamicWidthTextfield m_field;
    Recorder m_delegate;
    QList<QPair<QUrl, QUrl>> m_renames;
    std::function<void()> m_refuse;
};

}  // namespace

class RenameTable : public DynamicWidthTextfieldTest,
                    public ::testing::WithParamInterface<RenameCase> {};

TEST_P(RenameTable, GivesTheTargetOfTheTypedName) {
    const RenameCase c = GetParam();
    // Set before setTitle(), so that the title is made under the case's setting.
    ShellDoubles::instance().settings.showFileExtension = c.showExtension;
    const QUrl item = make(QString::fromUtf8(c.item));
    m_field.setUrl(item);
    m_field.setTitle(item);
    EXPECT_EQ(m_field.stringValue(), QString::fromUtf8(c.shown));
    m_field.setEditable(true);
    type(QString::fromUtf8(c.typed));
    // An empty expected name means that no rename is requested and the old title comes back.
    if (*c.expected == 0) {
        EXPECT_TRUE(m_renames.isEmpty());
        EXPECT_EQ(m_field.stringValue(), QString::fromUtf8(c.shown));
        return;
    }
    ASSERT_EQ(m_renames.size(), 1);
    EXPECT_EQ(m_renames[0].first, item);
    EXPECT_EQ(m_renames[0].second.toLocalFile(), m_dir.filePath(QString::fromUtf8(c.expected)));
}

// With the extension hidden, "Summary" gets its ".pdf" back. "  photo.jp g . " loses the spaces
// and dots at its ends and the space inside the extension, giving "photo.jpg". A ".locker" folder
// is shown without its suffix under either setting, and its target has none either. "..." trims to
// nothing, and an unchanged "README" is no rename.
INSTANTIATE_TEST_SUITE_P(
    Names, RenameTable,
    ::testing::Values(RenameCase{"Report.pdf", false, "Report", "Summary", "Summary.pdf"},
                      RenameCase{"README", false, "README", "NOTES", "NOTES"},
                      RenameCase{"README", false, "README", "README", ""},
                      RenameCase{"photo.png", true, "photo.png", "  photo.jp g . ", "photo.jpg"},
                      RenameCase{"Work.locker/", true, "Work", " Projects ", "Projects"},
                      RenameCase{"Work.locker/", false, "Work", "...", ""},
                      RenameCase{"Photos/", false, "Photos", "...", ""},
                      RenameCase{"Photos/", false, "Photos", " Trips.", "Trips"},
                      RenameCase{"Report.pdf", false, "Report", "...", ""},
                      RenameCase{"Report.pdf", false, "Report", "", ""}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(DynamicWidthTextfieldTest, AForbiddenCharacterKeepsEditingAndTellsTheDelegate) {
    const QUrl item = make(QStringLiteral("Report.pdf"));
    m_field.setUrl(item);
    m_field.setTitle(item);
    m_field.setEditable(true);
    type(QStringLiteral("a:b"));
    EXPECT_EQ(m_delegate.invalid, 1);
    // Return normally closes the editor; here it stays open with the rejected text so the user can
    // correct it.
    EXPECT_NE(m_field.fieldEditor(), nullptr);
    EXPECT_EQ(m_field.stringValue(), QStringLiteral("a:b"));
    EXPECT_TRUE(m_renames.isEmpty());
}

// Focus moving to another control of the window cannot end editing with a forbidden name: the
// editor takes the focus back and the name stays as typed.
TEST(DynamicWidthTextfieldFocus, AForbiddenNameKeepsTheFocusWhenItMovesAway) {
    ShellDoubles::instance().reset();
    uikit::testing::FakeScheduler clock;
    QWidget window;
    window.setObjectName(QStringLiteral("window"));
    // The field gets the fake clock, so its delayed work runs when the test advances time and not
    // on a real timer.
    auto* field = new DynamicWidthTextfield(nullptr, &clock);
    field->setObjectName(QStringLiteral("title"));
    auto* other = new QLineEdit;
    other->setObjectName(QStringLiteral("search"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    layout->addWidget(other);
    Recorder delegate;
    field->setTextFieldDelegate(&delegate);
    int renames = 0;
    field->onTitleRename = [&](const QUrl&, const QUrl&, std::function<void()>) { ++renames; };
    QTemporaryDir dir;
    const QUrl item = QUrl::fromLocalFile(dir.filePath(QStringLiteral("Report.pdf")));
    QFile(item.toLocalFile()).open(QIODevice::WriteOnly);
    field->setUrl(item);
    field->setTitle(item);
    window.show();
    QApplication::setActiveWindow(&window);
    // hasFocus() is true only in an active window, so the focus checks below depend on this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setEditable(true);
    QLineEdit* editor = field->fieldEditor();
    ASSERT_TRUE(editor && editor->hasFocus());

    editor->setText(QStringLiteral("a:b"));
    other->setFocus(Qt::MouseFocusReason);
    // Advancing by zero runs work queued without a delay, so the checks see the focus after any
    // such work is done.
    clock.advance(std::chrono::milliseconds(0));
    EXPECT_EQ(delegate.invalid, 1);
    // It must be the same editor, not a new one opened in its place.
    EXPECT_EQ(field->fieldEditor(), editor);
    EXPECT_TRUE(editor->hasFocus()) << "still editing, so still focused";
    EXPECT_EQ(field->stringValue(), QStringLiteral("a:b"));

    // With an allowed name the same focus move ends the editing and asks for exactly one rename.
    editor->setText(QStringLiteral("Summary"));
    other->setFocus(Qt::MouseFocusReason);
    clock.advance(std::chrono::milliseconds(0));
    EXPECT_EQ(field->fieldEditor(), nullptr);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(renames, 1);
}

enum class Gesture { Click, DoubleClick, Pause };

struct ClickCase {
    const char* name;
    bool doubleClickEnabled;
    std::vector<Gesture> gestures;
    // Clicks reported by 1 ms before the double-click interval ends, counted from the last
    // gesture; the two counts after it are the final ones.
    int clicksWhileADoubleClickMayFollow;
    int clicks;
    int doubleClicks;
};

class ClickTable : public ::testing::TestWithParam<ClickCase> {};

// Events as the window system sends them: a click is a press and a release; the second click of
// a quick pair comes as a double-click event and a release.
TEST_P(ClickTable, HoldsASingleClickBackUntilNoDoubleClickCanFollow) {
    const ClickCase& c = GetParam();
    uikit::testing::FakeScheduler clock;
    DynamicWidthTextfield field(nullptr, &clock);
    field.setObjectName(QStringLiteral("title"));
    field.resize(100, 20);
    field.setLeftDoubleClickEnabled(c.doubleClickEnabled);
    int clicks = 0;
    int doubleClicks = 0;
    field.onClick = [&] { ++clicks; };
    field.onLeftDoubleClick = [&] { ++doubleClicks; };
    // Taken from the platform's style hints, so the steps below fit whatever interval is in force.
    const std::chrono::milliseconds interval(
        QGuiApplication::styleHints()->mouseDoubleClickInterval());
    const QPoint at(10, 10);
    for (const Gesture gesture : c.gestures) {
        switch (gesture) {
            case Gesture::Click:
                QTest::mousePress(&field, Qt::LeftButton, {}, at);
                QTest::mouseRelease(&field, Qt::LeftButton, {}, at);
                break;
            case Gesture::DoubleClick:
                QTest::mouseDClick(&field, Qt::LeftButton, {}, at);
                QTest::mouseRelease(&field, Qt::LeftButton, {}, at);
                break;
            case Gesture::Pause:
                // One millisecond past the interval, so a click held back before the pause is
                // delivered during it.
                clock.advance(interval + std::chrono::milliseconds(1));
                break;
        }
    }
    // Stops just short of the interval and then steps just past it. With an interval of 400 ms the
    // checks fall at 399 ms and 401 ms.
    clock.advance(interval - std::chrono::milliseconds(1));
    EXPECT_EQ(clicks, c.clicksWhileADoubleClickMayFollow);
    clock.advance(std::chrono::milliseconds(2));
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(doubleClicks, c.doubleClicks);
}

// In "double" the second press cancels the held click, leaving no single click. In "twoSlowClicks"
// the pause releases the first click while the second is still held, hence 1 and then 2. With
// double clicks disabled there is nothing to wait for, so both presses count as clicks at once.
INSTANTIATE_TEST_SUITE_P(
    Clicks, ClickTable,
    ::testing::Values(
        ClickCase{"single", true, {Gesture::Click}, 0, 1, 0},
        ClickCase{"double", true, {Gesture::Click, Gesture::DoubleClick}, 0, 0, 1},
        ClickCase{"twoSlowClicks", true, {Gesture::Click, Gesture::Pause, Gesture::Click}, 1, 2, 0},
        ClickCase{"doubleWhileDisabled", false, {Gesture::Click, Gesture::DoubleClick}, 2, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DynamicWidthTextfieldTest, EscapeRestoresTheOldNameAndEndsEditing) {
    const QUrl item = make(QStringLiteral("Report.pdf"));
    m_field.setUrl(item);
    m_field.setTitle(item);
    m_field.setEditable(true);
    // The text is changed but not committed, so Escape has something to throw away.
    m_field.fieldEditor()->setText(QStringLiteral("Other"));
    QTest::keyClick(m_field.fieldEditor(), Qt::Key_Escape);
    EXPECT_FALSE(m_field.isBeingEdited());
    EXPECT_EQ(m_field.fieldEditor(), nullptr);
    EXPECT_EQ(m_field.stringValue(), QStringLiteral("Report"));
    EXPECT_TRUE(m_renames.isEmpty());
}

TEST_F(DynamicWidthTextfieldTest, ARefusedNameIsPutBack) {
    const QUrl item = make(QStringLiteral("Report.pdf"));
    m_field.setUrl(item);
    m_field.setTitle(item);
    m_field.setEditable(true);
    type(QStringLiteral("Taken"));
    ASSERT_EQ(m_renames.size(), 1);
    // Until the refusal arrives the field already shows the new name.
    EXPECT_EQ(m_field.stringValue(), QStringLiteral("Taken"));
    m_refuse();
    EXPECT_EQ(m_field.stringValue(), QStringLiteral("Report"));
}

TEST_F(DynamicWidthTextfieldTest, WhileEditingTheSizeFollowsTheText) {
    m_field.setStringValue(QStringLiteral("Name"));
    m_field.setEditable(true);
    const QFontMetrics metrics = m_field.fontMetrics();
    // The hint is the text's width plus 5, and the height below gets the same allowance.
    EXPECT_EQ(m_field.sizeHint().width(), metrics.horizontalAdvance(QStringLiteral("Name")) + 5);
    // Set through the editor rather than the field, so the hint has to read the text being edited.
    m_field.fieldEditor()->setText(QStringLiteral("A much longer name"));
    EXPECT_EQ(m_field.sizeHint().width(),
              metrics.horizontalAdvance(QStringLiteral("A much longer name")) + 5);
    EXPECT_EQ(m_field.sizeHint().height(), metrics.height() + 5);
}

struct ShorteningCase {
    const char* name;
    bool shortened;
};

class Shortening : public DynamicWidthTextfieldTest,
                   public ::testing::WithParamInterface<ShorteningCase> {};

TEST_P(Shortening, EndsWithinTwoLinesKeepingTheLastEightCharacters) {
    const QString name = QString::fromUtf8(GetParam().name);
    const int line = m_field.fontMetrics().height();
    // Six wide letters across and four lines high: a long name has room to wrap past two lines, so
    // the two-line limit causes the shortening and not a lack of height.
    m_field.resize(m_field.fontMetrics().horizontalAdvance(QStringLiteral("MMMMMM")), 4 * line);
    m_field.setStringValue(name);
    // The full name stays available from the field and its tool tip, whether or not the shown text
    // is cut.
    EXPECT_EQ(m_field.realStringValue(), name);
    EXPECT_EQ(m_field.toolTip(), name);
    if (!GetParam().shortened) {
        EXPECT_EQ(m_field.shownText(), name);
        return;
    }
    const QString shown = m_field.shownText();
    EXPECT_TRUE(shown.contains(QStringLiteral("..."))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(name.right(8))) << shown.toStdString();
    EXPECT_LE(m_field.heightForWidth(m_field.width()), 2 * line) << shown.toStdString();
    // Editing must start from the full name; otherwise committing would put the "..." into the
    // file's name.
    m_field.setEditable(true);
    EXPECT_EQ(m_field.stringValue(), name);
}

// "Abcdefghi" is one character longer than the kept tail of eight and is still shown whole. The
// long names must end in "on-2.pdf" and "ide.jpeg", so the extension stays readable.
INSTANTIATE_TEST_SUITE_P(
    Names, Shortening,
    ::testing::Values(ShorteningCase{"Abcdefghi", false}, ShorteningCase{"Short", false},
                      ShorteningCase{"Quarterly-financial-report-final-version-2.pdf", true},
                      ShorteningCase{"Holiday photos from the trip to the seaside.jpeg", true}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(DynamicWidthTextfieldTest, AOneLineFieldIsNeverShortened) {
    // The height of a single line is what exempts the field; at 40 pixels wide this name would be
    // far too long otherwise.
    m_field.resize(40, m_field.fontMetrics().height());
    const QString name = QStringLiteral("A rather long name that wraps a lot.txt");
    m_field.setStringValue(name);
    EXPECT_EQ(m_field.shownText(), name);
}

// Calls the name rules directly, without a field. Getting the folder's own URL back stands for no
// change, which keeps a target from ending up as the parent folder with an empty name.
TEST(DynamicWidthTextFieldDataSource, AFolderNameTrimmedToNothingKeepsTheFolder) {
    DynamicWidthTextFieldDataSource source;
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/tmp/parent/Photos"));
    EXPECT_EQ(source.directoryTargetURL(folder, QStringLiteral(" . ")), folder);
    EXPECT_EQ(source.lockerTargetURL(folder, QStringLiteral("..")), folder);
}
