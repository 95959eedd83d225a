/*
 * Holds what the browser shows for one file or folder: name, kind, size, date, sync state and
 * icons. make() settles what is cheap and puts off the rest: the kind of a file is looked up on
 * the first call of kind(), and the size is counted in the background. The size and the flag for a
 * running count are shared by calculateSize and getSize, and a finished count updates them on the
 * main queue. The asynchronous steps hold the model weakly, so they do not keep it alive.
 */
#include "browser/models/FileViewModel.h"

#include <sys/stat.h>

#include <QFile>
#include <QHash>

#include "browser/files/FileUtilities.h"
#include "browser/files/LockerFileRecords.h"
#include "browser/files/SizeCounting.h"
#include "browser/resources/BrowserResources.h"
#include "common/files/PathExtension.h"
#include "common/images/ImageUtilities.h"
#include "common/images/NamedImages.h"
#include "common/text/TextFunctions.h"
#include "dispatch/MainQueue.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

using Case = FileViewModel::State::Case;

// The message is optional; without one, iconAndLabel falls back to a general text.
FileViewModel::State FileViewModel::State::error(std::optional<QString> message) {
    State state(Case::error);
    state.m_message = std::move(message);
    return state;
}

// Unknown texts read as onloaded, the same choice readState makes for the records. A stored
// "error" carries no message, as the records keep only the word.
FileViewModel::State FileViewModel::State::fromCoreState(const QString& text) {
    if (text == QLatin1String("offloaded")) {
        return Case::offloaded;
    }
    if (text == QLatin1String("syncing")) {
        return Case::syncing;
    }
    if (text == QLatin1String("error")) {
        return error();
    }
    if (text == QLatin1String("mixed")) {
        return Case::mixed;
    }
    return Case::onloaded;
}

std::optional<QString> FileViewModel::State::iconName() const {
    switch (m_case) {
        case Case::offloaded:
            return QStringLiteral("offloaded_state_icon");
        case Case::onloaded:
            return std::nullopt;
        case Case::syncing:
            return QStringLiteral("sync_state_icon");
        case Case::error:
            return QStringLiteral("error_state_icon");
        case Case::mixed:
            return QStringLiteral("mixed_state_icon");
    }
    return std::nullopt;
}

// A state without an icon has no label either, so an onloaded file returns before any text is
// looked up.
FileViewModel::State::Presentation FileViewModel::State::iconAndLabel() const {
    const std::optional<QString> icon = iconName();
    if (!icon) {
        return {};
    }
    QString key;
    switch (m_case) {
        case Case::offloaded:
            key = QStringLiteral("file_state_offloaded");
            break;
        case Case::syncing:
            key = QStringLiteral("file_state_syncing");
            break;
        case Case::error:
            // The message of an error goes through the same string lookup as the fixed keys.
            key = m_message.value_or(QStringLiteral("unable_to_sync"));
            break;
        case Case::mixed:
            key = QStringLiteral("file_state_mixed");
            break;
        case Case::onloaded:
            break;
    }
    return {browserImage(*icon), uikit::localizedString(key)};
}

// The message counts for errors only. Its presence is mixed in separately, so that an error
// without a message and one with an empty message are told apart.
uint qHash(const FileViewModel::State& state, uint seed) {
    uint hash = ::qHash(static_cast<int>(state.kind()), seed);
    if (state.kind() == Case::error) {
        hash = ::qHash(state.message().has_value(), hash);
        hash = ::qHash(state.message().value_or(QString()), hash);
    }
    return hash;
}

// Uses the address alone, so the hash stays the same while the state, kind or size of a model
// changes.
uint qHash(const FileViewModel& model, uint seed) {
    return ::qHash(model.url(), seed);
}

FileViewModelPtr FileViewModel::make(QUrl url, std::optional<QUrl> previewURL,
                                     std::optional<QString> id,
                                     std::optional<std::int64_t> sizeInBytes,
                                     std::optional<QString> kind, std::optional<State> state,
                                     std::optional<QString> iconString,
                                     std::shared_ptr<const PersistentStorage> settings,
                                     std::optional<bool> isDirectory) {
    // The model has to be owned by a shared pointer before calculateSize runs, because that takes
    // a weak pointer from it.
    FileViewModelPtr model(new FileViewModel());
    model->m_settings = settings ? std::move(settings) : PersistentStorage::shared();
    model->m_state = std::move(state);

    // The name as its bytes decode; bytes that are not UTF-8 do not come back from it.
    const QByteArray bytes = QByteArray::fromStdString(localPath(url).filename().native());
    const QString name = QString::fromUtf8(bytes);
    // A byte such as 0xFF decodes to the replacement character, which encodes to three other
    // bytes, so the comparison fails and the shown name cannot be used to rebuild the path.
    model->m_nameRoundTrips = name.toUtf8() == bytes;
    const QString baseName = deletingPathExtension(name);

    const QString folder = uikit::localizedString(QStringLiteral("folder"));
    if (!kind) {
        // A caller that has just listed the folder passes the flag and spares a disk read per
        // entry. The type lookup for files is left to kind().
        if (isDirectory ? *isDirectory : isDirectoryEntry(url)) {
            model->m_kind = folder;
        } else {
            model->m_kindPending = true;
        }
    } else if (*kind == QLatin1String("directory")) {
        model->m_kind = folder;
    } else if (*kind == QLatin1String("file")) {
        model->m_kind = QStringLiteral("File");
    } else {
        model->m_kind = QStringLiteral("--");
    }
    // Folder names always appear whole.
    const bool showExtension = (!model->m_kindPending && model->m_kind == folder) ||
                               model->m_settings->shouldShowFileExtension();
    model->m_fileName =
        fileNameWithExtension(showExtension ? pathExtension(name) : QString(), baseName);

    // The address is moved only now, since the name and kind above read the parameter. The size
    // check below reads m_url and so has to follow.
    model->m_url = std::move(url);
    model->m_previewURL = std::move(previewURL);
    model->m_id = std::move(id);
    model->m_iconString = std::move(iconString);
    model->m_sizeInBytes = sizeInBytes;
    if (!sizeInBytes && model->shouldCalculateSize()) {
        model->calculateSize();
    }
    return model;
}

