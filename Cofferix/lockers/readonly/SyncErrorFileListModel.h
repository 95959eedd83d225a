#pragma once

#include <QAbstractItemModel>
#include <memory>
#include <optional>
#include <vector>

#include "core/CXCoreSyncResult.h"
#include "lockers/readonly/SyncErrorFileListViewModel.h"

namespace cofferix {

// One reason and its files, in the results' order.
struct SyncErrorFileGroup {
    QString title;
    std::vector<CXCoreSyncFileResult> files;
};

// The file results grouped by reason: the error's description, or "unable to sync" when there is
// none; the groups sorted by title (plain comparison).
std::vector<SyncErrorFileGroup> groupSyncErrorFiles(
    const std::optional<std::vector<CXCoreSyncFileResult>>& files);
// The last component of a locker-relative path; the whole path when it has no "/".
QString syncErrorFileName(const QString& path);

// The failed-files list as a two-level item model: group headers "<title> (<n>)" at the top,
// their files below. It keeps no derived state: every question regroups the view model's files,
// so call reload() after changing them. Main thread.
class SyncErrorFileListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        IsHeaderRole = Qt::UserRole + 1,  // bool
        PathRole,                         // a file row's locker-relative path
    };

    explicit SyncErrorFileListModel(QObject* parent = nullptr);

    SyncErrorFileListViewModelProtocol& viewModel() { return *m_viewModel; }
    void setViewModel(std::unique_ptr<SyncErrorFileListViewModelProtocol> viewModel);
    // Tells the views that the view model's files changed.
    void reload();

    // The file result of a file row; none for a header or an invalid index.
    std::optional<CXCoreSyncFileResult> file(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<SyncErrorFileGroup> groups() const;

    std::unique_ptr<SyncErrorFileListViewModelProtocol> m_viewModel;
};

}  // namespace cofferix
