/*
 * Assembles the read-only error panel and links its parts to the view model. The constructor fills
 * the header and file list from the model, then makes the panel the delegate of both the list and
 * the buttons. Each click comes back through a delegate method, which calls the model first and
 * then decides whether to dismiss the panel.
 */
#include "lockers/screens/ReadOnlyErrorViewController.h"

#include <QPointer>
#include <QVBoxLayout>

#include "lockers/readonly/ReadOnlyErrorViewModel.h"
#include "lockers/readonly/SyncErrorFileListModel.h"
#include "lockers/screens/ReadOnlyErrorHeaderView.h"
#include "lockers/screens/SyncErrorWarningView.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/strings/Localization.h"
#include "uikit/style/Palette.h"

namespace cofferix {

// The view model must not be null: its subtitle, files and locker are read here, once.
ReadOnlyErrorViewController::ReadOnlyErrorViewController(
    std::shared_ptr<ReadOnlyErrorViewModelProtocol> viewModel, QWidget* parent)
    : ViewControllerClosableWithESC(parent), m_viewModel(std::move(viewModel)) {
    setObjectName(QStringLiteral("readOnlyErrorView"));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, uikit::Palette::panelBackground());
    setPalette(colours);
    resize(520, 420);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    m_headerView = new ReadOnlyErrorHeaderView(this);
    m_headerView->topTitle()->configure(
        uikit::localizedString(QStringLiteral("read_only_error_view_title")),
        uikit::LockerLabelDTO::regular14White85());
    m_headerView->descriptionLabel()->configure(m_viewModel->subtitle(),
                                                uikit::LockerLabelDTO::regular11White60());
    m_warningView = new SyncErrorWarningView(this);
    m_filesView = new SyncErrorFilesOutlineView(this);
    m_buttonsView = new ReadOnlyErrorButtonsView(this);
    column->addWidget(m_headerView);
    column->addWidget(m_warningView);
    // The list alone has a stretch factor, so it takes the extra height when the panel grows.
    column->addWidget(m_filesView, 1);
    column->addWidget(m_buttonsView);

    // The files and locker are set before reloadData(), so that the reload works from them.
    SyncErrorFileListViewModelProtocol& list = m_filesView->model().viewModel();
    list.setFiles(m_viewModel->files());
    list.setLocker(m_viewModel->locker());
    m_filesView->reloadData();
    m_filesView->setDelegate(this);
    m_buttonsView->setDelegate(this);
}

// The child views are destroyed later, by the QWidget base destructor, when this class's part is
// already gone. Clearing their delegates keeps them from calling into it.
ReadOnlyErrorViewController::~ReadOnlyErrorViewController() {
    m_filesView->setDelegate(nullptr);
    m_buttonsView->setDelegate(nullptr);
}

void ReadOnlyErrorViewController::cancelAction() {
    m_viewModel->cancel();
    dismiss();
}

void ReadOnlyErrorViewController::syncWithoutSavingAction() {
    m_viewModel->syncWithoutSaving();
    dismiss();
}

// The panel stays open until the model reports the outcome, and remains open if `synced` is false.
// The result may arrive after the panel has been closed and deleted, so the callback checks a
// QPointer instead of relying on `this`.
void ReadOnlyErrorViewController::exportAndSyncAction() {
    QPointer<ReadOnlyErrorViewController> self(this);
    m_viewModel->exportAndSync([self](bool synced) {
        if (synced && self) {
            self->dismiss();
        }
    });
}

// A file that couldn't be revealed leaves the panel open, so the user can still choose.
void ReadOnlyErrorViewController::didClickFile(const CXCoreSyncFileResult& file) {
    if (m_viewModel->revealFile(file)) {
        dismiss();
    }
}

}  // namespace cofferix
