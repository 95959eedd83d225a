/*
 * Starts an Xvfb child, learns its display number through a pipe, points Qt at it and runs the
 * given cases inside one QApplication. A failed pipe or an unread number ends the run with 2
 * before any Qt application exists.
 */
#include "PrivateDisplay.h"

#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QProcess>
#include <QStyleFactory>

#include "shell/ShellServices.h"
#include "uikit/windows/WindowWithoutToolbar.h"

namespace cofferix::testing {

int runOnAPrivateDisplay(int& argc, char** argv, const std::function<int()>& cases) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return 2;
    }
    QProcess xvfb;
    xvfb.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QString::number(fds[1]), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp")});
    ::close(fds[1]);
    QByteArray display;
    char c = 0;
    // Stops at the newline or at end of file. The parent's write end is already closed, so a child
    // that dies early ends this loop instead of blocking it.
    while (::read(fds[0], &c, 1) == 1 && c != '\n') {
        display.append(c);
    }
    ::close(fds[0]);
    if (display.isEmpty()) {
        return 2;
    }
    // Both variables must be set before QApplication is constructed, which reads them to pick its
    // platform and display. A number read as "99" gives ":99".
    qputenv("DISPLAY", ":" + display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    int result = 2;
    {
        // Scoped so that the application closes its X connection before the server is terminated
        // below.
        QApplication application(argc, argv);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(uikit::WindowWithoutToolbar::darkPalette());
        loadApplicationStrings();
        result = cases();
    }
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    return result;
}

}  // namespace cofferix::testing
