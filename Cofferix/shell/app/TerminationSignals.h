#pragma once

#include <QObject>

class QSocketNotifier;

namespace cofferix {

// SIGINT, SIGTERM and SIGHUP end the application through its own quit path. The file system
// library installs handlers of its own at the first mount that exit with 15 and skip that path,
// so the three stay blocked in every thread and are read from a signalfd instead. Call in main
// before any thread exists: later threads inherit the mask. A child made by fork (QProcess,
// xdg-open, the mount helper) starts with an empty mask.
void blockTerminationSignals();

// Reads the blocked signals on the GUI thread. One that came before the main loop ran is
// delivered once the loop runs.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received(int signalNumber);

private:
    void readPending();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace cofferix
