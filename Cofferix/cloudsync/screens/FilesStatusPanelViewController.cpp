/*
 * Builds the panel of files that failed to sync and turns its clicks into requests to others. The
 * constructor lays out the labels, the list and the buttons once; setLocker() and configure() then
 * fill them for each showing. The locker is shared with the list's view model, and both the
 * primary button and a click on a file need it. A retry goes to the sync starter and a clicked
 * file to the weakly held delegate, after which the panel closes.
 */
#include "cloudsync/screens/FilesStatusPanelViewController.h"

#include <QHBoxLayout>
#include <utility>

#include "cloudsync/screens/CloudSyncImages.h"
#include "lockers/ports/LockerSyncRunning.h"
#include "lockers/ports/SyncErrorViewFileDelegate.h"
#include "lockers/readonly/ReadOnlyErrorViewModel.h"
#include "lockers/readonly/SyncErrorFileListModel.h"
#include "lockers/screens/PanelContentView.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/style/LockerButtonDTO.h"
#include "uikit/style/LockerLabelDTO.h"

namespace cofferix {

FilesStatusPanelViewController::FilesStatusPanelViewController(
    std::shared_ptr<CloudLockerSyncRequesting> syncStarter, QWidget* parent)
    : ViewControllerClosableWithESC(parent), m_syncStarter(std::move(syncStarter)) {
    setObjectName(QStringLiteral("filesStatusPanel"));
    setWindowModality(Qt::WindowModal);
    resize(520, 420);
    loadCloudSyncScreenResources();

    const PanelContentView content = addPanelContentView(this, QBoxLayout::TopToBottom, true);
    content.layout->setContentsMargins(24, 20, 24, 20);
    content.layout->setSpacing(12);
    m_titleLabel = new uikit::LockerLabel(content.view);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_subtitleLabel = uikit::LockerLabel::makeWrapping(content.view);
    m_subtitleLabel->setObjectName(QStringLiteral("subtitleLabel"));
    m_filesListView = new SyncErrorFilesOutlineView(content.view);
    m_filesListView->setObjectName(QStringLiteral("filesListView"));
    m_primaryButton = new uikit::LockerButton(content.view);
    m_primaryButton->setObjectName(QStringLiteral("primaryButton"));
    m_secondaryButton = new uikit::LockerButton(content.view);
    m_secondaryButton->setObjectName(QStringLiteral("secondaryButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_secondaryButton);
    buttons->addWidget(m_primaryButton);
    content.layout->addWidget(m_titleLabel);
    content.layout->addWidget(m_subtitleLabel);
    content.layout->addWidget(m_filesListView, 1);
    content.layout->addLayout(buttons);

    // The list is given a plain pointer to this panel, which the destructor has to take back.
    m_filesListView->setDelegate(this);
    connect(m_primaryButton, &QAbstractButton::clicked, this,
            &FilesStatusPanelViewController::primaryButtonAction);
    connect(m_secondaryButton, &QAbstractButton::clicked, this,
            &FilesStatusPanelViewController::secondaryButtonAction);
}

FilesStatusPanelViewController::~FilesStatusPanelViewController() {
    // The list is a child widget and is deleted only in the QWidget base destructor, when this
    // class's part is already gone. Clearing the delegate here keeps the list from calling into it
    // during that time.
    m_filesListView->setDelegate(nullptr);
}

void FilesStatusPanelViewController::setLocker(std::shared_ptr<Locker> locker) {
    m_locker = std::move(locker);
    // Passes the member, because the parameter is empty after the move. Panel and list must hold
    // the same locker.
    m_filesListView->model().viewModel().setLocker(m_locker);
}

void FilesStatusPanelViewController::configure(const QString& title, const QString& subtitle,
                                               const QString& primaryTitle,
                                               const QString& secondaryTitle,
                                               std::vector<CXCoreSyncFileResult> files) {
    m_titleLabel->configure(title, uikit::LockerLabelDTO::regular14White85());
    m_subtitleLabel->configure(subtitle, uikit::LockerLabelDTO::regular12White60());
    m_primaryButton->configure(primaryTitle, uikit::LockerButtonDTO::primary());
    m_secondaryButton->configure(secondaryTitle, uikit::LockerButtonDTO::secondary());
    // The files go into the view model first and the reload follows, so that the list is rebuilt
    // from the new ones.
    m_filesListView->model().viewModel().setFiles(std::move(files));
    m_filesListView->reloadData();
}

void FilesStatusPanelViewController::primaryButtonAction() {
    // Without a locker the click does nothing and the panel stays open. Without a sync starter
    // nothing is requested, but the panel still closes.
    if (!m_locker) {
        return;
    }
    if (m_syncStarter) {
        m_syncStarter->requestLockerSync(m_locker, true, {}, true);
    }
    close();
}

void FilesStatusPanelViewController::secondaryButtonAction() {
    close();
}

void FilesStatusPanelViewController::didClickFile(const CXCoreSyncFileResult& file) {
    if (!m_locker) {
        return;
    }
    // The read-only panel's rule on the path alone: the browser presents and mounts the locker
    // itself, so its mount point is not asked for here.
    if (!ReadOnlyErrorViewModel::fileURL(QUrl::fromLocalFile(QStringLiteral("/")), file.path)) {
        return;
    }
    // If the delegate is gone, nothing is revealed and the panel closes all the same.
    if (const auto delegate = m_fileDelegate.lock()) {
        delegate->revealFileInLockerBrowser(file, m_locker);
    }
    close();
}

}  // namespace cofferix
