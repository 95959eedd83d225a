/*
 * Takes a typed password through the view model and then opens the screen. The password pane calls
 * unlockButtonPressed, which forwards to the view model; the answer comes back as didUnlock or
 * showUnlockError. After didUnlock the opening starts at once without lockers, otherwise
 * m_waitingForLockers holds it for a locker report or the deadline. These paths meet in
 * startUnlockAnimation, which runs one opening per screen; animationDidStop chains the movement to
 * the rotation and then tells the view model. showEvent and hideEvent pair up the delegate
 * registration and the split-view dividers.
 */
#include "identity/unlock/screen/MasterPasswordViewController.h"

#include <QAbstractAnimation>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <chrono>

#include "cxinterface/CXSecretBytes.h"
#include "dispatch/MainQueue.h"
#include "identity/unlock/UserLockersHandlerProtocol.h"
#include "identity/unlock/screen/IncorrectMasterPasswordAlertPresenter.h"
#include "identity/unlock/screen/LeftSidePasswordView.h"
#include "uikit/strings/Localization.h"
#include "uikit/textfields/CapsLockObserver.h"
#include "uikit/windows/SplitViewSettings.h"

// Q_INIT_RESOURCE declares the resource's init function where it is used, so it has to stand
// outside any namespace.
static void initUnlockResources() {
    Q_INIT_RESOURCE(unlock);
}

