#pragma once

class QPainter;
class QRect;

namespace uikit {

// Paints the dark gradient of full-window screens (window gradient top to bottom).
void paintScreenBackground(QPainter& painter, const QRect& rect);

}  // namespace uikit
