/*
 * Sends drag events straight to the view and checks what it accepts, which callbacks it runs and
 * which files it delivers. The parameterised test plays a list of steps on a new view, checks
 * acceptance at each enter and move, and compares the counts and the delivered lists at the end.
 * Two plain tests cover a drop without URLs and the border, which is read pixel by pixel from an
 * image of the view.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <ostream>

#include "browser/screens/DragAndDropView.h"

namespace cofferix {
namespace {

enum class Drag { enter, move, leave, drop };

struct DropCase {
    // Also becomes the last part of the test's name, so it must be unique and made of letters,
    // digits and underscores.
    const char* title;
    bool enabled;
    std::vector<Drag> steps;
    int entered;
    int exited;
    // The lists delivered, in order.
    std::vector<QList<QUrl>> delivered;
    // Expected of the enter and of every move in the steps.
    bool enterAccepted;
};

// Names the case in test listings.
void PrintTo(const DropCase& c, std::ostream* out) {
    *out << c.title;
}

// The view drawn alone into a transparent image of its size.
QImage drawn(QWidget& view) {
    QImage image(view.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the alpha checks need them to start at 0.
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground leaves the widget's background out, so whatever
    // the view does not paint stays transparent.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QUrl localFile(const char* path) {
    return QUrl::fromLocalFile(QString::fromUtf8(path));
}

// Two files, an http URL between them, and text.
std::unique_ptr<QMimeData> draggedData() {
    auto data = std::make_unique<QMimeData>();
    data->setUrls({localFile("/home/u/b.txt"), QUrl(QStringLiteral("https://example.com/x")),
                   localFile("/home/u/a folder")});
    // A path no case expects to be delivered: files are taken from the URLs and not from the text.
    data->setText(QStringLiteral("/home/u/c.txt"));
    return data;
}

// The view's own event handling, as its window hands it the drag's events (QApplication's
// notify does not pass a leave sent from outside a drag).
class ProbedView : public DragAndDropView {
public:
    using DragAndDropView::event;
};

class DragAndDropViewTest : public ::testing::TestWithParam<DropCase> {};

TEST_P(DragAndDropViewTest, OnlyADropDeliversItsFiles) {
    const DropCase& c = GetParam();
    ProbedView view;
    view.resize(120, 80);
    view.setDragAndDropEnabled(c.enabled);
    int entered = 0;
    int exited = 0;
    std::vector<QList<QUrl>> delivered;
    // The border is switched on here, outside the view. That it is off at the end therefore shows
    // that the view takes it down itself, after a leave as well as after a drop.
    view.onDraggingEntered = [&] {
        ++entered;
        view.setEnableBorder(true);  // as the owners do
    };
    view.onDraggingDidExit = [&] { ++exited; };
    view.onFilesDragAndDrop = [&](const QList<QUrl>& urls) { delivered.push_back(urls); };
    // The events only point at the data and do not own it, so it has to live until the loop is
    // done.
    const std::unique_ptr<QMimeData> data = draggedData();
    const QPoint at(40, 30);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    for (Drag step : c.steps) {
        switch (step) {
            case Drag::enter: {
                QDragEnterEvent event(at, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
                view.event(&event);
                EXPECT_EQ(event.isAccepted(), c.enterAccepted);
                // Copy and move are both offered. An accepted enter settles on copy, a refused one
                // on ignore.
                EXPECT_EQ(event.dropAction(), c.enterAccepted ? Qt::CopyAction : Qt::IgnoreAction);
                EXPECT_EQ(view.isReceivingDrag(), c.enterAccepted);
                break;
            }
            case Drag::move: {
                QDragMoveEvent event(at, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
                view.event(&event);
                EXPECT_EQ(event.isAccepted(), c.enterAccepted);
                break;
            }
            case Drag::leave: {
                QDragLeaveEvent event;
                view.event(&event);
                break;
            }
            case Drag::drop: {
                QDropEvent event(at, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
                view.event(&event);
                break;
            }
        }
    }
    EXPECT_EQ(entered, c.entered);
    // A drop does not count as an exit: enter, move, drop expects 1 entered and 0 exited.
    EXPECT_EQ(exited, c.exited);
    EXPECT_EQ(delivered, c.delivered);
    // Holds after each sequence, whether it ended with a leave or a drop and whether or not the
    // view was enabled.
    EXPECT_FALSE(view.isReceivingDrag());
    EXPECT_FALSE(view.enableBorder());
}

// While disabled, the view still runs the enter and exit callbacks once each, but its drop
// delivers nothing. The enabled drop delivers one list with the two local files in their order,
// without the http URL between them. The last argument turns the titles into test names.
INSTANTIATE_TEST_SUITE_P(
    Drags, DragAndDropViewTest,
    ::testing::Values(
        DropCase{"DisabledRunsTheCallbacksOnly",
                 false,
                 {Drag::enter, Drag::move, Drag::drop, Drag::leave},
                 1,
                 1,
                 {},
                 false},
        DropCase{"EnterThenLeave", true, {Drag::enter, Drag::move, Drag::leave}, 1, 1, {}, true},
        DropCase{"DropOfFilesAnHttpUrlAndText",
                 true,
                 {Drag::enter, Drag::move, Drag::drop},
                 1,
                 0,
                 {{localFile("/home/u/b.txt"), localFile("/home/u/a folder")}},
                 true},
        // Qt ends a drag cancelled with Escape with a leave.
        DropCase{"EscapeWhileOverTheView",
                 true,
                 {Drag::enter, Drag::move, Drag::move, Drag::leave},
                 1,
                 1,
                 {},
                 true}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(DragAndDropView, ADropWithoutUrlsDeliversAnEmptyList) {
    ProbedView view;
    std::vector<QList<QUrl>> delivered;
    view.onFilesDragAndDrop = [&](const QList<QUrl>& urls) { delivered.push_back(urls); };
    QMimeData text;
    text.setText(QStringLiteral("just text"));
    // setDragAndDropEnabled is not called here, so this also shows that a new view takes drags
    // from the start.
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    view.event(&enter);
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    view.event(&drop);
    // The inner braces stand for one empty list: the callback has to run once with no files, which
    // differs from not running at all.
    EXPECT_EQ(delivered, (std::vector<QList<QUrl>>{{}}));
    EXPECT_TRUE(view.acceptDrops());
}

TEST(DragAndDropView, TheBorderIsDrawnAtTheEdgeOnlyWhileEnabled) {
    DragAndDropView view;
    view.resize(100, 60);
    const QColor highlight = view.palette().color(QPalette::Highlight);
    // The view covers columns 0 to 99 and rows 0 to 59. Columns 4 and 95 must be painted while 6
    // and 93 must not, so the border is at least 5 pixels wide; columns 5 and 94 are left open.
    const std::vector<QPoint> edge = {{0, 30}, {4, 30}, {99, 30}, {95, 30}, {50, 0}, {50, 59}};
    const std::vector<QPoint> inside = {{6, 30}, {50, 30}, {93, 30}, {50, 6}};

    const QImage off = drawn(view);
    for (const QPoint& point : edge) {
        EXPECT_EQ(off.pixelColor(point).alpha(), 0) << point.x() << "," << point.y();
    }
    view.setEnableBorder(true);
    const QImage on = drawn(view);
    for (const QPoint& point : edge) {
        // An exact match, so the border has to be opaque and not blended at these points.
        EXPECT_EQ(on.pixelColor(point), highlight) << point.x() << "," << point.y();
    }
    for (const QPoint& point : inside) {
        EXPECT_EQ(on.pixelColor(point).alpha(), 0) << point.x() << "," << point.y();
    }
    view.setEnableBorder(false);
    // Compares the whole image with the first one, so nothing of the border may remain anywhere.
    EXPECT_EQ(drawn(view), off);
}

}  // namespace
}  // namespace cofferix
