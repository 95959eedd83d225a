/*
 * Opens real main windows and checks how the window provider, the modal coordinator and the dialog
 * presenter find them, and how sheets, alerts, questions and panels are closed and answered.
 * Provider and coordinator come from the shared dependency container, so the services must be
 * registered before the tests run. Main windows belong to a Windows object local to the test,
 * which takes them down at its end. The presenter tests act on the dialog as a person would and
 * collect the answers, whose number shows how often the handler ran.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <ostream>

#include "ShellFakes.h"
#include "dispatch/testing/MainLoop.h"
#include "foundation/AppDependencies.h"
#include "shell/ChoicePanel.h"
#include "shell/MainViewModel.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowAccessProvider.h"
#include "shell/MainWindowAccessProviderProtocol.h"
#include "shell/ModalViewsCoordinatorProtocol.h"
#include "shell/QtDialogPresenter.h"
#include "shell/ScreenFactory.h"
#include "uikit/alerts/AlertViewController.h"
#include "uikit/alerts/DynamicAlert.h"

namespace {

using namespace cofferix;
using namespace cofferix::testing;

std::shared_ptr<MainWindowAccessProviderProtocol> provider() {
    return AppDependencies::shared().resolve<MainWindowAccessProviderProtocol>();
}
std::shared_ptr<ModalViewsCoordinatorProtocol> coordinator() {
    return AppDependencies::shared().resolve<ModalViewsCoordinatorProtocol>();
}

// Owns the main windows of one test. Members are destroyed in reverse order, so the windows go
// before the screen factory and the view model they were built with; keep `mains` last.
struct Windows {
    MainViewModel viewModel{{std::make_shared<FakeAccountState>()}};
    ScreenFactory screens;
    std::vector<std::unique_ptr<MainWindow>> mains;

    // The returned pointer is borrowed. It stays valid when more windows are opened, since a
    // growing vector moves the unique_ptrs and not the windows.
    MainWindow* open() {
        mains.push_back(std::make_unique<MainWindow>(viewModel, coordinator(), screens));
        mains.back()->show();
        return mains.back().get();
    }
};

TEST(WindowAccess, NoWindowAnswersNothingAndDismissesNothing) {
    EXPECT_EQ(provider()->keyMainWindow(), nullptr);
    EXPECT_EQ(provider()->firstMainWindow(), nullptr);
    EXPECT_EQ(provider()->splitViewController(), nullptr);
    EXPECT_FALSE(coordinator()->isModalViewPresented());
    // With no window there is nothing to dismiss, and the call must simply return.
    coordinator()->dismissAllModalViews();
}

TEST(WindowAccess, AnotherActiveWindowHidesTheKeyMainWindow) {
    Windows windows;
    MainWindow* main = windows.open();
    QWidget preferences;
    preferences.show();
    // Activation is set explicitly, since show() alone does not settle which window is active. The
    // key main window has to be the active one, while the first main window only has to exist, so
    // the two lookups differ here.
    QApplication::setActiveWindow(&preferences);
    EXPECT_EQ(provider()->keyMainWindow(), nullptr);
    EXPECT_EQ(provider()->firstMainWindow(), main);
    EXPECT_EQ(provider()->centerScene(), nullptr);
    EXPECT_EQ(provider()->mainController(), nullptr);
}

TEST(WindowAccess, TheFirstMainWindowsSizeIsItsContentsSize) {
    // Asked before a window is opened: the answer is then no value, not an empty size.
    EXPECT_EQ(firstMainWindowSize(*provider()), std::nullopt);
    Windows windows;
    MainWindow* main = windows.open();
    main->resize(1280, 800);
    // A widget's size leaves out the window frame, so the resized value comes back unchanged.
    EXPECT_EQ(firstMainWindowSize(*provider()), QSize(1280, 800));
}

TEST(WindowAccess, TheSignInContentIsNoSplitView) {
    Windows windows;
    MainWindow* main = windows.open();
    QApplication::setActiveWindow(main);
    EXPECT_EQ(provider()->keyMainWindow(), main);
    // A null split view does not mean that there is no key window: this one is found, but still
    // shows the sign-in content.
    EXPECT_EQ(provider()->splitViewController(), nullptr);
}

TEST(ModalViews, SheetBOverADismissesBThenA) {
    Windows windows;
    windows.open();
    QStringList order;
    auto* a = new QDialog;
    auto* b = new QDialog;
    QObject::connect(a, &QDialog::finished, [&] { order << "A"; });
    QObject::connect(b, &QDialog::finished, [&] { order << "B"; });
    coordinator()->presentAsSheet(a);
    // B is presented over A, not over the main window, so the dismissal has to follow the chain to
    // its end and close from there: B first, then A.
    coordinator()->presentAsSheet(b, a);
    EXPECT_TRUE(a->windowModality() == Qt::WindowModal);
    EXPECT_TRUE(coordinator()->isModalViewPresented());
    coordinator()->dismissAllModalViews();
    EXPECT_EQ(order, (QStringList{"B", "A"}));
    EXPECT_FALSE(coordinator()->isModalViewPresented());
}

TEST(ModalViews, OnlyTheFirstMainWindowIsInspected) {
    Windows windows;
    windows.open();
    windows.open();
    MainWindow* first = provider()->firstMainWindow();
    // The order in which the provider finds windows is not assumed to be the order of opening, so
    // the other window is picked by comparison.
    MainWindow* second =
        windows.mains[0].get() == first ? windows.mains[1].get() : windows.mains[0].get();
    coordinator()->presentAsSheet(new QDialog, second->centralWidget());
    // A sheet on the second window goes unreported, because the coordinator looks at the first
    // main window alone. The same kind of sheet on the first one is reported.
    EXPECT_FALSE(coordinator()->isModalViewPresented());
    coordinator()->presentAsSheet(new QDialog, first->centralWidget());
    EXPECT_TRUE(coordinator()->isModalViewPresented());
}

TEST(ModalViews, AStateChangeDismissesTheSheets) {
    Windows windows;
    MainWindow* main = windows.open();
    // The QPointer turns null once the dialog is destroyed, which lets the test observe the
    // deletion without touching a dead object.
    QPointer<QDialog> sheet = new QDialog;
    coordinator()->presentAsSheet(sheet);
    main->didChangeState(MainViewModelState::userIsLoggedOut);
    EXPECT_FALSE(coordinator()->isModalViewPresented());
    EXPECT_TRUE(dispatch::testing::runMainUntil([&] {
        // Deferred deletions otherwise wait for control to return to a suitable event loop, so
        // each poll delivers them explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return sheet.isNull();
    }));
}

TEST(DialogPresenter, AnAlertIsASheetWhoseButtonAnswersOnce) {
    Windows windows;
    windows.open();
    QtDialogPresenter presenter(coordinator(), provider());
    std::vector<DialogPresenter::AlertButton> answers;
    presenter.showAlert(
        {QStringLiteral("Title"), std::nullopt, QStringLiteral("OK"), QStringLiteral("Cancel")},
        [&](DialogPresenter::AlertButton button) { answers.push_back(button); }, nullptr);
    ASSERT_TRUE(coordinator()->isModalViewPresented());
    auto* alert = provider()->firstMainWindow()->findChild<uikit::AlertViewController*>();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->windowModality() == Qt::WindowModal);
    alert->secondaryButtonAction();
    // The alert has already been answered by its secondary button. Accepting it as well must not
    // run the handler again, so exactly one answer is expected.
    alert->accept();
    EXPECT_EQ(answers, std::vector{DialogPresenter::AlertButton::second});
    EXPECT_FALSE(coordinator()->isModalViewPresented());
}

TEST(DialogPresenter, ThePanelIsOpenedWithoutBlockingAndACancelAnswersEmpty) {
    Windows windows;
    windows.open();
    QtDialogPresenter presenter(coordinator(), provider());
    // The optional separates a handler that never ran (no value) from a cancel, which runs it with
    // an empty path.
    std::optional<QString> chosen;
    presenter.chooseFolder({QStringLiteral("Choose"), QDir::tempPath(), {}},
                           [&](const QString& path) { chosen = path; });
    // The panel can be looked up here only because chooseFolder has already returned, with the
    // answer still to come.
    auto* panel = provider()->firstMainWindow()->findChild<QFileDialog*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    panel->reject();
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(chosen->isEmpty());
}

struct AskCase {
    const char* title;
    // What the person does: press Return or Escape, or click the button at this position.
    std::optional<Qt::Key> key;
    // Position in the question's buttons, counted from 0. The keyboard cases keep -1, which is
    // never used as an index because `key` is set there.
    int clicked = -1;
    bool tick = false;
    bool holdAlt = false;
    // Filled by position in the table: button, tick of the check box, use of the last button's
    // alternative.
    DialogPresenter::Answer expected;
};

// Names the case in test listings.
void PrintTo(const AskCase& c, std::ostream* out) {
    *out << c.title;
}

class DialogPresenterAsk : public ::testing::TestWithParam<AskCase> {};

TEST_P(DialogPresenterAsk, AQuestionIsTheKitsDynamicAlertAnsweredOnce) {
    const AskCase& c = GetParam();
    Windows windows;
    MainWindow* main = windows.open();
    QtDialogPresenter presenter(coordinator(), provider());
    DialogPresenter::Question question;
    question.message = QStringLiteral("“report.pdf” already exists");
    question.buttons =
        QStringList{QStringLiteral("Replace"), QStringLiteral("Stop"), QStringLiteral("Keep both")};
    question.lastButtonAlternative = QStringLiteral("Skip");
    question.checkBoxTitle = QStringLiteral("Apply to all");
    // Positions count from 0, so Escape answers as the second button, Stop.
    question.escapeButton = 1;
    std::vector<DialogPresenter::Answer> answers;
    presenter.ask(question,
                  [&](const DialogPresenter::Answer& answer) { answers.push_back(answer); });

    auto* alert = main->findChild<uikit::DynamicAlert*>(QStringLiteral("questionAlert"));
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    // A question blocks the whole application, unlike showAlert's sheet, which is modal to its
    // window only.
    EXPECT_EQ(alert->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(alert->text(), question.message);
    ASSERT_NE(alert->checkBox(), nullptr);
    EXPECT_EQ(alert->checkBox()->text(), QStringLiteral("Apply to all"));
    EXPECT_EQ(alert->defaultButton()->text(), QStringLiteral("Replace"));
    EXPECT_TRUE(answers.empty());  // nothing blocks and nothing is answered yet

    alert->checkBox()->setChecked(c.tick);
    if (c.holdAlt) {
        // Reports the held key to the alert directly, as no real keyboard is involved. The last
        // button then changes its title from Keep both to Skip.
        alert->modifiersChanged(Qt::AltModifier);
    }
    if (c.key) {
        // Sent straight to the alert, so the result does not depend on which widget has the
        // keyboard focus.
        QKeyEvent press(QEvent::KeyPress, *c.key, Qt::NoModifier);
        QApplication::sendEvent(alert, &press);
    } else {
        // A message box need not list its buttons in the order they were asked for, so the button
        // is found by its text. Position 2 means Keep both, or Skip while Alt is held.
        const QList<QAbstractButton*> buttons = alert->buttons();
        const auto found = std::ranges::find_if(buttons, [&](QAbstractButton* button) {
            return button->text() == (c.holdAlt && c.clicked == 2 ? QStringLiteral("Skip")
                                                                  : question.buttons.at(c.clicked));
        });
        ASSERT_NE(found, buttons.end());
        (*found)->click();
    }
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].button, c.expected.button);
    EXPECT_EQ(answers[0].checkBoxTicked, c.expected.checkBoxTicked);
    EXPECT_EQ(answers[0].lastButtonAlternative, c.expected.lastButtonAlternative);
}

// Holding Alt does not change the position answered: the last two rows both expect button 2, and
// the last one differs by the alternative flag, {2, false, true}.
INSTANTIATE_TEST_SUITE_P(
    Answers, DialogPresenterAsk,
    ::testing::Values(AskCase{"ReturnChoosesTheFirst", Qt::Key_Return, -1, false, false, {0}},
                      AskCase{"EscapeChoosesItsButton", Qt::Key_Escape, -1, false, false, {1}},
                      AskCase{"ThirdWithTheBoxTicked", std::nullopt, 2, true, false, {2, true}},
                      AskCase{
                          "ThirdWhileAltIsHeld", std::nullopt, 2, false, true, {2, false, true}}),
    [](const auto& info) { return std::string(info.param.title); });

// The panel on screen (one closed before may wait for its deletion).
ChoicePanel* shownChoicePanel() {
    // The panel is requested as a separate window, so it is searched among the top-level widgets
    // and not among a main window's children.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* panel = qobject_cast<ChoicePanel*>(window); panel && panel->isVisible()) {
            return panel;
        }
    }
    return nullptr;
}

// A panel of its own over `folder` with the locker rule; its answers go to `answers`.
ChoicePanel* openLockerDisablingPanel(QtDialogPresenter& presenter, const QString& folder,
                                      std::vector<DialogPresenter::Choice>& answers,
                                      DialogPresenter::ChoiceRequest::LockerFolders rule =
                                          DialogPresenter::ChoiceRequest::LockerFolders::disabled) {
    DialogPresenter::ChoiceRequest request;
    request.directory = folder;
    // Lets the panel open without a main window, which the two tests that type a folder name rely
    // on.
    request.separateWindow = true;
    request.lockerFolders = rule;
    presenter.choose(
        request, [&answers](const DialogPresenter::Choice& choice) { answers.push_back(choice); });
    return shownChoicePanel();
}

TEST(DialogPresenter, TheChoicePanelTakesAFolderAndAFileAsTheyAreAndDisablesLockers) {
    QTemporaryDir scratch;
    const QDir folder(scratch.path());
    // The names pin down the locker rule: the suffix is matched whole and with its case, so of
    // these four only x.locker is disabled.
    for (const char* name : {"sub", "x.locker", "y.LOCKER", "z.lockers"}) {
        ASSERT_TRUE(folder.mkdir(QString::fromUtf8(name)));
    }
    QFile file(folder.filePath(QStringLiteral("f.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    Windows windows;
    windows.open();
    QtDialogPresenter presenter(coordinator(), provider());
    std::vector<DialogPresenter::Choice> answers;
    ChoicePanel* panel = openLockerDisablingPanel(presenter, scratch.path(), answers);
    ASSERT_NE(panel, nullptr);
    // The list view and the name field are looked up by object name below, and those widgets exist
    // only in Qt's own dialog, not in a native one.
    EXPECT_TRUE(panel->testOption(QFileDialog::DontUseNativeDialog));
    auto* list = panel->findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    QAbstractItemModel* model = list->model();
    std::map<QString, QModelIndex> rows;
    // The file system model fills in the background, so the test waits for all five entries: four
    // folders and f.txt.
    ASSERT_TRUE(dispatch::testing::runMainUntil(
        [&] {
            // Plain model indexes do not follow later insertions, so each round collects them anew
            // instead of keeping those of an earlier one.
            rows.clear();
            for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
                const QModelIndex index = model->index(row, 0, list->rootIndex());
                rows[index.data().toString()] = index;
            }
            return rows.size() == 5;
        },
        std::chrono::seconds(10)));
    EXPECT_FALSE(model->flags(rows["x.locker"]) & Qt::ItemIsEnabled);
    EXPECT_TRUE(model->flags(rows["y.LOCKER"]) & Qt::ItemIsEnabled);
    EXPECT_TRUE(model->flags(rows["z.lockers"]) & Qt::ItemIsEnabled);
    EXPECT_TRUE(model->flags(rows["f.txt"]) & Qt::ItemIsSelectable);

    // Select adds to the selection without clearing it, so the file and the folder are chosen
    // together.
    for (const char* name : {"f.txt", "sub"}) {
        list->selectionModel()->select(rows[QString::fromUtf8(name)],
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    panel->accept();
    ASSERT_EQ(answers.size(), 1u);
    // In the panel's order.
    QStringList expected = {folder.filePath(QStringLiteral("f.txt")),
                            folder.filePath(QStringLiteral("sub"))};
    // The paths come back in row order, which depends on the panel's sorting. If sub is at row 0
    // and f.txt further down, sub is expected first.
    if (rows["sub"].row() < rows["f.txt"].row()) {
        expected.swapItemsAt(0, 1);
    }
    EXPECT_EQ(answers[0].paths, expected);
    EXPECT_EQ(answers[0].folder, folder.absolutePath());  // the folder was not entered
}

TEST(DialogPresenter, AChoiceThroughALockerFolderIsNotAccepted) {
    QTemporaryDir scratch;
    const QDir folder(scratch.path());
    ASSERT_TRUE(folder.mkpath(QStringLiteral("x.locker/inner")));
    QtDialogPresenter presenter(coordinator(), provider());
    std::vector<DialogPresenter::Choice> answers;
    ChoicePanel* panel = openLockerDisablingPanel(presenter, scratch.path(), answers);
    ASSERT_NE(panel, nullptr);
    auto* field = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    // A typed path bypasses the disabled row in the list. Its last part, inner, is no locker name,
    // so looking at that part alone would let the choice through.
    field->setText(QStringLiteral("x.locker/inner"));
    panel->accept();
    // A refused choice leaves the panel open and the request unanswered. The reject that follows
    // gives the single answer, with no paths.
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(panel->isVisible());
    panel->reject();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].paths.isEmpty());
}

TEST(DialogPresenter, OnlyALockerFolderIsAcceptedWhenOnlyLockersMayBeChosen) {
    QTemporaryDir scratch;
    const QDir folder(scratch.path());
    ASSERT_TRUE(folder.mkpath(QStringLiteral("x.locker")));
    ASSERT_TRUE(folder.mkpath(QStringLiteral("plain")));
    QtDialogPresenter presenter(coordinator(), provider());
    std::vector<DialogPresenter::Choice> answers;
    ChoicePanel* panel = openLockerDisablingPanel(
        presenter, scratch.path(), answers, DialogPresenter::ChoiceRequest::LockerFolders::only);
    ASSERT_NE(panel, nullptr);
    auto* field = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    // The rule is turned round here: a plain folder that the other rule would take is refused.
    field->setText(QStringLiteral("plain"));
    panel->accept();
    EXPECT_TRUE(answers.empty());
    panel->reject();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].paths.isEmpty());

    // The rejected panel may still exist, and shownChoicePanel passes over it because it is
    // hidden. The answers go to the same vector, so the new one is the second, at index 1.
    panel = openLockerDisablingPanel(presenter, scratch.path(), answers,
                                     DialogPresenter::ChoiceRequest::LockerFolders::only);
    ASSERT_NE(panel, nullptr);
    panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
        ->setText(QStringLiteral("x.locker"));
    panel->accept();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].paths, QStringList{folder.filePath(QStringLiteral("x.locker"))});
}

}  // namespace
