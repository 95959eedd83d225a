#pragma once

#include <QSplitter>

namespace uikit {

// The main window's side-by-side split view: a one-pixel black divider, always horizontal, and
// deaf to the mouse as a whole (itself and everything in it) while SplitViewSettings says so.
class SplitViewNoDivider : public QSplitter {
    Q_OBJECT
public:
    explicit SplitViewNoDivider(QWidget* parent = nullptr);

    int thickness() const { return m_thickness; }
    static QColor dividerColor();

protected:
    QSplitterHandle* createHandle() override;

private:
    using QSplitter::setOrientation;  // always side by side
    void applyMouseSetting(bool enabled);

    int m_thickness = 1;
};

}  // namespace uikit
