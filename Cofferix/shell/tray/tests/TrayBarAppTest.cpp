#include <gtest/gtest.h>

#include <QStringList>

#include "shell/MainViewModel.h"
#include "shell/NothingStoredAccountState.h"
#include "shell/tray/TrayBarApp.h"

namespace {

using namespace cofferix;

class MainViewModelEvents : public QObject, public MainViewModelDelegate {
public:
    void openMainWindow() override { events << "openMainWindow"; }
    void didChangeState(MainViewModelState state) override {
        if (state == MainViewModelState::userIsLoggedOut) {
            events << "userIsLoggedOut";
        }
    }
    QStringList events;
};

TEST(TrayBarApp, WithoutATrayThereIsNoIconAndThePopoverStillServesTheMainViewModel) {
    MainViewModel mainViewModel({std::make_shared<NothingStoredAccountState>()});
    MainViewModelEvents events;
    mainViewModel.delegates().add(&events);
    int shown = 0;
    QStringList terminations;
    TrayBarApp* tray = nullptr;
    TrayBarApp app(mainViewModel,
                   {[&] {
                        terminations << (tray->helper().trayAppRequestsToTerminate() ? "flagged"
                                                                                     : "unflagged");
                    },
                    [&] { ++shown; }, [] { return false; }, {}, [] { return QString(); }});
    tray = &app;
    EXPECT_FALSE(app.hasIcon()) << "no tray host offscreen";
    app.setUp();
    app.setUp();

    app.helper().showMainApp(true);
    EXPECT_EQ(events.events, QStringList({"openMainWindow", "userIsLoggedOut"}));
    EXPECT_EQ(shown, 1);
    app.helper().requestTermination();
    EXPECT_EQ(terminations, QStringList{"flagged"});
}

}  // namespace
