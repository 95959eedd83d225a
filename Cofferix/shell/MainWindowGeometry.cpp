#include "shell/MainWindowGeometry.h"

#include <QStyle>

namespace cofferix {

QRect MainWindowGeometry::initialFrame(const std::optional<QRect>& keyWindowFrame,
                                       const QRect& availableScreen) {
    if (keyWindowFrame) {
        const int inset = windowCascadingConstant;
        QRect frame = keyWindowFrame->adjusted(inset, inset, -inset, -inset);
        frame.setSize(frame.size().expandedTo(minimumSize));
        return frame;
    }
    return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, defaultSize, availableScreen);
}

}  // namespace cofferix
