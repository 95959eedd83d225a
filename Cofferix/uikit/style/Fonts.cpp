#include "uikit/style/Fonts.h"

#include <QFontDatabase>
#include <QtMath>

#include "uikit/support/DrawingRules.h"

namespace uikit {

namespace {

QFont::Weight qtWeight(FontWeight weight) {
    switch (weight) {
        case FontWeight::Thin:
            return QFont::Thin;
        case FontWeight::Regular:
            return QFont::Normal;
        case FontWeight::Medium:
            return QFont::Medium;
        case FontWeight::Semibold:
            return QFont::DemiBold;
        case FontWeight::Bold:
            return QFont::Bold;
    }
    return QFont::Normal;
}

}  // namespace

QFont systemFont(qreal points, FontWeight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(qMax(1, qRound(pointsToPixels(points))));
    font.setWeight(qtWeight(weight));
    return font;
}

}  // namespace uikit
