#pragma once

#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace cofferix {

class PersistentStorage;
class FileViewModel;

// Shared between a data source and its cells; pending work holds it weakly.
using FileViewModelPtr = std::shared_ptr<FileViewModel>;

// One file or folder as every file view of the browser shows it: its texts, size, date,
// thumbnail and sync state. Compared and hashed by `url` only. It is also the preview item of the
// preview panel (`url` and `fileName`). Main thread only.
class FileViewModel : public std::enable_shared_from_this<FileViewModel> {
public:
    class State {
    public:
        enum class Case { offloaded, onloaded, syncing, error, mixed };

        State(Case kind) : m_case(kind) {}  // NOLINT(google-explicit-constructor)
        static State error(std::optional<QString> message = std::nullopt);
        // "offloaded", "syncing", "error" (no message) and "mixed" exactly; any other text is
        // onloaded. Also the state of a stored record.
        static State fromCoreState(const QString& text);

        Case kind() const { return m_case; }
        const std::optional<QString>& message() const { return m_message; }

        // The state's icon from the browser's images and its localised tooltip; none for
        // onloaded. An error's message is looked up as a key and shown as it stands when the
        // string table has none.
        struct Presentation {
            std::optional<QImage> icon;
            std::optional<QString> label;
        };
        Presentation iconAndLabel() const;
        // The image name of iconAndLabel(); none for onloaded.
        std::optional<QString> iconName() const;

        friend bool operator==(const State&, const State&) = default;

    private:
        Case m_case;
        std::optional<QString> m_message;
    };

    // Every argument but `url` may be absent. `settings` gives "showListAsFiles" and the
    // extension setting; none: PersistentStorage::shared(). `isDirectory` is what a caller that
    // has just read the entry knows (none: the entry is read). A file whose size is not given and
    // which shouldCalculateSize() starts counting at once.
    static FileViewModelPtr make(QUrl url, std::optional<QUrl> previewURL = std::nullopt,
                                 std::optional<QString> id = std::nullopt,
                                 std::optional<std::int64_t> sizeInBytes = std::nullopt,
                                 std::optional<QString> kind = std::nullopt,
                                 std::optional<State> state = std::nullopt,
                                 std::optional<QString> iconString = std::nullopt,
                                 std::shared_ptr<const PersistentStorage> settings = nullptr,
                                 std::optional<bool> isDirectory = std::nullopt);

    const QString& fileName() const { return m_fileName; }
    const QUrl& url() const { return m_url; }
    const std::optional<QUrl>& previewURL() const { return m_previewURL; }
    const std::optional<std::int64_t>& sizeInBytes() const { return m_sizeInBytes; }
    void setSizeInBytes(std::optional<std::int64_t> size) { m_sizeInBytes = size; }
    // A file's system description is looked up at the first read, not for every listed entry.
    const QString& kind() const;
    const std::optional<QString>& id() const { return m_id; }
    const std::optional<QString>& iconString() const { return m_iconString; }
    const std::optional<State>& state() const { return m_state; }
    void setState(std::optional<State> state) { m_state = std::move(state); }
    bool calcutingSize() const { return m_calcutingSize; }
    // False when the entry's name on disk is not UTF-8: its shown name holds replacement
    // characters, and an action that goes by the name must refuse rather than reach another path.
    bool nameRoundTrips() const { return m_nameRoundTrips; }

    bool shouldCalculateSize() const;
    // Counts the size on the background queue and stores it; the completion (main queue) gets the
    // total also when the model is gone meanwhile. An offloaded file returns at once and never
    // calls back.
    void calculateSize(std::function<void(std::optional<std::int64_t>)> completion = {});
    // The size once known: a folder gets none at once; a count under way is asked again 1.0 s
    // later on the main queue while the model lives. A gone model answers with an empty URL.
    void getSize(std::function<void(const QUrl&, std::optional<std::int64_t>)> completion);
    // None for an offloaded file or one whose date does not read (the entry's own, links not
    // followed).
    std::optional<QDateTime> modificationDate() const;
    // Seconds since 1970 of modificationDate(), or of now without one.
    std::int64_t modificationTimestamp() const;
    // A folder: "preview" at `size`; else the file's thumbnail, "fileIcon" when it has none.
    QImage thumbnail(QSize size) const;

    friend bool operator==(const FileViewModel& a, const FileViewModel& b) {
        return a.m_url == b.m_url;
    }

private:
    FileViewModel() = default;

    QString m_fileName;
    QUrl m_url;
    std::optional<QUrl> m_previewURL;
    std::optional<std::int64_t> m_sizeInBytes;
    mutable QString m_kind;
    mutable bool m_kindPending = false;
    std::optional<QString> m_id;
    std::optional<QString> m_iconString;
    std::optional<State> m_state;
    bool m_calcutingSize = false;
    bool m_nameRoundTrips = true;
    std::shared_ptr<const PersistentStorage> m_settings;
};

uint qHash(const FileViewModel::State& state, uint seed = 0);
uint qHash(const FileViewModel& model, uint seed = 0);

}  // namespace cofferix
