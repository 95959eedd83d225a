/*
 * Runs property animations on widgets and finds them again by object name. Movement animates the
 * widget's own position, while rotation animates a RotationEffect installed on it. The animation
 * is a direct child of the widget, which is how layerAnimation() finds it and why it dies with the
 * widget. Rotation and tint both use the widget's single graphics effect slot, so setting one
 * displaces the other.
 */
#include "uikit/progress/LayerAnimation.h"

#include <QGraphicsColorizeEffect>
#include <QPoint>
#include <QPropertyAnimation>
#include <QWidget>
#include <QtMath>

#include "uikit/progress/RotationEffect.h"

namespace uikit {

namespace {

constexpr double kEndlessAfterSeconds = 24 * 60 * 60;

QString keyOf(AnimationType type) {
    return type == AnimationType::Rotation ? QStringLiteral("transform")
                                           : QStringLiteral("position");
}

}  // namespace

QAbstractAnimation* layerAnimation(QWidget* widget, AnimationType type) {
    return widget->findChild<QAbstractAnimation*>(keyOf(type), Qt::FindDirectChildrenOnly);
}

QAbstractAnimation* animateLayer(QWidget* widget, const QVariant& from, const QVariant& to,
                                 AnimationType type, double duration) {
    // Frees the key first; otherwise two animations of the same name would drive the same
    // property. Deleting null does nothing when there is none.
    delete layerAnimation(widget, type);
    QPropertyAnimation* animation = nullptr;
    if (type == AnimationType::Movement) {
        animation = new QPropertyAnimation(widget, "pos", widget);
        animation->setStartValue(from.toPoint());
        animation->setEndValue(to.toPoint());
        animation->setDuration(qRound(duration * 1000));
        animation->setEasingCurve(QEasingCurve::Linear);
    } else {
        bool numeric = false;
        const double start = from.toDouble(&numeric);
        const double begin = numeric ? start : 0.0;
        const double end = to.toDouble();
        auto* effect = qobject_cast<RotationEffect*>(widget->graphicsEffect());
        // An existing RotationEffect is used again. Any other effect is deleted by
        // setGraphicsEffect(), as a widget holds only one.
        if (!effect) {
            effect = new RotationEffect(widget);
            widget->setGraphicsEffect(effect);
        }
        animation = new QPropertyAnimation(effect, "rotation", widget);
        animation->setStartValue(begin);
        if (duration > kEndlessAfterSeconds) {
            // The endless case keeps only the speed and direction and loops over one full turn,
            // whose end looks the same as its start, so no jump shows. From 0 to -200000π in
            // 100000 seconds is -2π a second: each loop turns by -2π in 1000 ms.
            const double rate = (end - begin) / duration;  // radians per second
            const double turn = rate < 0 ? -2 * M_PI : 2 * M_PI;
            animation->setEndValue(begin + turn);
            // Kept at 1 ms or more, as a loop of zero length could not turn.
            animation->setDuration(qMax(1, qRound(2 * M_PI / qAbs(rate) * 1000)));
            animation->setEasingCurve(QEasingCurve::Linear);
            animation->setLoopCount(-1);
        } else {
            // A finite turn runs once and eases in and out; 0.25 seconds become 250 ms.
            animation->setEndValue(end);
            animation->setDuration(qRound(duration * 1000));
            animation->setEasingCurve(QEasingCurve::InOutQuad);
        }
    }
    // layerAnimation() looks for this name, so an unnamed animation could be neither found nor
    // replaced.
    animation->setObjectName(keyOf(type));
    animation->start();  // kept after it ends, so the end value stays
    return animation;
}

void tint(QWidget* widget, const QColor& color) {
    if (!color.isValid()) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = new QGraphicsColorizeEffect(widget);
    effect->setColor(color.toRgb());
    effect->setStrength(1);
    widget->setGraphicsEffect(effect);
}

}  // namespace uikit
