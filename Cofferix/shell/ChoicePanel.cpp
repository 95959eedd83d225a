/*
 * A file dialog that picks files, folders or both under one of three rules for locker folders:
 * selectable, disabled or the only valid choice. A filter model greys out lockers in the views,
 * while accept() checks the final paths again, since a typed name does not pass through the
 * filter. Both recognise a locker by its name through isLockerName(). The panel closes as accepted
 * only when every path exists and meets the rule, and the paths are then kept in m_chosen.
 */
#include "shell/ChoicePanel.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <algorithm>

namespace cofferix {

namespace {

using LockerFolders = DialogPresenter::ChoiceRequest::LockerFolders;

// Files stay choosable beside folders, and locker folders are disabled when the rule says so.
class ChoiceFilter final : public QSortFilterProxyModel {
public:
    ChoiceFilter(LockerFolders rule, bool files, QObject* parent)
        : QSortFilterProxyModel(parent), m_rule(rule), m_files(files) {}

    // With the disabled rule "Work.locker" loses both flags. The early return matters: the files
    // branch below would otherwise switch them on again.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
        if (isDisabledLocker(index)) {
            return flags & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
        if (m_files) {
            flags |= Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        }
        return flags;
    }

    // Dimmed, as a dark palette may draw disabled text as bright as the rest.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::ForegroundRole && isDisabledLocker(index)) {
            QColor dimmed = QGuiApplication::palette().color(QPalette::Text);
            dimmed.setAlphaF(0.35);
            return dimmed;
        }
        return QSortFilterProxyModel::data(index, role);
    }

private:
    // Looks at the row's own name only; entries inside a locker are caught by isAcceptable().
    bool isDisabledLocker(const QModelIndex& index) const {
        return m_rule == LockerFolders::disabled &&
               ChoicePanel::isLockerName(index.data(QFileSystemModel::FileNameRole).toString());
    }

    const LockerFolders m_rule;
    const bool m_files;
};

}  // namespace

// Goes by the text after the last dot and never looks at the disk: "a.b.locker" is a locker name,
// "a.locker.zip" and "a.LOCKER" are not.
bool ChoicePanel::isLockerName(const QString& name) {
    return QFileInfo(name).suffix() == QLatin1String("locker");
}

ChoicePanel::ChoicePanel(const DialogPresenter::ChoiceRequest& request, QWidget* parent)
    : QFileDialog(parent, request.prompt, request.directory), m_rule(request.lockerFolders) {
    using Items = DialogPresenter::ChoiceRequest::Items;
    setObjectName(QStringLiteral("choicePanel"));
    // Has to come first: the proxy model and the child views used below work only with Qt's own
    // dialog, not with the platform's.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(request.items == Items::files ? QFileDialog::ExistingFiles
                                              : QFileDialog::Directory);
    // Without this option files stay listed in Directory mode too, and the filter makes them
    // choosable.
    if (request.items == Items::folders) {
        setOption(QFileDialog::ShowDirsOnly);
    }
    if (!request.prompt.isEmpty()) {
        setLabelText(QFileDialog::Accept, request.prompt);
    }
    setProxyModel(new ChoiceFilter(m_rule, request.items != Items::folders, this));
    // setFileMode() sets the selection mode of the views, and Directory mode allows a single
    // entry, so this must follow it to let several folders be chosen.
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
        if (qobject_cast<QListView*>(view) || qobject_cast<QTreeView*>(view)) {
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        }
    }
    // A locker folder that only is to be chosen is never entered: its parent is shown again.
    connect(this, &QFileDialog::directoryEntered, this, [this](const QString& folder) {
        // Entering "/h/A.locker" leads back to "/h" with "A.locker" selected. selectFile() comes
        // second because setDirectory() clears the selection.
        if (m_rule == LockerFolders::only && isLockerName(QFileInfo(folder).fileName())) {
            setDirectory(QFileInfo(folder).absolutePath());
            selectFile(folder);
        }
    });
}

// Reads the selection from whichever view is showing, found by the object names Qt gives them. The
// result is empty when no view is found or nothing is selected.
QStringList ChoicePanel::selectedEntries() const {
    const auto* list = findChild<QListView*>(QStringLiteral("listView"));
    const auto* tree = findChild<QTreeView*>(QStringLiteral("treeView"));
    const QAbstractItemView* view =
        tree && tree->isVisible() ? static_cast<const QAbstractItemView*>(tree) : list;
    if (!view || !view->selectionModel()) {
        return {};
    }
    QModelIndexList rows = view->selectionModel()->selectedRows();
    // The selection model does not promise row order, so the paths are sorted into the order shown
    // on screen.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList paths;
    for (const QModelIndex& row : rows) {
        paths << QDir::cleanPath(row.data(QFileSystemModel::FilePathRole).toString());
    }
    return paths;
}

bool ChoicePanel::isAcceptable(const QString& path) const {
    // Cleaning first removes "..", "." and a trailing slash, so "/h/A.locker/" still ends in the
    // part "A.locker".
    const QStringList parts = QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    switch (m_rule) {
        case LockerFolders::selectable:
            return true;
        case LockerFolders::disabled:
            // Neither a locker nor anything reached through one.
            return std::ranges::none_of(parts, &ChoicePanel::isLockerName);
        case LockerFolders::only:
            // "/h/A.locker" passes if it is a folder, "/h/A.locker/docs" does not. The root "/"
            // has no parts, so the empty check must precede last().
            return !parts.isEmpty() && isLockerName(parts.last()) && QFileInfo(path).isDir();
    }
    return false;
}

void ChoicePanel::accept() {
    QStringList paths = selectedEntries();
    // The name field follows the selection ("a", or "a" "b" for several); other text was typed.
    QStringList names;
    for (const QString& path : paths) {
        names << QFileInfo(path).fileName();
    }
    const QString shown =
        names.size() == 1
            ? names.first()
            : (names.isEmpty() ? QString()
                               : QLatin1Char('"') + names.join("\" \"") + QLatin1Char('"'));
    const auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString typed = field ? field->text().trimmed() : QString();
    // With "a.txt" selected in "/h", the field text "a.txt" keeps the selection, while "b.txt"
    // replaces it with "/h/b.txt". An absolute path is taken as typed.
    if (!typed.isEmpty() && typed != shown) {
        paths = QStringList{QDir::cleanPath(
            QDir::isAbsolutePath(typed) ? typed : directory().absoluteFilePath(typed))};
    }
    // One missing or unfitting path refuses the whole choice and leaves the panel open. The empty
    // check is separate because all_of is true for an empty list.
    if (paths.isEmpty() || !std::ranges::all_of(paths, [this](const QString& path) {
            return QFileInfo::exists(path) && isAcceptable(path);
        })) {
        return;
    }
    // Stored before the dialog finishes, so whoever is told of the acceptance finds the paths.
    // QDialog::accept() is called directly to pass over QFileDialog's own handling of the name
    // field.
    m_chosen = paths;
    QDialog::accept();
}

}  // namespace cofferix
