/*
 * Reacts to the first mounted state of a locker by writing the files into its volume within that
 * call, then reports the URLs that worked.
 */
#include "lockers/creation/IntroFilesCopy.h"

#include <QFile>
#include <QFileInfo>

#include "dispatch/MainQueue.h"
#include "lockers/runtime/Locker.h"

namespace cofferix {

void IntroFilesCopy::stateChanged(Locker& locker) {
    if (m_done || locker.state() != LockerState::mounted) {
        return;
    }
    // Set before anything else: the listener stays registered until the queued removal runs, and
    // another mounted notification must not copy again.
    m_done = true;
    // Not while the locker walks its listeners.
    dispatch::main().async([weakLocker = locker.weak_from_this(), self = shared_from_this()] {
        if (const auto locker = weakLocker.lock()) {
            locker->removeStateListener(self.get());
        }
    });
    QList<QUrl> copied;
    const QString volume = locker.mountedPath();
    for (const QString& file : m_files) {
        const QString target = volume + QLatin1Char('/') + QFileInfo(file).fileName();
        // Written anew rather than QFile::copy, which would carry the resource's read-only mode.
        QFile source(file);
        QFile destination(target);
        // A file already in the volume is never overwritten, nor reported as copied.
        if (!source.open(QIODevice::ReadOnly) || destination.exists() ||
            !destination.open(QIODevice::WriteOnly)) {
            continue;
        }
        const QByteArray content = source.readAll();
        // Buffered data can still fail on its way out, so the flush counts too; a partial file is
        // removed below.
        const bool written = destination.write(content) == content.size() && destination.flush();
        destination.close();
        if (written) {
            copied.push_back(QUrl::fromLocalFile(target));
        } else {
            destination.remove();
        }
    }
    if (m_completion) {
        m_completion(copied);
    }
}

}  // namespace cofferix
