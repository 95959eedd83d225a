#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

#include "lockers/runtime/LockerStateListener.h"

namespace cofferix {

class Locker;

// Fills a new locker once: when it is mounted, it stops listening, copies each file into the
// volume (keeping the originals) and calls the completion with the copied files' URLs. A file
// that cannot be copied is left out. Main thread.
class IntroFilesCopy final : public LockerStateListener,
                             public std::enable_shared_from_this<IntroFilesCopy> {
public:
    using Completion = std::function<void(const QList<QUrl>& copied)>;

    IntroFilesCopy(QStringList files, Completion completion)
        : m_files(std::move(files)), m_completion(std::move(completion)) {}

    void stateChanged(Locker& locker) override;
    void syncStateChanged(Locker&, int) override {}
    void fileListChanged() override {}

private:
    // Paths, resource paths among them.
    QStringList m_files;
    Completion m_completion;
    bool m_done = false;
};

}  // namespace cofferix
