#pragma once

#include <QString>
#include <memory>

namespace uikit {

// Plays short sounds of the desktop's sound theme, such as the one after files are deleted.
// A machine without a sound device stays silent without an error.
class SoundPlayer {
public:
    // One playing sound; releasing it stops the sound.
    class Playback;

    SoundPlayer();
    ~SoundPlayer();

    // Plays the audio file at `path`; a missing or non-audio file is logged and plays nothing.
    void playFrom(const QString& path);
    // The sound of the latest successful call, if any.
    const Playback* audioPlayer() const { return m_audioPlayer.get(); }

    // The theme's sound for emptying the trash.
    static QString emptyTrashSoundPath();

private:
    std::unique_ptr<Playback> m_audioPlayer;
};

}  // namespace uikit
