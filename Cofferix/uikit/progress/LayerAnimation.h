#pragma once

#include <QColor>
#include <QVariant>

class QAbstractAnimation;
class QObject;
class QWidget;

namespace uikit {

enum class AnimationType { Rotation = 0, Movement = 1 };

// Adds a basic animation to a widget, kept under the key "transform" (rotation) or "position"
// (movement); a second animation under the same key replaces the first. A finished animation
// keeps its end value.
//
// Movement animates the widget's position from `from` to `to` (QPoint values), linearly.
// Rotation turns the widget's whole drawing about its centre (radians, a negative angle turns
// clockwise) from `from` (0 when not a number, as for the spinning icons' zero-rectangle start)
// to `to`; the widget carries a RotationEffect for it, in place of any other graphics effect.
// A duration longer than a day is the status icons' endless spin: it turns at
// (to - from) / duration radians per second, forever.
// `duration` is in seconds. Returns the animation, owned by the widget.
QAbstractAnimation* animateLayer(QWidget* widget, const QVariant& from, const QVariant& to,
                                 AnimationType type, double duration);

// The animation a widget holds under a key, or null.
QAbstractAnimation* layerAnimation(QWidget* widget, AnimationType type);

// Draws the widget's content in `color` (an invalid colour takes the tint off again).
void tint(QWidget* widget, const QColor& color);

}  // namespace uikit
