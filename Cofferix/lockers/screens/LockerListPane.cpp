/*
 * Builds the sidebar around a LockerListModel and passes what the user does to the model or to the
 * callbacks in Actions. Clicks go straight to the model's activate(), while the row menu goes
 * through rowEntries(), which pairs each title with the pane method it runs. Those methods look
 * the row up in the model again when they run and then call the matching callback. Callbacks are
 * fixed at construction, and an empty one is never called.
 */
#include "lockers/screens/LockerListPane.h"

#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <vector>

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
        // The base call comes first because it fills the text, font and palette from the model;
        // the lines after it override them.
        QStyledItemDelegate::initStyleOption(option, index);
        // Qt's text layout breaks the line at U+2028, which puts the name above the details within
        // a single item.
        option->text = index.data(LockerListModel::NameRole).toString() +
                       QChar(QChar::LineSeparator) +
                       index.data(LockerListModel::DetailsRole).toString();
        if (index.data(LockerListModel::IsPresentedRole).toBool()) {
            option->font.setBold(true);
        }
        if (index.data(LockerListModel::IsAccessRemovedRole).toBool()) {
            // Borrows the theme's own disabled text colour, so the grey follows the palette. Bold
            // and grey are independent and can both apply to one row.
            option->palette.setColor(QPalette::Text,
                                     option->palette.color(QPalette::Disabled, QPalette::Text));
        }
    }
};

// The row menu: what the row and the pane can do, in the order the menu shows it.
struct RowEntry {
    QString title;
    // A pointer to a const method taking the row, so a new menu entry needs a pane method of this
    // same shape.
    void (LockerListPane::*run)(int) const;
};

// Sole source of the row menu: showRowMenu() and rowMenuEntries() both call it, so the shown menu
// and the listed titles agree. With both rename and remove set, a mounted row gives three entries
// and an unmounted one two; a row without a locker gives none.
std::vector<RowEntry> rowEntries(const LockerListModel& model, int row,
                                 const LockerListPane::Actions& actions) {
    std::vector<RowEntry> entries;
    if (!model.lockerAt(row)) {
        return entries;
    }
    if (model.index(row).data(LockerListModel::IsMountedRole).toBool()) {
        entries.push_back(
            {uikit::localizedString(QStringLiteral("lockers_pane_open_in_file_manager")),
             &LockerListPane::openInFileManager});
    }
    if (actions.rename) {
        entries.push_back({uikit::localizedString(QStringLiteral("lockers_pane_rename")),
                           &LockerListPane::rename});
    }
    if (actions.remove) {
        entries.push_back({uikit::localizedString(QStringLiteral("lockers_pane_delete")),
                           &LockerListPane::remove});
    }
    return entries;
}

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
    // A view does not take ownership of its delegate, so the list is made its parent to have it
    // deleted.
    m_list->setItemDelegate(new LockerRowDelegate(m_list));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSpacing(2);
    // Two lines a row, never wider than the pane.
    m_list->setWordWrap(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without this policy the list would not emit customContextMenuRequested, and showRowMenu()
    // would never run.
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
    // Activation brings in the keyboard, such as Enter on the current row, beside the mouse click
    // above.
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

// The model, list and buttons are children of the pane, so Qt deletes them with it.
LockerListPane::~LockerListPane() = default;

void LockerListPane::openInFileManager(int row) const {
    const QModelIndex index = m_model->index(row);
    const QString point = index.data(LockerListModel::MountPointRole).toString();
    // MountPointRole is empty unless the locker is mounted now, so one unmounted while the menu
    // was open is not opened.
    if (!point.isEmpty() && m_actions.openInFileManager) {
        m_actions.openInFileManager(point, index.data(LockerListModel::NameRole).toString());
    }
}

void LockerListPane::rename(int row) const {
    // `locker` holds a strong reference for the whole callback, even if the list changes
    // meanwhile.
    if (const auto locker = m_model->lockerAt(row); locker && m_actions.rename) {
        m_actions.rename(locker);
    }
}

void LockerListPane::remove(int row) const {
    if (const auto locker = m_model->lockerAt(row); locker && m_actions.remove) {
        m_actions.remove(locker);
    }
}

QStringList LockerListPane::rowMenuEntries(int row) const {
    QStringList titles;
    for (const RowEntry& entry : rowEntries(*m_model, row, m_actions)) {
        titles << entry.title;
    }
    return titles;
}

void LockerListPane::showRowMenu(const QPoint& at) {
    // A scroll area reports this position in viewport coordinates, which indexAt() expects and
    // which the viewport must map to the screen below. A click below the last row gives an invalid
    // index and no menu.
    const QModelIndex index = m_list->indexAt(at);
    if (!index.isValid()) {
        return;
    }
    const int row = index.row();
    const std::vector<RowEntry> entries = rowEntries(*m_model, row, m_actions);
    if (entries.empty()) {
        return;
    }
    QMenu menu(this);
    for (const RowEntry& entry : entries) {
        // The method pointer is copied into the lambda, so it does not depend on the loop's
        // `entry`.
        menu.addAction(entry.title, this, [this, row, run = entry.run] { (this->*run)(row); });
    }
    // exec() blocks until the menu closes, which is why a menu on the stack suffices.
    menu.exec(m_list->viewport()->mapToGlobal(at));
}

}  // namespace cofferix
