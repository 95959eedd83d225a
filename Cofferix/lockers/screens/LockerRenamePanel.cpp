/*
 * Checks a typed locker name and runs the dialog that asks for it. checkLockerRename() yields
 * either an alert or the new folder's URL and changes nothing on disk. renameButtonAction() sends
 * an empty or unchanged name no further; otherwise it runs the check, and only a name that passes
 * goes to the rename collaborator. The dialog then closes without waiting for the result, and a
 * later failure is reported through showAlert.
 */
#include "lockers/screens/LockerRenamePanel.h"

#include <sys/stat.h>

#include <QFile>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "lockers/changes/RenameLockerHandlerParams.h"
#include "lockers/runtime/Locker.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/strings/Localization.h"
#include "uikit/style/Palette.h"
#include "uikit/text/ItemNames.h"
#include "uikit/textfields/LockerTextField.h"

namespace cofferix {

namespace {

// Counted in UTF-8 bytes and with the extension: ".locker" takes 7, which leaves 248 for the name.
// 124 two-byte letters make 248 + 7 = 255 and pass; 125 make 257 and are refused.
constexpr int kMaxNameBytes = 255;
const QString kExtension = QStringLiteral(".locker");

// A message with only a close button; both optional parts stay unset.
uikit::AlertInformationDataProviding plainAlert(const char* key) {
    return {uikit::localizedString(QLatin1String(key)), std::nullopt,
            uikit::localizedString(QStringLiteral("close")), std::nullopt};
}

// "Work.locker" gives "Work"; a folder without the extension keeps its full name. The dialog uses
// it both to fill the field and to tell whether the name changed.
QString nameOf(const QUrl& folder) {
    const QString name = folder.fileName();
    return name.endsWith(kExtension) ? name.chopped(kExtension.size()) : name;
}

}  // namespace

// The first failing test decides the alert, and the disk is asked last, once the name itself is
// acceptable. newURL is filled only when alert is empty, so callers must look at alert first.
// Emptiness is not tested here; renameButtonAction() stops an empty name beforehand.
LockerRenameCheck checkLockerRename(const QUrl& oldURL, const QString& name) {
    const QString& forbidden = uikit::InvalidCharactersDTO::invalidFileNameCharacters();
    for (const QChar character : name) {
        if (forbidden.contains(character)) {
            return {uikit::InvalidCharactersDTO(), {}};
        }
    }
    if (uikit::startsOrEndsWithSpaceOrDot(name)) {
        return {uikit::InvalidLeadingOrTrailingDTO(), {}};
    }
    const QString folderName = name + kExtension;
    if (folderName.toUtf8().size() > kMaxNameBytes) {
        return {plainAlert("rename_locker_name_too_long"), {}};
    }
    const QUrl newURL = uikit::siblingUrl(oldURL, folderName);
    struct stat info {};
    // lstat does not follow links, so even a link whose target is missing counts as occupying the
    // place. Success means something is there.
    if (::lstat(QFile::encodeName(newURL.toLocalFile()).constData(), &info) == 0) {
        return {plainAlert("rename_locker_name_exists"), {}};
    }
    return {std::nullopt, newURL};
}

LockerRenamePanel::LockerRenamePanel(std::shared_ptr<Locker> locker, Collaborators collaborators,
                                     QWidget* parent)
    : ViewControllerClosableWithESC(parent),
      m_locker(std::move(locker)),
      m_collaborators(std::move(collaborators)) {
    setObjectName(QStringLiteral("LockerRenamePanel"));
    // Without automatic filling, the Window colour set below would not be painted for a child
    // widget.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, uikit::Palette::panelBackground());
    setPalette(colours);
    setFixedWidth(300);

    titleLabel = new uikit::LockerLabel(this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->configure(uikit::localizedString(QStringLiteral("rename_locker_title")),
                          uikit::LockerLabelDTO::bold20White());
    nameTextField = new uikit::LockerTextField(this);
    nameTextField->setObjectName(QStringLiteral("nameTextField"));
    nameTextField->configure(QString(), uikit::LockerLabelDTO::regular13White85(),
                             uikit::Palette::inactiveFieldBackground());
    nameTextField->setText(nameOf(m_locker->containerURL()));
    // With the old name selected, the first key typed replaces it.
    nameTextField->selectAll();
    cancelButton = new uikit::LockerButton(this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->configure(
        uikit::localizedString(QStringLiteral("rename_locker_cancel_button_title")),
        uikit::LockerButtonDTO::secondary());
    renameButton = new uikit::LockerButton(this);
    renameButton->setObjectName(QStringLiteral("renameButton"));
    renameButton->configure(
        uikit::localizedString(QStringLiteral("rename_locker_rename_button_title")),
        uikit::LockerButtonDTO::primary());
    connect(cancelButton, &QPushButton::clicked, this, &LockerRenamePanel::dismiss);
    connect(renameButton, &QPushButton::clicked, this, &LockerRenamePanel::renameButtonAction);
    // Connected after setText(), so the initial fill does not trigger it; from then on an emptied
    // field disables Rename.
    connect(nameTextField, &QLineEdit::textChanged, this,
            [this](const QString& text) { renameButton->setEnabled(!text.isEmpty()); });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(renameButton);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(titleLabel);
    column->addWidget(nameTextField);
    column->addLayout(buttons);
}

void LockerRenamePanel::renameButtonAction() {
    const QString name = nameTextField->text();
    if (name.isEmpty()) {
        return;
    }
    // Must come before the check: the locker's own folder lies at the unchanged path, so lstat
    // would find it and the name would be refused as taken.
    if (name == nameOf(m_locker->containerURL())) {
        dismiss();
        return;
    }
    const LockerRenameCheck check = checkLockerRename(m_locker->containerURL(), name);
    if (check.alert) {
        if (m_collaborators.showAlert) {
            m_collaborators.showAlert(*check.alert);
        }
        // Returns without dismissing, so the typed text stays for correction.
        return;
    }
    RenameLockerHandlerParams params{{m_locker->containerURL(), check.newURL, {}}, m_locker, name};
    if (m_collaborators.rename) {
        m_collaborators.rename(
            params, [showAlert = m_collaborators.showAlert](const std::optional<QString>& failure) {
                if (failure && showAlert) {
                    showAlert({*failure, std::nullopt,
                               uikit::localizedString(QStringLiteral("close")), std::nullopt});
                }
            });
    }
    dismiss();
}

LockerRenamePanel* LockerRenamePanel::presentRenamePanel(QWidget* window,
                                                         std::shared_ptr<Locker> locker,
                                                         Collaborators collaborators) {
    // The panel deletes itself on closing, so the returned pointer dangles from then on; a caller
    // that keeps it should hold a QPointer.
    auto* panel = new LockerRenamePanel(std::move(locker), std::move(collaborators), window);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    panel->open();
    return panel;
}

}  // namespace cofferix
