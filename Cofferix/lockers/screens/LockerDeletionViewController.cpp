/*
 * Runs the deletion panel from the typed confirmation to the sound or alert at the end. The
 * constructor builds the controls and viewDidLoad() fills, wires and lays them out; each edit of
 * the name field asks the view model whether Delete may be enabled. Delete hands the work to the
 * view model and dismisses the panel without waiting for the result. A panel made by present()
 * then stays in memory for a while, so that it can still play the sound.
 */
#include "lockers/screens/LockerDeletionViewController.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "VexoLogger/Logger.h"
#include "common/CommonError.h"
#include "lockers/changes/LockerDeletionViewModel.h"
#include "lockers/screens/LockerImages.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/strings/Localization.h"
#include "uikit/style/Palette.h"
#include "uikit/textfields/LockerTextField.h"

namespace cofferix {

namespace {

// Leaves 236 pixels between the side margins of 12, enough for the two buttons of 110 and the gap
// of 8, 228 in all.
constexpr int kWidth = 260;
// How long a hidden panel stays for its sound to finish.
constexpr int kSoundMilliseconds = 4000;

uikit::LockerLabel* centredLabel(QWidget* parent, const char* name,
                                 const uikit::LockerLabelDTO& style) {
    auto* label = uikit::LockerLabel::makeWrapping(parent);
    label->setObjectName(QLatin1String(name));
    label->configure(std::nullopt, style);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

uikit::LockerButton* button(QWidget* parent, const char* name, const char* key,
                            const uikit::LockerButtonDTO& style) {
    auto* made = new uikit::LockerButton(parent);
    made->setObjectName(QLatin1String(name));
    made->configure(uikit::localizedString(QLatin1String(key)), style);
    made->setFixedSize(110, 28);
    return made;
}

}  // namespace

// The view model must not be null: viewDidLoad(), called at the end, reads it without a test. By
// then every control exists, which its connections and layout rely on.
LockerDeletionViewController::LockerDeletionViewController(
    std::shared_ptr<LockerDeletionViewModel> model,
    std::function<void(const CommonError&)> showAlert, QWidget* parent)
    : ViewControllerClosableWithESC(parent),
      viewModel(std::move(model)),
      m_showAlert(std::move(showAlert)) {
    setObjectName(QStringLiteral("LockerDeletionViewController"));
    lockerImageView = new QLabel(this);
    lockerImageView->setObjectName(QStringLiteral("lockerImageView"));
    loadLockerScreenImages();
    lockerImageView->setPixmap(QIcon(QLatin1String(lockerimages::deletionPreview)).pixmap(50, 50));
    lockerImageView->setFixedSize(50, 50);
    titleLabel = centredLabel(this, "titleLabel", uikit::LockerLabelDTO::bold20White());
    subtitleLabel = centredLabel(this, "subtitleLabel", uikit::LockerLabelDTO::regular13White85());
    subtitleLabel->setText(
        uikit::localizedString(QStringLiteral("locker_deletion_screen_subtitle")));
    lockerNameTextField = new uikit::LockerTextField(this);
    lockerNameTextField->setObjectName(QStringLiteral("lockerNameTextField"));
    lockerNameTextField->configure(QString(), uikit::LockerLabelDTO::regular13White85(),
                                   uikit::Palette::inactiveFieldBackground());
    shareInformationLabel =
        centredLabel(this, "shareInformationLabel", uikit::LockerLabelDTO::regular12Amber());
    shareInformationLabel->setText(
        uikit::localizedString(QStringLiteral("locker_deletion_screen_shared_message")));
    cancelButton = button(this, "cancelButton", "locker_deletion_screen_cancel_button_title",
                          uikit::LockerButtonDTO::secondary());
    deleteButton = button(this, "deleteButton", "locker_deletion_screen_delete_button_title",
                          uikit::LockerButtonDTO::primary());
    // No textChanged has reached controlTextDidChange() yet, so the button has to start disabled
    // explicitly.
    deleteButton->setEnabled(false);
    viewDidLoad();
}

LockerDeletionViewController::~LockerDeletionViewController() = default;

void LockerDeletionViewController::viewDidLoad() {
    setAutoFillBackground(true);
    QPalette colours = palette();
    // The automatic fill paints with the palette's Window colour, so that role carries the panel
    // colour.
    colours.setColor(QPalette::Window, uikit::Palette::panelBackground());
    setPalette(colours);
    setFixedWidth(kWidth);

    // The view model chooses the title's key; the locker's name is then filled into the translated
    // text.
    titleLabel->setText(uikit::formatLocalized(uikit::localizedString(viewModel->titleKey()),
                                               {viewModel->lockerName()}));
    connect(lockerNameTextField, &QLineEdit::textChanged, this,
            &LockerDeletionViewController::controlTextDidChange);
    // The warning is created in either case and hidden when the locker isn't shared; a hidden
    // widget takes no room in the layout.
    shareInformationLabel->setVisible(viewModel->isLockerShared());
    connect(cancelButton, &QPushButton::clicked, this,
            &LockerDeletionViewController::cancelButtonAction);
    connect(deleteButton, &QPushButton::clicked, this,
            &LockerDeletionViewController::deleteButtonAction);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(cancelButton);
    buttons->addWidget(deleteButton);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->setContentsMargins(12, 16, 12, 16);
    column->addWidget(lockerImageView, 0, Qt::AlignHCenter);
    column->addWidget(titleLabel);
    column->addWidget(subtitleLabel);
    column->addWidget(lockerNameTextField);
    column->addWidget(shareInformationLabel);
    column->addLayout(buttons);
    column->setAlignment(buttons, Qt::AlignHCenter);
    vexo::appLogger().info("Locker Deletion screen appeared",
                           vexo::LogCall{.function = "viewDidLoad()"});
}

// Runs on each change in either direction, so text that no longer confirms disables Delete again.
void LockerDeletionViewController::controlTextDidChange() {
    deleteButton->setEnabled(viewModel->isConfirmed(lockerNameTextField->text()));
}

void LockerDeletionViewController::cancelButtonAction() {
    vexo::appLogger().info("Cancel button pressed",
                           vexo::LogCall{.function = "cancelButtonAction()"});
    dismiss();
}

void LockerDeletionViewController::deleteButtonAction() {
    // The method is public and can be called without the button, so the confirmation is checked
    // again here.
    if (!viewModel->isConfirmed(lockerNameTextField->text())) {
        return;
    }
    // The result can come after the panel is deleted. The guarded pointer is null then and the
    // sound is skipped, while showAlert is copied into the callback so that an error can still be
    // reported.
    const QPointer<LockerDeletionViewController> panel(this);
    viewModel->deleteLocker(
        [panel, showAlert = m_showAlert](const std::optional<CommonError>& error) {
            if (error) {
                if (showAlert) {
                    showAlert(*error);
                }
                return;
            }
            if (panel) {
                panel->soundPlayer.playFrom(uikit::SoundPlayer::emptyTrashSoundPath());
            }
        });
    // Reached as soon as the deletion has been handed over; a failure shows an alert and doesn't
    // reopen the panel.
    dismiss();
}

LockerDeletionViewController* LockerDeletionViewController::present(
    QWidget* window, std::shared_ptr<LockerDeletionViewModel> viewModel,
    std::function<void(const CommonError&)> showAlert) {
    auto* panel =
        new LockerDeletionViewController(std::move(viewModel), std::move(showAlert), window);
    // Modality has to be set before the panel is shown, as a change on a visible window has no
    // effect until it is hidden and shown again.
    panel->setWindowModality(Qt::WindowModal);
    panel->setWindowFlag(Qt::Sheet);
    // Gone a while after it was dismissed: long enough for the sound after a deletion.
    connect(panel, &QDialog::finished, panel,
            [panel] { QTimer::singleShot(kSoundMilliseconds, panel, &QObject::deleteLater); });
    // open() returns at once, so the caller gets the panel while the user is still deciding. The
    // panel deletes itself after finished(), so the returned pointer must not be kept beyond that.
    panel->open();
    return panel;
}

}  // namespace cofferix
