#include "lockers/screens/LockerListPane.h"

#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "lockers/screens/LockerListModel.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

namespace {

// Name and details on one row; the presented locker in bold, a removed-access one greyed.
class LockerRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = index.data(LockerListModel::NameRole).toString() +
                       QChar(QChar::LineSeparator) +
                       index.data(LockerListModel::DetailsRole).toString();
        if (index.data(LockerListModel::IsPresentedRole).toBool()) {
            option->font.setBold(true);
        }
        if (index.data(LockerListModel::IsAccessRemovedRole).toBool()) {
            option->palette.setColor(QPalette::Text,
                                     option->palette.color(QPalette::Disabled, QPalette::Text));
        }
    }
};

}  // namespace

LockerListPane::LockerListPane(std::shared_ptr<UserLockersHandler> handler, Actions actions,
                               QWidget* parent)
    : QWidget(parent),
      m_actions(std::move(actions)),
      m_model(new LockerListModel(std::move(handler), this)),
      m_list(new QListView(this)),
      m_newLocker(
          new QPushButton(uikit::localizedString(QStringLiteral("lockers_pane_new_locker")), this)),
      m_lock(new QPushButton(uikit::localizedString(QStringLiteral("lockers_pane_lock")), this)) {
    setObjectName(QStringLiteral("leftSidebar"));
    setFixedWidth(240);
    m_list->setObjectName(QStringLiteral("lockerList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new LockerRowDelegate(m_list));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSpacing(2);
    // Two lines a row, never wider than the pane.
    m_list->setWordWrap(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_newLocker->setObjectName(QStringLiteral("newLockerButton"));
    m_newLocker->setVisible(static_cast<bool>(m_actions.newLocker));
    m_lock->setObjectName(QStringLiteral("lockButton"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_newLocker);
    layout->addWidget(m_lock);
    connect(m_list, &QListView::clicked, this,
            [this](const QModelIndex& index) { m_model->activate(index.row()); });
    connect(m_list, &QListView::activated, this,
            [this](const QModelIndex& index) { m_model->activate(index.row()); });
    connect(m_list, &QWidget::customContextMenuRequested, this, &LockerListPane::showRowMenu);
    connect(m_newLocker, &QPushButton::clicked, this, [this] {
        if (m_actions.newLocker) {
            m_actions.newLocker();
        }
    });
    connect(m_lock, &QPushButton::clicked, this, [this] {
        if (m_actions.lock) {
            m_actions.lock();
        }
    });
}

LockerListPane::~LockerListPane() = default;

void LockerListPane::openInFileManager(int row) const {
    const QString point = m_model->index(row).data(LockerListModel::MountPointRole).toString();
    if (!point.isEmpty() && m_actions.openInFileManager) {
        m_actions.openInFileManager(point);
    }
}

void LockerListPane::showRowMenu(const QPoint& at) {
    const QModelIndex index = m_list->indexAt(at);
    if (!index.isValid() || !index.data(LockerListModel::IsMountedRole).toBool()) {
        return;
    }
    QMenu menu(this);
    const int row = index.row();
    menu.addAction(uikit::localizedString(QStringLiteral("lockers_pane_open_in_file_manager")),
                   this, [this, row] { openInFileManager(row); });
    menu.exec(m_list->viewport()->mapToGlobal(at));
}

}  // namespace cofferix
