#pragma once

#include <QAbstractButton>
#include <QIcon>
#include <optional>

#include "cloudsync/state/SyncState.h"

namespace uikit {
class CircularProgressView;
}

namespace cofferix {

// The sync-state button beside a locker's name in the sidebars: an icon per state, a progress
// ring while the locker syncs or waits, and for a failed sync a warning that changes on hover,
// with the hand cursor and a tooltip. Main queue.
class LockerSyncStateButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LockerSyncStateButton(QWidget* parent = nullptr);

    // No state hides the button and keeps everything else. `progress` is the last sync's, in
    // percent (0 when unknown); `showSyncedIcon` shows the synced icon (the right sidebar).
    void setState(const std::optional<SyncState>& state, int progress, bool showSyncedIcon);

    uikit::CircularProgressView* circularProgressView() const { return m_circularProgressView; }
    // The images by their names; empty for none.
    const QString& normalStateImage() const { return m_normalStateImage; }
    const QString& onHoverImage() const { return m_onHoverImage; }
    const QString& shownImage() const { return m_shownImage; }
    int pendingProgress() const { return m_pendingProgress; }
    bool hasHandCursor() const { return m_hasHandCursor; }
    int lastProgress() const { return m_lastProgress; }
    bool isFake() const { return m_isFake; }

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Shown {
        std::optional<SyncState::Case> state;
        int progress = 0;
        bool showSyncedIcon = false;
    };

    // The icon, hover image, cursor and tooltip of a state and, unless the simulated run owns
    // it, its ring.
    void showSyncState(SyncState::Case state, int progress, bool showSyncedIcon, bool driveRing);
    void setRing(std::optional<int> value);
    void showImage(const QString& name);
    void updateVisibility();
    void simulateStep(int value);

    uikit::CircularProgressView* m_circularProgressView;
    QString m_normalStateImage;
    QString m_onHoverImage;
    int m_pendingProgress = 6;
    bool m_hasHandCursor = false;
    int m_lastProgress = 0;
    bool m_isFake = false;
    QString m_shownImage;
    QIcon m_shownIcon;
    // The last state given, shown again when a simulated run ends.
    Shown m_lastGiven;
};

}  // namespace cofferix
