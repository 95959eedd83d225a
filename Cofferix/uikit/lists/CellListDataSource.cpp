/*
 * Keeps a map from cell identifier to factory and builds row widgets through it. The constructor
 * fills the map with the kit's cells, registerCell adds to it, and viewForRow looks up the
 * record's identifier to create, size and configure a new widget.
 */
#include "uikit/lists/CellListDataSource.h"

#include <QWidget>

#include "uikit/lists/CheckboxCell.h"
#include "uikit/lists/PushButtonCell.h"
#include "uikit/lists/RadioCell.h"
#include "uikit/lists/SeparatorCell.h"
#include "uikit/lists/TextCell.h"

namespace uikit {
namespace {
template <class Cell>
QWidget* make(QWidget* parent) {
    return new Cell(parent);
}
}  // namespace

CellListDataSource::CellListDataSource() {
    registerCell(QStringLiteral("TextCell"), make<TextCell>);
    registerCell(QStringLiteral("CheckboxCell"), make<CheckboxCell>);
    registerCell(QStringLiteral("RadioCell"), make<RadioCell>);
    registerCell(QStringLiteral("PushButtonCell"), make<PushButtonCell>);
    registerCell(QStringLiteral("SeparatorCell"), make<SeparatorCell>);
}

void CellListDataSource::registerCell(const QString& cellIdentifier, CellFactory factory) {
    // Registering an identifier again replaces its earlier factory.
    m_factories.insert(cellIdentifier, std::move(factory));
}

qreal CellListDataSource::heightOfRow(int row) const {
    return row >= 0 && row < numberOfRows() ? m_records[row].height() : 0;
}

QWidget* CellListDataSource::viewForRow(int row, QWidget* parent) const {
    if (row < 0 || row >= numberOfRows()) {
        return nullptr;
    }
    const CellPresentable& record = m_records[row];
    const auto factory = m_factories.constFind(record.cellIdentifier());
    if (factory == m_factories.constEnd()) {
        return nullptr;
    }
    QWidget* view = (*factory)(parent);
    // The widget gets whole pixels, 20.5 becoming 21, while heightOfRow returns the height
    // unrounded.
    view->setFixedHeight(qRound(record.height()));
    // A factory may return a widget that is no CellPresenting; it is then shown without being
    // configured.
    if (auto* cell = dynamic_cast<CellPresenting*>(view)) {
        cell->configure(record);
    }
    return view;
}

}  // namespace uikit
