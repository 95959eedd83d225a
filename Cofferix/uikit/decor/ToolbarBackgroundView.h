#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QMainWindow;
class QToolBar;

namespace uikit {

// The main window's dark backdrop: the background of its toolbar, behind every item, the
// backdrop image at 0.7 with a grey line along the bottom and a faint white line one point above
// it, both as wide as the toolbar at every size.
class ToolbarBackgroundView : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kSeparatorHeight = 0.5;
    static constexpr qreal kBackgroundOpacity = 0.7;

    // Puts the backdrop into the window's top toolbar; none for a window without a toolbar. The
    // toolbar owns it.
    static ToolbarBackgroundView* attach(
        QMainWindow* window, const QString& imageName = QStringLiteral("darkToolbarBackgorund"));

    // Null when the kit has no image of that name.
    const QPixmap& backgroundImage() const { return m_backgroundImage; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ToolbarBackgroundView(QToolBar* toolbar, const QString& imageName);

    QPointer<QToolBar> m_toolbar;
    QPixmap m_backgroundImage;
};

}  // namespace uikit
