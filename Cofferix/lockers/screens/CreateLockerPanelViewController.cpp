/*
 * Builds the sheet for a new locker and passes what the user does to the view model, which holds
 * the chosen type, the location menu and the checks. Type buttons and location choices only call
 * the view model; its signals bring the result back, and applyTypeState() and
 * rebuildLocationMenu() then redraw from its current state. Create and the save dialog instead get
 * an outcome back directly, which showAlertFor() turns into an alert or into nothing. The sheet
 * closes through the view model's dismissRequested, or through the cancel button.
 */
#include "lockers/screens/CreateLockerPanelViewController.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>
#include <mutex>

#include "lockers/screens/LockerImages.h"
#include "shell/DialogPresenter.h"
#include "uikit/alerts/AlertContents.h"
#include "uikit/controls/LocationPopUpButtonCell.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/strings/Localization.h"
#include "uikit/style/Palette.h"
#include "uikit/support/DrawingRules.h"
#include "uikit/textfields/LockerTextField.h"

// Outside any namespace, as the resource's registration requires.
static void registerCreationImages() {
    // The macro declares a function named after the resource, which would land in the wrong
    // namespace if it were expanded inside one.
    Q_INIT_RESOURCE(creation);
}

namespace cofferix {

void loadCreationPanelImages() {
    // The flag is shared by all callers, so the resource is registered once however many panels
    // are opened and whichever caller comes first.
    static std::once_flag registered;
    std::call_once(registered, registerCreationImages);
}

namespace {

using uikit::localizedString;

void fill(QWidget* widget, const QColor& color) {
    QPalette colors = widget->palette();
    colors.setColor(QPalette::Window, color);
    widget->setPalette(colors);
    // A plain QWidget doesn't paint its palette's window colour by itself unless this is on or it
    // is a top-level window.
    widget->setAutoFillBackground(true);
}

// One half of the type switch: the outer corners rounded, the inner ones square.
uikit::LockerButtonDTO segmentStyle(bool selected, bool leftHalf) {
    uikit::LockerButtonDTO style = selected ? uikit::LockerButtonDTO::segmentSelected()
                                            : uikit::LockerButtonDTO::segmentUnselected();
    // The left half rounds both corners at its minimum X and the right half both at its maximum X,
    // so that the two buttons placed side by side look like a single control with a 5 px radius.
    style.maskedCorners = leftHalf ? (uikit::MinXMinYCorner | uikit::MinXMaxYCorner)
                                   : (uikit::MaxXMinYCorner | uikit::MaxXMaxYCorner);
    style.cornerRadius = 5;
    return style;
}

// A refusal of the panel's own: its title, subtitle and one button under the keys `prefix`_...
uikit::AlertInformationDataProviding panelAlert(const QString& prefix) {
    // With the prefix "panel_create_new_locker_nested", the title is looked up as
    // "panel_create_new_locker_nested_title". All three keys must exist in the translations for
    // each prefix used below. The last value is left empty, so the alert has just the one button.
    return {localizedString(prefix + QStringLiteral("_title")),
            localizedString(prefix + QStringLiteral("_subtitle")),
            localizedString(prefix + QStringLiteral("_button_title")), std::nullopt};
}

}  // namespace

// The view model is a child of the panel and is deleted with it, which is why a plain pointer is
// enough. The presenter is shared and may be null; the panel then still works but shows neither
// alerts nor the save dialog.
CreateLockerPanelViewController::CreateLockerPanelViewController(
    LockerCreationSource source, LockerType initialType,
    CreateLockerViewModel::Collaborators collaborators, std::shared_ptr<DialogPresenter> dialogs,
    QWidget* parent)
    : uikit::ViewControllerClosableWithESC(parent),
      m_viewModel(new CreateLockerViewModel(source, initialType, std::move(collaborators), this)),
      m_dialogs(std::move(dialogs)) {
    // Has to come before applyTypeState() and rebuildLocationMenu() at the end, which load images
    // from this resource.
    loadCreationPanelImages();
    setObjectName(QStringLiteral("createLockerPanel"));
    fill(this, uikit::Palette::panelBackground());
    setMinimumWidth(420);

    auto* layout = new QVBoxLayout(this);
    m_topcontainerView = new QWidget(this);
    m_topcontainerView->setObjectName(QStringLiteral("topcontainerView"));
    fill(m_topcontainerView, uikit::Palette::modalBackground());
    auto* top = new QVBoxLayout(m_topcontainerView);
    m_lockerImage = new QLabel(m_topcontainerView);
    m_lockerImage->setObjectName(QStringLiteral("lockerImage"));
    m_lockerImage->setAlignment(Qt::AlignCenter);
    m_titleLabel = new uikit::LockerLabel(m_topcontainerView);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->configure(localizedString(QStringLiteral("panel_create_new_locker_title")),
                            uikit::LockerLabelDTO::bold20White());
    m_subtitleLabel = new uikit::LockerLabel(m_topcontainerView);
    m_subtitleLabel->setObjectName(QStringLiteral("subtitleLabel"));
    m_subtitleLabel->setWordWrap(true);

    auto* typeRow = new QHBoxLayout;
    // Without the gap the two halves touch and read as one switch.
    typeRow->setSpacing(0);
    m_cloudButton = new uikit::LockerButton(m_topcontainerView);
    m_cloudButton->setObjectName(QStringLiteral("cloudButton"));
    m_localButton = new uikit::LockerButton(m_topcontainerView);
    m_localButton->setObjectName(QStringLiteral("localButton"));
    typeRow->addWidget(m_cloudButton);
    typeRow->addWidget(m_localButton);
    top->addWidget(m_lockerImage);
    top->addWidget(m_titleLabel);
    top->addWidget(m_subtitleLabel);
    top->addLayout(typeRow);
    layout->addWidget(m_topcontainerView);

    m_separatorView = new QWidget(this);
    m_separatorView->setObjectName(QStringLiteral("separatorView"));
    m_separatorView->setFixedHeight(1);
    fill(m_separatorView, uikit::Palette::white10());
    layout->addWidget(m_separatorView);

    m_nameLabel = new uikit::LockerLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    m_nameLabel->configure(localizedString(QStringLiteral("panel_create_new_locker_name_field")),
                           uikit::LockerLabelDTO::regular13White85());
    m_fileNameTextField = new uikit::LockerTextField(this);
    m_fileNameTextField->setObjectName(QStringLiteral("fileNameTextField"));
    m_fileNameTextField->setAccessibleName(
        localizedString(QStringLiteral("panel_create_new_locker_name_field")));
    m_fileNameTextField->configure(
        localizedString(QStringLiteral("panel_create_new_locker_name_field_placeholder")),
        uikit::LockerLabelDTO::regular14White(), uikit::Palette::inactiveFieldBackground());
    layout->addWidget(m_nameLabel);
    layout->addWidget(m_fileNameTextField);

    m_locationContainerView = new QWidget(this);
    m_locationContainerView->setObjectName(QStringLiteral("locationContainerView"));
    auto* locationRow = new QHBoxLayout(m_locationContainerView);
    // Removes the container's own margins, so its label and picker line up with the name field
    // above. The container exists so that the whole row can be hidden at once for a type without a
    // location.
    locationRow->setContentsMargins(0, 0, 0, 0);
    m_locationLabel = new uikit::LockerLabel(m_locationContainerView);
    m_locationLabel->setObjectName(QStringLiteral("locationLabel"));
    m_locationLabel->configure(
        localizedString(QStringLiteral("panel_create_new_locker_location_field")),
        uikit::LockerLabelDTO::regular13White85());
    m_locationPicker = new QComboBox(m_locationContainerView);
    m_locationPicker->setObjectName(QStringLiteral("locationPicker"));
    uikit::LocationPopUpButtonCell::install(*m_locationPicker);
    locationRow->addWidget(m_locationLabel);
    locationRow->addWidget(m_locationPicker, 1);
    layout->addWidget(m_locationContainerView);

    auto* buttons = new QHBoxLayout;
    m_cancelButton = new uikit::LockerButton(this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->configure(
        localizedString(QStringLiteral("panel_create_new_locker_cancel_button")),
        uikit::LockerButtonDTO::secondary());
    m_confirmationButton = new uikit::LockerButton(this);
    m_confirmationButton->setObjectName(QStringLiteral("confirmationButton"));
    m_confirmationButton->configure(
        localizedString(QStringLiteral("panel_create_new_locker_create_button")),
        uikit::LockerButtonDTO::primary());
    // The stretch takes the spare width and pushes both buttons to the right edge.
    buttons->addStretch(1);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_confirmationButton);
    layout->addLayout(buttons);

    connect(m_cancelButton, &QPushButton::clicked, this,
            &CreateLockerPanelViewController::cancelButtonAction);
    connect(m_confirmationButton, &QPushButton::clicked, this,
            &CreateLockerPanelViewController::createButtonAction);
    connect(m_cloudButton, &QPushButton::clicked, this,
            &CreateLockerPanelViewController::cloudButtonPressed);
    connect(m_localButton, &QPushButton::clicked, this,
            &CreateLockerPanelViewController::localButtonPressed);
    // activated fires only when the user picks an entry, unlike currentIndexChanged. Clearing and
    // refilling the menu in code therefore never reaches locationSelected(), which could otherwise
    // open the save dialog unasked.
    connect(m_locationPicker, qOverload<int>(&QComboBox::activated), this,
            &CreateLockerPanelViewController::locationSelected);
    connect(m_viewModel, &CreateLockerViewModel::typeChanged, this,
            &CreateLockerPanelViewController::applyTypeState);
    connect(m_viewModel, &CreateLockerViewModel::locationMenuChanged, this,
            &CreateLockerPanelViewController::rebuildLocationMenu);
    // Connected straight to the button, so the view model alone decides when creating is possible;
    // no other code here enables or disables it.
    connect(m_viewModel, &CreateLockerViewModel::createEnabledChanged, m_confirmationButton,
            &QWidget::setEnabled);
    connect(m_viewModel, &CreateLockerViewModel::dismissRequested, this, &QDialog::accept);

    // The signals connected above only report later changes, so the first state is drawn by hand.
    // Both calls need all the widgets to exist.
    rebuildLocationMenu();
    applyTypeState();
}

CreateLockerPanelViewController::~CreateLockerPanelViewController() = default;

// Redraws everything that depends on the type from the view model, keeping no copy of its own, so
// it can run at any time and repeatedly. The properties set along the way record the untranslated
// key, the image name and the selected half, which can be read back from the widgets without
// comparing translated text or pixels.
void CreateLockerPanelViewController::applyTypeState() {
    const bool cloud = m_viewModel->selectedLockerType() == LockerType::cloud;
    m_subtitleLabel->configure(localizedString(m_viewModel->subtitleKey()),
                               uikit::LockerLabelDTO::regular13White60());
    m_subtitleLabel->setProperty("localizedString", m_viewModel->subtitleKey());
    m_locationContainerView->setVisible(m_viewModel->showsLocation());
    m_lockerImage->setPixmap(
        QIcon(lockerimages::creationImage(m_viewModel->previewImage())).pixmap(96, 96));
    m_lockerImage->setProperty("imageName", m_viewModel->previewImage());
    shapeTypeSwitch();
    m_cloudButton->setProperty("selectedSegment", cloud);
    m_localButton->setProperty("selectedSegment", !cloud);
    // The location row comes and goes: the sheet follows its content.
    adjustSize();
}

// configure() takes title and style together, so the titles are passed again on each change of
// type. Exactly one half is selected, because the second gets the negated flag.
void CreateLockerPanelViewController::shapeTypeSwitch() {
    const bool cloud = m_viewModel->selectedLockerType() == LockerType::cloud;
    m_cloudButton->configure(
        localizedString(QStringLiteral("segmented_control_cloud_locker_title")),
        segmentStyle(cloud, true));
    m_localButton->configure(
        localizedString(QStringLiteral("segmented_control_local_locker_title")),
        segmentStyle(!cloud, false));
}

void CreateLockerPanelViewController::rebuildLocationMenu() {
    m_locationPicker->clear();
    // Icons take two thirds of the picker's height: a hint of 24 gives 24 * 2 / 3 = 16.
    // Multiplying before dividing keeps the integer result exact here, and the lower bound of 1
    // keeps the size valid for a tiny hint.
    const int side = std::max(1, m_locationPicker->sizeHint().height() * 2 / 3);
    m_locationPicker->setIconSize(QSize(side, side));
    for (const CreateLockerViewModel::LocationEntry& entry : m_viewModel->locationMenu()) {
        switch (entry.kind) {
            case CreateLockerViewModel::LocationEntry::Kind::separator:
                m_locationPicker->insertSeparator(m_locationPicker->count());
                break;
            case CreateLockerViewModel::LocationEntry::Kind::folder:
                // Folder entries carry their URL as item data, which locationSelected() reads
                // back. The URL is dereferenced unchecked, so the view model must set it on every
                // entry of this kind.
                if (entry.withImage) {
                    m_locationPicker->addItem(QIcon(lockerimages::creationImage(
                                                  QLatin1String(lockerimages::creationFolder))),
                                              entry.title, *entry.url);
                } else {
                    m_locationPicker->addItem(entry.title, *entry.url);
                }
                break;
            case CreateLockerViewModel::LocationEntry::Kind::otherLocation:
                // Added without item data on purpose: the missing URL is how locationSelected()
                // recognizes this entry. Its title is a translation key, whereas a folder's title
                // is shown as it is.
                m_locationPicker->addItem(localizedString(entry.title));
                break;
        }
    }
    // Shows the first entry after each rebuild, so the view model's menu has to put the current
    // folder there. Nothing is reported back to the view model.
    m_locationPicker->setCurrentIndex(0);
}

void CreateLockerPanelViewController::cancelButtonAction() {
    // The view model hears of the cancellation while the panel still exists; dismiss() may lead to
    // its deletion, as the panel is opened with WA_DeleteOnClose.
    m_viewModel->cancel();
    dismiss();
}

void CreateLockerPanelViewController::cloudButtonPressed() {
    // No widget is touched here. The switch, texts and location row follow when typeChanged
    // arrives.
    m_viewModel->selectType(LockerType::cloud);
}

void CreateLockerPanelViewController::localButtonPressed() {
    m_viewModel->selectType(LockerType::local);
}

void CreateLockerPanelViewController::locationSelected(int index) {
    const QVariant folder = m_locationPicker->itemData(index);
    // An entry without data gives an invalid QVariant, for which canConvert() is false, so it
    // falls through to the save dialog. Anything with a valid URL is a folder from the menu.
    if (folder.canConvert<QUrl>() && folder.toUrl().isValid()) {
        m_viewModel->locationSelected(folder.toUrl());
        return;
    }
    openSavePanel();
}

void CreateLockerPanelViewController::openSavePanel() {
    if (!m_dialogs) {
        return;
    }
    // The dialog opens in the current local folder with a name derived from the typed text already
    // filled in: folder "/data" and name "A" give "/data/A".
    const QString name = CreateLockerViewModel::saveDialogName(m_fileNameTextField->text());
    DialogPresenter::PanelRequest request;
    request.title = localizedString(QStringLiteral("panel_create_new_locker_create_button"));
    // A path names the file the dialog offers in that folder.
    request.directory =
        m_viewModel->localLockerDirectoryUrl().toLocalFile() + QLatin1Char('/') + name;
    // The answer may come after the panel was closed and deleted. The QPointer is null by then and
    // the path is dropped; capturing `this` would leave a dangling pointer.
    QPointer<CreateLockerPanelViewController> weak(this);
    m_dialogs->saveFile(request, [weak](const QString& path) {
        if (weak) {
            weak->showAlertFor(weak->m_viewModel->otherLocationChosen(path));
        }
    });
}

void CreateLockerPanelViewController::createButtonAction() {
    // The check and the hand-over run first, as the argument is evaluated before the call;
    // showAlertFor() only reports how they went.
    showAlertFor(m_viewModel->createButtonAction(m_fileNameTextField->text()));
}

void CreateLockerPanelViewController::showAlertFor(CreateLockerViewModel::Outcome outcome) {
    using Outcome = CreateLockerViewModel::Outcome;
    // Without a presenter a refusal goes unreported, but the view model has already acted on it.
    if (!m_dialogs) {
        return;
    }
    // There is no default branch, so compilers can warn when a new outcome has no case. Each
    // refusal leaves the panel open with the typed name intact, so the user can correct it.
    switch (outcome) {
        case Outcome::invalidCharacters:
            m_dialogs->showAlert(
                uikit::InvalidCharactersDTO(), [](DialogPresenter::AlertButton) {}, this);
            return;
        case Outcome::tooLong:
            m_dialogs->showAlert(
                panelAlert(QStringLiteral("panel_create_new_locker_too_long")),
                [](DialogPresenter::AlertButton) {}, this);
            return;
        case Outcome::invalidLeadingOrTrailing:
            m_dialogs->showAlert(
                uikit::InvalidLeadingOrTrailingDTO(), [](DialogPresenter::AlertButton) {}, this);
            return;
        case Outcome::nested:
            m_dialogs->showAlert(
                panelAlert(QStringLiteral("panel_create_new_locker_nested")),
                [](DialogPresenter::AlertButton) {}, this);
            return;
        // Nothing to tell the user: closing the panel is left to dismissRequested.
        case Outcome::started:
        case Outcome::ignored:
            return;
    }
}

CreateLockerPanelViewController* presentCreateLockerPanel(
    QWidget* over, LockerCreationSource source, CreateLockerViewModel::Collaborators collaborators,
    std::shared_ptr<DialogPresenter> dialogs) {
    // The sheet starts with the cloud type whatever the source; `over` becomes the parent, which
    // ties the sheet to that window and bounds its lifetime.
    auto* panel = new CreateLockerPanelViewController(
        source, LockerType::cloud, std::move(collaborators), std::move(dialogs), over);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    // open() returns at once rather than waiting for an answer. The returned pointer is valid only
    // until the sheet closes, so a caller that keeps it needs a QPointer.
    panel->open();
    return panel;
}

}  // namespace cofferix
