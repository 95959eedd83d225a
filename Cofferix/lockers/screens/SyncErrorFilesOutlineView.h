#pragma once

#include <QTreeView>
#include <QWidget>

#include "core/CXCoreSyncResult.h"

namespace cofferix {

class FileStatusCell;
class SyncErrorFileListModel;

class SyncErroFilesOutlineViewDelegate {
public:
    virtual ~SyncErroFilesOutlineViewDelegate() = default;
    // The arrow of `file`'s row was clicked.
    virtual void didClickFile(const CXCoreSyncFileResult& file) = 0;
};

// The outline under the failed-files list: every row 24 px; the odd visible rows (1, 3, 5, ...)
// lighter by white at 7 %.
class SyncErrorFilesOutline : public QTreeView {
    Q_OBJECT
public:
    explicit SyncErrorFilesOutline(QWidget* parent = nullptr);

    static bool isLightRow(int visibleRow) { return visibleRow % 2 == 1; }
    // The background of an odd row: white at 7 % over the list's own.
    static QColor lightRowColor();
    // The list's own background: black at 10 % over the panel's.
    static QColor backgroundColor();

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
};

// The failed-files list: a locker's file results grouped by reason, one header per reason, the
// files below with an arrow that shows the file in the browser. The groups start collapsed.
// Main thread.
class SyncErrorFilesOutlineView : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 24;

    explicit SyncErrorFilesOutlineView(QWidget* parent = nullptr);

    SyncErrorFileListModel& model() { return *m_model; }
    SyncErrorFilesOutline* outlineView() const { return m_outlineView; }
    FileStatusCell* cell() const { return m_cell; }
    // Not owned; the hosting panel, which outlives the list.
    void setDelegate(SyncErroFilesOutlineViewDelegate* delegate) { m_delegate = delegate; }
    // Shows the model's files afresh.
    void reloadData();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_contentView = nullptr;
    SyncErrorFilesOutline* m_outlineView = nullptr;
    SyncErrorFileListModel* m_model = nullptr;
    FileStatusCell* m_cell = nullptr;
    SyncErroFilesOutlineViewDelegate* m_delegate = nullptr;
};

}  // namespace cofferix
