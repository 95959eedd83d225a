#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>

#include "ShellFakes.h"
#include "dispatch/testing/MainLoop.h"
#include "foundation/AppDependencies.h"
#include "shell/MainViewModel.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowAccessProvider.h"
#include "shell/MainWindowAccessProviderProtocol.h"
#include "shell/ModalViewsCoordinatorProtocol.h"
#include "shell/QtDialogPresenter.h"
#include "shell/ScreenFactory.h"
#include "uikit/alerts/AlertViewController.h"

namespace {

using namespace cofferix;
using namespace cofferix::testing;

std::shared_ptr<MainWindowAccessProviderProtocol> provider() {
    return AppDependencies::shared().resolve<MainWindowAccessProviderProtocol>();
}
std::shared_ptr<ModalViewsCoordinatorProtocol> coordinator() {
    return AppDependencies::shared().resolve<ModalViewsCoordinatorProtocol>();
}

struct Windows {
    MainViewModel viewModel{{std::make_shared<FakeAccountState>()}};
    ScreenFactory screens;
    std::vector<std::unique_ptr<MainWindow>> mains;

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
    coordinator()->dismissAllModalViews();
}

TEST(WindowAccess, AnotherActiveWindowHidesTheKeyMainWindow) {
    Windows windows;
    MainWindow* main = windows.open();
    QWidget preferences;
    preferences.show();
    QApplication::setActiveWindow(&preferences);
    EXPECT_EQ(provider()->keyMainWindow(), nullptr);
    EXPECT_EQ(provider()->firstMainWindow(), main);
    EXPECT_EQ(provider()->centerScene(), nullptr);
    EXPECT_EQ(provider()->mainController(), nullptr);
}

TEST(WindowAccess, TheFirstMainWindowsSizeIsItsContentsSize) {
    EXPECT_EQ(firstMainWindowSize(*provider()), std::nullopt);
    Windows windows;
    MainWindow* main = windows.open();
    main->resize(1280, 800);
    EXPECT_EQ(firstMainWindowSize(*provider()), QSize(1280, 800));
}

TEST(WindowAccess, TheSignInContentIsNoSplitView) {
    Windows windows;
    MainWindow* main = windows.open();
    QApplication::setActiveWindow(main);
    EXPECT_EQ(provider()->keyMainWindow(), main);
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
    MainWindow* second =
        windows.mains[0].get() == first ? windows.mains[1].get() : windows.mains[0].get();
    coordinator()->presentAsSheet(new QDialog, second->centralWidget());
    EXPECT_FALSE(coordinator()->isModalViewPresented());
    coordinator()->presentAsSheet(new QDialog, first->centralWidget());
    EXPECT_TRUE(coordinator()->isModalViewPresented());
}

TEST(ModalViews, AStateChangeDismissesTheSheets) {
    Windows windows;
    MainWindow* main = windows.open();
    QPointer<QDialog> sheet = new QDialog;
    coordinator()->presentAsSheet(sheet);
    main->didChangeState(MainViewModelState::userIsLoggedOut);
    EXPECT_FALSE(coordinator()->isModalViewPresented());
    EXPECT_TRUE(dispatch::testing::runMainUntil([&] {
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
    alert->accept();
    EXPECT_EQ(answers, std::vector{DialogPresenter::AlertButton::second});
    EXPECT_FALSE(coordinator()->isModalViewPresented());
}

TEST(DialogPresenter, ThePanelIsOpenedWithoutBlockingAndACancelAnswersEmpty) {
    Windows windows;
    windows.open();
    QtDialogPresenter presenter(coordinator(), provider());
    std::optional<QString> chosen;
    presenter.chooseFolder({QStringLiteral("Choose"), QDir::tempPath(), {}},
                           [&](const QString& path) { chosen = path; });
    auto* panel = provider()->firstMainWindow()->findChild<QFileDialog*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    panel->reject();
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(chosen->isEmpty());
}

}  // namespace
