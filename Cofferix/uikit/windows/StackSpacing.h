#pragma once

#include <optional>

class QBoxLayout;
class QWidget;

namespace uikit {

// Custom gaps in a box layout used as a stack of views: the gap after `view` becomes exactly
// `spacing`, smaller or larger than the layout's own spacing (or the style's, when the layout
// leaves it to the style). Nothing changes when the view is not in the layout.
void setCustomSpacingAfter(QBoxLayout& layout, QWidget* view, int spacing);
// The gap in front of `view`; nothing changes for the first view.
void setCustomSpacingBefore(QBoxLayout& layout, QWidget* view, int spacing);
// Both.
void setCustomSpacingBeforeAndAfter(QBoxLayout& layout, QWidget* view, int spacing);
// The gap after `view` as set, or none.
std::optional<int> customSpacingAfter(const QBoxLayout& layout, QWidget* view);

}  // namespace uikit
