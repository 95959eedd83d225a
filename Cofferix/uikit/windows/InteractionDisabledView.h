#pragma once

#include <QWidget>

#include "uikit/support/WeakRef.h"
#include "uikit/windows/InteractionDisabledViewDelegate.h"

namespace uikit {

// Blocks the mouse for what lies below it: a left click is reported to the delegate and goes no
// further; right clicks do nothing and open no menu.
class InteractionDisabledView : public QWidget {
    Q_OBJECT
public:
    explicit InteractionDisabledView(QWidget* parent = nullptr);

    void setViewDelegate(InteractionDisabledViewDelegate* delegate) { m_viewDelegate = delegate; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    WeakRef<InteractionDisabledViewDelegate> m_viewDelegate;
};

}  // namespace uikit
