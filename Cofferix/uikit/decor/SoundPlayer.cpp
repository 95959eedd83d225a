#include "uikit/decor/SoundPlayer.h"

#include <canberra.h>

#include <QByteArray>
#include <QFile>

#include "uikit/shell/KitServices.h"

namespace uikit {
namespace {

// The containers the sound theme and the system sounds come in, recognised by their headers.
bool looksLikeAudio(const QByteArray& head) {
    auto at = [&head](int offset, const char* tag) {
        return head.mid(offset, int(qstrlen(tag))) == tag;
    };
    if (at(0, "RIFF") && at(8, "WAVE")) {
        return true;
    }
    if (at(0, "FORM") && (at(8, "AIFF") || at(8, "AIFC"))) {
        return true;
    }
    if (at(0, "OggS") || at(0, "fLaC") || at(0, "ID3")) {
        return true;
    }
    // An MPEG audio frame without tags.
    return head.size() >= 2 && quint8(head[0]) == 0xFF && (quint8(head[1]) & 0xE0) == 0xE0;
}

}  // namespace

class SoundPlayer::Playback {
public:
    explicit Playback(const QString& path) {
        if (ca_context_create(&m_context) != CA_SUCCESS) {
            m_context = nullptr;
            return;
        }
        // Errors here mean no sound device or no sound server: the sound is simply not heard.
        ca_context_play(m_context, 0, CA_PROP_MEDIA_FILENAME, QFile::encodeName(path).constData(),
                        CA_PROP_EVENT_DESCRIPTION, "Files deleted", nullptr);
    }
    ~Playback() {
        if (m_context) {
            ca_context_destroy(m_context);
        }
    }
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

private:
    ca_context* m_context = nullptr;
};

SoundPlayer::SoundPlayer() = default;
SoundPlayer::~SoundPlayer() = default;

QString SoundPlayer::emptyTrashSoundPath() {
    return QStringLiteral("/usr/share/sounds/freedesktop/stereo/trash-empty.oga");
}

void SoundPlayer::playFrom(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !looksLikeAudio(file.read(12))) {
        KitServices::logger().error(
            QStringLiteral("Can't play sound! Error: Wrong sound file or it's path name"),
            "playFrom(path:)", __LINE__);
        return;
    }
    m_audioPlayer = std::make_unique<Playback>(path);
}

}  // namespace uikit
