#pragma once

namespace cofferix {

class MainViewModel;
class MainWindow;
class ScreenFactory;

// Opens the main window.
class MainWindowCoordinator {
public:
    explicit MainWindowCoordinator(ScreenFactory& screens) : m_screens(screens) {}

    // Creates the window for `viewModel` with the registered modal views coordinator, the
    // stored default locker folder, the user's locker list and the key validator, and shows it.
    // The window deletes itself when closed.
    MainWindow* openMainWindow(MainViewModel& viewModel);

private:
    ScreenFactory& m_screens;
};

}  // namespace cofferix
