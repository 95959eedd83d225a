#pragma once

#include <memory>

#include "lockers/screens/ReadOnlyErrorButtonsView.h"
#include "lockers/screens/SyncErrorFilesOutlineView.h"
#include "uikit/windows/ViewControllerClosableWithESC.h"

namespace cofferix {

class ReadOnlyErrorHeaderView;
class ReadOnlyErrorViewModelProtocol;
class SyncErrorWarningView;

// The read-only error panel: the files of a view-only locker whose changes could not sync, and
// the choice of what becomes of them. Shown as a sheet; Escape closes it without a choice.
class ReadOnlyErrorViewController : public uikit::ViewControllerClosableWithESC,
                                    public SyncErroFilesOutlineViewDelegate,
                                    public ReadOnlyErrorButtonsViewDelegate {
    Q_OBJECT
public:
    explicit ReadOnlyErrorViewController(std::shared_ptr<ReadOnlyErrorViewModelProtocol> viewModel,
                                         QWidget* parent = nullptr);
    ~ReadOnlyErrorViewController() override;

    ReadOnlyErrorHeaderView* headerView() const { return m_headerView; }
    ReadOnlyErrorButtonsView* buttonsView() const { return m_buttonsView; }
    SyncErrorFilesOutlineView* filesView() const { return m_filesView; }
    SyncErrorWarningView* warningView() const { return m_warningView; }

    void cancelAction() override;
    void syncWithoutSavingAction() override;
    void exportAndSyncAction() override;
    void didClickFile(const CXCoreSyncFileResult& file) override;

private:
    ReadOnlyErrorHeaderView* m_headerView = nullptr;
    SyncErrorWarningView* m_warningView = nullptr;
    SyncErrorFilesOutlineView* m_filesView = nullptr;
    ReadOnlyErrorButtonsView* m_buttonsView = nullptr;
    std::shared_ptr<ReadOnlyErrorViewModelProtocol> m_viewModel;
};

}  // namespace cofferix
