#pragma once

#include "ShellFakes.h"
#include "shell/MainViewModel.h"

namespace cofferix::testing {

// A main view model over fakes, with one recording delegate; every fake writes into `events`.
struct MainViewModelHarness {
    std::shared_ptr<FakeAccountState> account = std::make_shared<FakeAccountState>();
    QStringList events;
    std::shared_ptr<FakeInactivityService> inactivity =
        std::make_shared<FakeInactivityService>(&events);
    std::shared_ptr<FakeKeyUnlock> keyUnlock = std::make_shared<FakeKeyUnlock>(&events);
    MainViewModel viewModel{
        {account, inactivity, nullptr, std::make_shared<FakeLockService>(), keyUnlock}};
    RecordingMainViewModelDelegate delegate{&events};
    MainViewModelHarness() { viewModel.delegates().add(&delegate); }
};

}  // namespace cofferix::testing
