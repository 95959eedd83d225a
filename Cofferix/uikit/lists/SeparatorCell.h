#pragma once

#include <QWidget>

#include "uikit/lists/CellPresentable.h"

namespace uikit {

class SeparatorView;

// A row holding a thin 15 % white line of the record's thickness.
class SeparatorCell : public QWidget, public CellPresenting {
    Q_OBJECT
public:
    explicit SeparatorCell(QWidget* parent = nullptr);
    void configure(const CellPresentable& record) override;

    SeparatorView* separatorView() const { return m_separatorView; }

private:
    SeparatorView* m_separatorView;
};

}  // namespace uikit
