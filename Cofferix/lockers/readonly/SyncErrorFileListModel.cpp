#include "lockers/readonly/SyncErrorFileListModel.h"

#include <algorithm>

#include "uikit/strings/Localization.h"

namespace cofferix {

namespace {

// Header rows carry 0; a file row carries its group's position plus one.
constexpr quintptr kHeaderId = 0;

QString groupTitle(const CXCoreSyncFileResult& file) {
    if (file.error) {
        QString description = file.error->errorDescription();
        if (!description.isEmpty()) {
            return description;
        }
    }
    return uikit::localizedString(QStringLiteral("read_only_error_view_unable_to_sync"));
}

}  // namespace

std::vector<SyncErrorFileGroup> groupSyncErrorFiles(
    const std::optional<std::vector<CXCoreSyncFileResult>>& files) {
    std::vector<SyncErrorFileGroup> groups;
    if (!files) {
        return groups;
    }
    for (const CXCoreSyncFileResult& file : *files) {
        const QString title = groupTitle(file);
        auto group =
            std::find_if(groups.begin(), groups.end(),
                         [&title](const SyncErrorFileGroup& g) { return g.title == title; });
        if (group == groups.end()) {
            groups.push_back({title, {file}});
        } else {
            group->files.push_back(file);
        }
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const SyncErrorFileGroup& a, const SyncErrorFileGroup& b) {
                         return QString::compare(a.title, b.title, Qt::CaseSensitive) < 0;
                     });
    return groups;
}

QString syncErrorFileName(const QString& path) {
    return path.section(QLatin1Char('/'), -1);
}

SyncErrorFileListModel::SyncErrorFileListModel(QObject* parent)
    : QAbstractItemModel(parent), m_viewModel(std::make_unique<SyncErrorFileListViewModel>()) {}

void SyncErrorFileListModel::setViewModel(
    std::unique_ptr<SyncErrorFileListViewModelProtocol> viewModel) {
    beginResetModel();
    m_viewModel = std::move(viewModel);
    endResetModel();
}

void SyncErrorFileListModel::reload() {
    beginResetModel();
    endResetModel();
}

std::vector<SyncErrorFileGroup> SyncErrorFileListModel::groups() const {
    return groupSyncErrorFiles(m_viewModel->files());
}

std::optional<CXCoreSyncFileResult> SyncErrorFileListModel::file(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() == kHeaderId) {
        return std::nullopt;
    }
    const auto all = groups();
    const std::size_t group = index.internalId() - 1;
    if (group >= all.size() || std::size_t(index.row()) >= all[group].files.size()) {
        return std::nullopt;
    }
    return all[group].files[std::size_t(index.row())];
}

QModelIndex SyncErrorFileListModel::index(int row, int column, const QModelIndex& parent) const {
    if (!hasIndex(row, column, parent)) {
        return {};
    }
    if (!parent.isValid()) {
        return createIndex(row, column, kHeaderId);
    }
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex SyncErrorFileListModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == kHeaderId) {
        return {};
    }
    return createIndex(int(child.internalId() - 1), 0, kHeaderId);
}

int SyncErrorFileListModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) {
        return 0;
    }
    const auto all = groups();
    if (!parent.isValid()) {
        return int(all.size());
    }
    if (parent.internalId() != kHeaderId || std::size_t(parent.row()) >= all.size()) {
        return 0;
    }
    return int(all[std::size_t(parent.row())].files.size());
}

int SyncErrorFileListModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool SyncErrorFileListModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

QVariant SyncErrorFileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const bool header = index.internalId() == kHeaderId;
    if (role == IsHeaderRole) {
        return header;
    }
    if (header) {
        if (role != Qt::DisplayRole) {
            return {};
        }
        const auto all = groups();
        if (std::size_t(index.row()) >= all.size()) {
            return {};
        }
        const SyncErrorFileGroup& group = all[std::size_t(index.row())];
        return QStringLiteral("%1 (%2)").arg(group.title).arg(group.files.size());
    }
    const auto shown = file(index);
    if (!shown) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return syncErrorFileName(shown->path);
    }
    if (role == PathRole) {
        return shown->path;
    }
    return {};
}

Qt::ItemFlags SyncErrorFileListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled;
}

}  // namespace cofferix
