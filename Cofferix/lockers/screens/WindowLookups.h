#pragma once

#include <QString>
#include <QWidget>
#include <optional>

namespace vexo {
class Bundle;
}

namespace cofferix {

// The content of the Dropbox transfer flow's windows: a marker for closeDropboxFlowWindows.
class DropboxFlowViewController {
public:
    virtual ~DropboxFlowViewController() = default;
};

// The application's window list, read once per call (QApplication::topLevelWidgets()). Main
// thread only.

// The first main window of the list that is not being destroyed; none without one.
QWidget* firstMainWindow();
// The windows of `windows`, in order, that adopt uikit::Closable and are not `except`.
QWidgetList closableWindows(const QWidgetList& windows, const QWidget* except = nullptr);
// Closes every Closable window of the application but `except`, in list order.
void closeWindowsMatching(const QWidget* except);
// Closes every window whose content is (or holds directly) a DropboxFlowViewController.
void closeDropboxFlowWindows();
// The bundle's "CFBundleVersion"; none when it is absent.
std::optional<QString> bundleVersionString(const vexo::Bundle& bundle);

}  // namespace cofferix
