#include "desktop/testing/FileManagerDesktop.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QUuid>

namespace desktoptest {

namespace {

constexpr int kWaitMs = 10000;

QString runsFile(const QTemporaryDir& folder) {
    return folder.filePath(QStringLiteral("xdg-open.runs"));
}

}  // namespace

// Qt keeps connections by name for the whole process, so the UUID lets two desktops exist at once.
FileManagerDesktop::FileManagerDesktop()
    : m_savedPath(qgetenv("PATH")),
      m_connectionName(QStringLiteral("fileManagerDesktop-") + QUuid::createUuid().toString()) {
    const QString bin = m_folder.filePath(QStringLiteral("bin"));
    QFile script(bin + QStringLiteral("/xdg-open"));
    if (!m_folder.isValid() || !QDir().mkpath(bin) || !script.open(QIODevice::WriteOnly)) {
        return;
    }
    // One line per run, written whole, so a reader never sees half of one.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + QFile::encodeName(runsFile(m_folder)) +
                 "'\n");
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    script.close();
    // The old PATH stays behind bin, so dbus-daemon can still be found.
    qputenv("PATH", QFile::encodeName(bin) + ':' + m_savedPath);

    // Without forking, the daemon remains the child that m_daemon can kill, and it prints its
    // address on standard output for the read below.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForReadyRead(kWaitMs)) {
        return;
    }
    m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
    m_bus = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(m_address, m_connectionName));
}

FileManagerDesktop::~FileManagerDesktop() {
    qputenv("PATH", m_savedPath);
    m_bus.reset();
    QDBusConnection::disconnectFromBus(m_connectionName);
    if (m_fileManager.state() != QProcess::NotRunning) {
        m_fileManager.closeWriteChannel();
        if (!m_fileManager.waitForFinished(kWaitMs)) {
            m_fileManager.kill();
            m_fileManager.waitForFinished();
        }
    }
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
}

bool FileManagerDesktop::startFileManager(Answer answer) {
    QStringList arguments = {QStringLiteral(FILE_MANAGER_STAND_IN), m_address};
    if (answer == Answer::withError) {
        arguments << QStringLiteral("fail");
    } else if (answer == Answer::never) {
        arguments << QStringLiteral("stall");
    }
    m_fileManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_fileManager.start(QStringLiteral("/usr/bin/python3"), arguments);
    // This consumes the ready line, so the next line read is a call.
    return m_fileManager.waitForStarted(kWaitMs) && nextFileManagerCall() == "ready";
}

QByteArray FileManagerDesktop::nextFileManagerCall() {
    // The line may come in more than one read.
    if (!QTest::qWaitFor([this] { return m_fileManager.canReadLine(); }, kWaitMs)) {
        return {};
    }
    return m_fileManager.readLine().trimmed();
}

QStringList FileManagerDesktop::xdgOpenRuns() const {
    QFile runs(runsFile(m_folder));
    if (!runs.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Two finished runs, "a\nb\n", split into a, b and an empty string; dropping the last leaves
    // two entries. An unfinished "a\nb" counts as one.
    QStringList lines = QString::fromUtf8(runs.readAll()).split(QLatin1Char('\n'));
    lines.removeLast();  // after the last newline: nothing, or a run still writing
    return lines;
}

bool FileManagerDesktop::waitForXdgOpenRuns(int count) const {
    return QTest::qWaitFor([&] { return xdgOpenRuns().size() >= count; }, kWaitMs);
}

void FileManagerDesktop::removeXdgOpen() {
    // Nothing creates this folder, and the destructor still restores the saved PATH.
    qputenv("PATH", QFile::encodeName(m_folder.filePath(QStringLiteral("empty"))));
}

}  // namespace desktoptest
