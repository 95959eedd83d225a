/*
 * Turns a sync state and a percentage into an icon, tooltip, cursor and ring. setState() records
 * what it was given and passes it to showSyncState(), which picks the look, and updateVisibility()
 * then shows the button only while it has an icon or a ring. A jump from 0 to 100 percent also
 * starts simulateStep(), which queues itself again on the main queue until its run is over. The
 * hover events swap only the drawn image, so leaving brings back the one the state chose.
 */
#include "cloudsync/screens/LockerSyncStateButton.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <chrono>

#include "cloudsync/screens/CloudSyncImages.h"
#include "dispatch/MainQueue.h"
#include "uikit/progress/CircularProgressView.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

namespace {
constexpr auto kSimulatedStep = std::chrono::milliseconds(100);
}  // namespace

LockerSyncStateButton::LockerSyncStateButton(QWidget* parent)
    : QAbstractButton(parent), m_circularProgressView(new uikit::CircularProgressView(this)) {
    setObjectName(QStringLiteral("syncStateButton"));
    m_circularProgressView->setObjectName(QStringLiteral("circularProgressView"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_circularProgressView);
    // Hidden explicitly, so the ring does not appear along with the button when that is first
    // shown.
    m_circularProgressView->hide();
    setAttribute(Qt::WA_Hover);
    showImage(m_normalStateImage);
}

void LockerSyncStateButton::setState(const std::optional<SyncState>& state, int progress,
                                     bool showSyncedIcon) {
    // Recorded before the early return, so a run that ends later finds the latest call, even one
    // without a state.
    m_lastGiven =
        Shown{state ? std::optional(state->kind()) : std::nullopt, progress, showSyncedIcon};
    if (!state) {
        hide();
        return;
    }
    // m_lastProgress starts at 0, so a first call with 100 starts a run too. A repeated 100 does
    // not, since the field then holds 100.
    if (m_lastProgress == 0 && progress == 100 && !m_isFake) {
        m_isFake = true;
        simulateStep(0);
    }
    m_lastProgress = progress;
    // During a run a progress of 100 leaves the ring to simulateStep(), while the icon and cursor
    // still change at once.
    showSyncState(state->kind(), progress, showSyncedIcon, !(m_isFake && progress == 100));
}

void LockerSyncStateButton::showSyncState(SyncState::Case state, int progress, bool showSyncedIcon,
                                          bool driveRing) {
    using Case = SyncState::Case;
    m_onHoverImage.clear();
    m_hasHandCursor = false;
    QString normal;
    QString tooltipKey;
    int ringValue = progress;
    switch (state) {
        case Case::failed:
        case Case::readOnlyMode:
            normal = QStringLiteral("warningdefault");
            m_onHoverImage = QStringLiteral("warningonhover");
            m_hasHandCursor = true;
            tooltipKey = QStringLiteral("unable_to_sync");
            break;
        case Case::synced:
        case Case::unsupportedVersion:
        case Case::loggedOut:
            if (showSyncedIcon) {
                normal = QStringLiteral("synced_icon");
            }
            break;
        case Case::syncing:
            // Without the floor a sync at 0 would fall outside the ring's range below: 0 to 6 give
            // 6, while 7 and above stay as they are.
            ringValue = progress >= 7 ? progress : 6;
            break;
        case Case::offline:
            normal = QStringLiteral("offline_with_margin");
            tooltipKey = QStringLiteral("file_state_no_connection");
            break;
        case Case::offloaded:
            normal = QStringLiteral("cloud_only_with_margin");
            tooltipKey = QStringLiteral("file_state_offloaded");
            break;
        case Case::mixed:
            normal = QStringLiteral("mixed_with_margin");
            tooltipKey = QStringLiteral("file_state_mixed");
            break;
        case Case::pending:
            ringValue = m_pendingProgress;
            break;
    }
    m_normalStateImage = normal;
    showImage(m_normalStateImage);
    if (!tooltipKey.isEmpty()) {
        loadCloudSyncScreenResources();
        setToolTip(uikit::localizedString(tooltipKey));
    }
    if (m_hasHandCursor) {
        setCursor(Qt::PointingHandCursor);
    } else {
        unsetCursor();
    }
    if (driveRing) {
        // A syncing state at 100 gets no ring, and as it has no icon either, updateVisibility()
        // then hides the button.
        const bool ring = (state == Case::syncing && ringValue >= 1 && ringValue <= 99) ||
                          (state == Case::pending && ringValue > 0 && ringValue < 100);
        setRing(ring ? std::optional(ringValue) : std::nullopt);
    }
    updateVisibility();
}

void LockerSyncStateButton::setRing(std::optional<int> value) {
    m_circularProgressView->setVisible(value.has_value());
    m_circularProgressView->setLastKnownProgress(value);
}

void LockerSyncStateButton::showImage(const QString& name) {
    m_shownImage = name;
    m_shownIcon = name.isEmpty() ? QIcon() : cloudSyncImage(name);
    update();
}

void LockerSyncStateButton::updateVisibility() {
    // isHidden() reads the ring's own flag. isVisible() would be false for as long as the button
    // is hidden, so a ring alone could not bring the button back.
    setVisible(!m_normalStateImage.isEmpty() || !m_circularProgressView->isHidden());
}

// A sync that reports completion without earlier progress gets a short run of the ring: 6, then
// 10 to 90, then none. It drives only the ring; at its end the last state given shows again.
void LockerSyncStateButton::simulateStep(int value) {
    // The queued callback can outlive the button; the weak pointer then makes it do nothing.
    QPointer<LockerSyncStateButton> self(this);
    dispatch::main().asyncAfter(kSimulatedStep, [self, value] {
        if (!self) {
            return;
        }
        // A run is eleven callbacks 100 ms apart: 0 shows 6, 10 to 90 show themselves, and 100
        // ends it about 1.1 s after it began.
        if (value < 100) {
            self->setRing(value >= 7 ? value : 6);
            self->updateVisibility();
            self->simulateStep(value + 10);
            return;
        }
        self->m_isFake = false;
        const Shown given = self->m_lastGiven;
        if (!given.state) {
            self->setRing(std::nullopt);
            self->hide();
            return;
        }
        self->showSyncState(*given.state, given.progress, given.showSyncedIcon, true);
    });
}

void LockerSyncStateButton::enterEvent(QEvent* event) {
    QAbstractButton::enterEvent(event);
    if (!m_onHoverImage.isEmpty()) {
        showImage(m_onHoverImage);
    }
}

void LockerSyncStateButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    showImage(m_normalStateImage);
}

// QAbstractButton leaves painting to its subclasses, so the icon is drawn here; without one, just
// the ring child shows.
void LockerSyncStateButton::paintEvent(QPaintEvent*) {
    if (m_shownIcon.isNull()) {
        return;
    }
    QPainter painter(this);
    m_shownIcon.paint(&painter, rect(), Qt::AlignCenter);
}

}  // namespace cofferix