// The first call reads the disk and keeps the answer, so a later change of the file's type is not
// seen by this model. The flag is cleared even when no description is found, and "--" is then
// kept.
const QString& FileViewModel::kind() const {
    if (m_kindPending) {
        m_kindPending = false;
        const FileKind found = fileKind(m_url);
        m_kind = found.isFolder ? uikit::localizedString(QStringLiteral("folder"))
                                : found.description.value_or(QStringLiteral("--"));
    }
    return m_kind;
}

bool FileViewModel::shouldCalculateSize() const {
    // The disk is asked last: a listing makes a model per entry.
    return m_settings->get(defaultsKeys::showListAsFiles) &&
           !(m_state && m_state->kind() == Case::offloaded) && !isDirectoryEntry(m_url);
}

void FileViewModel::calculateSize(std::function<void(std::optional<std::int64_t>)> completion) {
    if (m_state && m_state->kind() == Case::offloaded) {
        return;
    }
    m_calcutingSize = true;
    // The count may outlast the model. The completion is held by the callback itself and still
    // runs when the model is gone.
    const std::weak_ptr<FileViewModel> weak = weak_from_this();
    calculateSizeInBytes({m_url}, {},
                         [weak, completion = std::move(completion)](
                             std::optional<std::int64_t> total, const std::exception_ptr&) {
                             if (const auto self = weak.lock()) {
                                 // Both fields are set before the completion runs, so a getSize
                                 // call made from it finds the new value. After a failure the size
                                 // is empty again and the next getSize starts a new count.
                                 self->m_sizeInBytes = total;
                                 self->m_calcutingSize = false;
                             }
                             if (completion) {
                                 completion(total);
                             }
                         });
}

// Answers at once for a folder, with no size, and for a size already known; otherwise it waits for
// a running count or starts one. The completion is called without a test and must not be empty.
void FileViewModel::getSize(
    std::function<void(const QUrl&, std::optional<std::int64_t>)> completion) {
    if (isDirectoryEntry(m_url)) {
        completion(m_url, std::nullopt);
        return;
    }
    if (m_sizeInBytes) {
        completion(m_url, m_sizeInBytes);
        return;
    }
    const std::weak_ptr<FileViewModel> weak = weak_from_this();
    // A count is already under way, for example the one make() started. Asking again after a
    // second avoids a second walk over the same file, and repeats until the flag is cleared.
    if (m_calcutingSize) {
        dispatch::main().asyncAfter(std::chrono::seconds(1),
                                    [weak, completion = std::move(completion)]() mutable {
                                        if (const auto self = weak.lock()) {
                                            self->getSize(std::move(completion));
                                        }
                                    });
        return;
    }
    calculateSize([weak, completion = std::move(completion)](std::optional<std::int64_t> size) {
        const auto self = weak.lock();
        completion(self ? self->m_url : QUrl::fromLocalFile(QString()), size);
    });
}

std::optional<QDateTime> FileViewModel::modificationDate() const {
    if (m_state && m_state->kind() == Case::offloaded) {
        return std::nullopt;
    }
    struct stat status {};
    // lstat gives a link's own date and not that of its target.
    if (::lstat(localPath(m_url).c_str(), &status) != 0) {
        return std::nullopt;
    }
    // Nanoseconds are cut down to milliseconds: 2 s and 345678901 ns give 2345.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(status.st_mtim.tv_sec) * 1000 +
                                          status.st_mtim.tv_nsec / 1000000);
}

std::int64_t FileViewModel::modificationTimestamp() const {
    const std::optional<QDateTime> date = modificationDate();
    // An offloaded or unreadable item gets the current time, so two calls for it can give
    // different values.
    return (date ? *date : QDateTime::currentDateTime()).toSecsSinceEpoch();
}

QImage FileViewModel::thumbnail(QSize size) const {
    if (isDirectoryEntry(m_url)) {
        return NamedImages::image(QStringLiteral("preview"), size);
    }
    // The qualified name reaches the free function; a plain call would find this method instead.
    // Without a preview address the file's own is used.
    return cofferix::thumbnail(m_previewURL.value_or(m_url), false, size);
}

}  // namespace cofferix