namespace cofferix {
namespace {

// In radians, as -110 × π / 180 = -1.91986; animateLayer gets it as the end value of the rotation.
constexpr double kLockRotation = -1.9198621771937625;  // -110 degrees

// A container that lets the mouse through to what lies below.
QWidget* mouseTransparent(QWidget* widget) {
    // Qt applies this attribute to the widget's children too, so the whole pane put into the
    // container ignores the mouse.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    return widget;
}

}  // namespace

void loadUnlockScreenResources() {
    // The static's initializer runs on the first call only; later calls, from a second screen for
    // instance, skip the loading.
    static const bool loaded = [] {
        initUnlockResources();
        QFile file(QStringLiteral(":/cofferix/unlock/strings/Unlock.json"));
        if (!file.open(QIODevice::ReadOnly)) {
            // qFatal ends the process, so the code below runs only with the table open.
            qFatal("The unlock screen's string table is missing");
        }
        const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
        QHash<QString, QString> entries;
        for (auto it = table.begin(); it != table.end(); ++it) {
            // A value that is not a JSON string is entered as an empty text.
            entries.insert(it.key(), it.value().toString());
        }
        uikit::StringTable::main().add(entries);
        return true;
    }();
    (void)loaded;
}

// The collaborators are moved into the member first and read from there afterwards. The comma
// expression loads images and texts before the left pane is made, and the right pane, declared
// after it, comes later still. An absent capsLock falls back to the shared observer.
MasterPasswordViewController::MasterPasswordViewController(
    MasterPasswordViewModel& viewModel, MasterPasswordScreenCollaborators collaborators,
    QWidget* parent)
    : QWidget(parent),
      m_viewModel(viewModel),
      m_delegate(&viewModel),
      m_collaborators(std::move(collaborators)),
      m_unlockViewContainer(new QWidget(this)),
      m_resetRecoveryKeyViewContainer(new QWidget(this)),
      m_leftSideViewContainer(mouseTransparent(new QWidget)),
      m_rightSideViewContainer(new QWidget),
      m_leftSidePassView((loadUnlockScreenResources(), new LeftSidePasswordView)),
      m_rightSidePassView(new RightSidePasswordTextView(
          m_collaborators.capsLock ? *m_collaborators.capsLock : uikit::CapsLockObserver::shared(),
          m_collaborators.leaveClickBreadcrumb)) {
    setObjectName(QStringLiteral("MasterPasswordViewController"));
    m_unlockViewContainer->setObjectName(QStringLiteral("unlockViewContainer"));
    m_resetRecoveryKeyViewContainer->setObjectName(QStringLiteral("resetRecoveryKeyViewContainer"));
    m_leftSideViewContainer->setObjectName(QStringLiteral("leftSideViewContainer"));
    m_rightSideViewContainer->setObjectName(QStringLiteral("rightSideViewContainer"));
    setAutoFillBackground(false);

    // The view model's answers are heard from construction on; hideEvent ends that and showEvent
    // restores it.
    m_viewModel.delegates().add(this);
    m_resetRecoveryKeyViewContainer->hide();
    m_unlockViewContainer->show();
    m_rightSidePassView->setRightSidePasswordViewDelegate(this);

    // addWidget reparents the view to the container, which is how the panes made without a parent
    // get an owner.
    const auto pin = [](QWidget* view, QWidget* container) {
        auto* layout = new QHBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
    };
    pin(m_leftSidePassView, m_leftSideViewContainer);
    pin(m_rightSidePassView, m_rightSideViewContainer);
    auto* panes = new QHBoxLayout(m_unlockViewContainer);
    panes->setContentsMargins(0, 0, 0, 0);
    panes->setSpacing(0);
    // Equal stretch factors halve the width where the minimum sizes allow it: 1000 pixels give two
    // panes of 500.
    panes->addWidget(m_leftSideViewContainer, 1);
    panes->addWidget(m_rightSideViewContainer, 1);
    auto* whole = new QHBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    // Both containers share this layout; the hidden one takes no room, so the unlock container
    // fills the screen.
    whole->addWidget(m_unlockViewContainer);
    whole->addWidget(m_resetRecoveryKeyViewContainer);

    m_rightSidePassView->configure(m_viewModel.unlockMasterViewModel());
    // Last, because the callbacks registered here use the panes built above.
    watchLockers();
}

MasterPasswordViewController::~MasterPasswordViewController() {
    // The hideEvent override can't be reached any more once ~QWidget runs, so a screen destroyed
    // while showing turns the dividers back on here.
    uikit::SplitViewSettings::shared().setShouldEnableDividers(true);
}

void MasterPasswordViewController::watchLockers() {
    if (!m_collaborators.lockers) {
        return;
    }
    // The locker handler is shared and may live longer than the screen; the QPointer turns null
    // when the screen is destroyed, and the callbacks then do nothing.
    QPointer<MasterPasswordViewController> self(this);
    m_collaborators.lockers->addLockersStateChangeListener(
        [self](UserLockersHandlerProtocol::LockerState state, bool isFirstLocker) {
            if (!self) {
                return;
            }
            // Only the key mounts a locker: a mount opens the screen also when the key came
            // another way than this screen's password (the identity just created).
            if (state == UserLockersHandlerProtocol::LockerState::mounted) {
                // Later mounts call this too; m_animationStarted keeps them from starting a second
                // opening.
                self->startUnlockAnimation();
                return;
            }
            // A first mount that failed opens the screen as well, the window showing the
            // lockers with their state; not the unmounts of a lock, before any password.
            if (self->m_waitingForLockers && isFirstLocker &&
                state == UserLockersHandlerProtocol::LockerState::unmounted) {
                self->startUnlockAnimation();
            }
        });
    // A reload is made with the key only.
    m_collaborators.lockers->setOnEmptyLockersListAfterReload([self] {
        if (self) {
            self->startUnlockAnimation();
        }
    });
}

void MasterPasswordViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    uikit::SplitViewSettings::shared().setShouldEnableDividers(false);
    m_viewModel.delegates().add(this);
    // The cast gives the list a single element type, since a QLabel* beside QWidget* would not
    // deduce.
    for (QWidget* widget : {static_cast<QWidget*>(m_leftSidePassView->outerImageView()),
                            m_leftSideViewContainer, m_rightSideViewContainer}) {
        for (const auto type : {uikit::AnimationType::Rotation, uikit::AnimationType::Movement}) {
            if (QAbstractAnimation* animation = uikit::layerAnimation(widget, type)) {
                // QAbstractAnimation emits finished only on reaching its end, so stopping a run
                // midway does not lead to animationDidStop.
                animation->stop();
            }
        }
    }
    m_rightSidePassView->resetPasswordField();
    m_rightSidePassView->removeNotchMask();
    // Tracking is optional. An event goes out with each show, so hiding the screen and showing it
    // again records a second one.
    if (m_collaborators.track) {
        m_collaborators.track({EventCategory::fileManagement,
                               EventAction::masterPasswordEntryScreen, QString(), 0, std::nullopt,
                               std::nullopt, std::nullopt});
    }
}

void MasterPasswordViewController::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    uikit::SplitViewSettings::shared().setShouldEnableDividers(true);
    m_viewModel.delegates().remove(this);
}

void MasterPasswordViewController::unlockButtonPressed(const CXSecretBytes& password) {
    // Nothing typed is no attempt: the field stays ready for the password.
    if (password.empty()) {
        // The pane has already disabled its button and dropped the focus before this call; without
        // the reset the button would stay disabled.
        m_rightSidePassView->resetPasswordField();
        return;
    }
    m_delegate->unlock(password);
}

void MasterPasswordViewController::didUnlock(const CXSecretBytes&, const CXSecretBytes&) {
    if (!m_collaborators.lockers) {
        startUnlockAnimation();
        return;
    }
    m_waitingForLockers = true;
    // Each unlock gets its own number, so an older deadline can't cut short a newer wait. With
    // unlocks at 0 and 20 seconds, the timer at 30 holds 1 while the field says 2 and does
    // nothing; the one at 50 matches.
    const int generation = ++m_unlockGeneration;
    QPointer<MasterPasswordViewController> self(this);
    // The deadline is not cancelled when a locker answers first; it then finds m_waitingForLockers
    // cleared.
    dispatch::main().asyncAfter(
        std::chrono::seconds(unlockAnimationDeadlineSeconds), [self, generation] {
            if (self && self->m_waitingForLockers && self->m_unlockGeneration == generation) {
                self->startUnlockAnimation();
            }
        });
}

void MasterPasswordViewController::showUnlockError(
    const uikit::WrongPasswordAlertContent& content) {
    // The first callback below leads to the password reset, the second back to the emptied field.
    // The dialogs collaborator must be set: unlike lockers and track, it has no null case.
    QPointer<MasterPasswordViewController> self(this);
    showUnlockFailureAlert(
        *m_collaborators.dialogs, content, m_collaborators.track,
        [self] {
            if (self) {
                self->m_delegate->forgotPasswordSelected();
            }
        },
        [self] {
            if (self) {
                self->m_rightSidePassView->resetPasswordField();
            }
        },
        this);
}

void MasterPasswordViewController::startUnlockAnimation() {
    // Cleared even when the opening has already started, so that a pending deadline has nothing
    // left to wait for.
    m_waitingForLockers = false;
    if (m_animationStarted) {
        return;
    }
    m_animationStarted = true;
    m_currentAnimationType = uikit::AnimationType::Rotation;
    // The notch is cut in the same call that starts the rotation, so a mask on the pane shows at
    // once that the opening has begun.
    m_rightSidePassView->applyNotchMask();
    QAbstractAnimation* rotation =
        uikit::animateLayer(m_leftSidePassView->outerImageView(), QVariant(), kLockRotation,
                            uikit::AnimationType::Rotation, animationDuration);
    connect(rotation, &QAbstractAnimation::finished, this,
            [this] { animationDidStop(uikit::AnimationType::Rotation); });
}

void MasterPasswordViewController::animationDidStop(uikit::AnimationType type) {
    if (type == uikit::AnimationType::Rotation) {
        m_currentAnimationType = uikit::AnimationType::Movement;
        // The positions are read now, after the rotation, so they match the current layout. With
        // panes 500 wide at x 0 and 500, the left one moves to -500 and the right one to 1000.
        const QPoint left = m_leftSideViewContainer->pos();
        const QPoint right = m_rightSideViewContainer->pos();
        uikit::animateLayer(m_leftSideViewContainer, left,
                            left - QPoint(m_leftSideViewContainer->width(), 0),
                            uikit::AnimationType::Movement, animationDuration);
        QAbstractAnimation* movement = uikit::animateLayer(
            m_rightSideViewContainer, right, right + QPoint(m_rightSideViewContainer->width(), 0),
            uikit::AnimationType::Movement, animationDuration);
        // Only the right pane's end is connected; both movements start in this call with the same
        // duration, so one end stands for both.
        connect(movement, &QAbstractAnimation::finished, this,
                [this] { animationDidStop(uikit::AnimationType::Movement); });
        return;
    }
    // The two panes move together; their end is reported once.
    if (!std::exchange(m_reportedFinish, true)) {
        m_delegate->unlockAnimationFinished();
    }
}

}  // namespace cofferix
