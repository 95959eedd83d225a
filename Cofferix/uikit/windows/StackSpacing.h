#pragma once

class QBoxLayout;
class QWidget;

namespace uikit {

// Custom gaps in a box layout used as a stack of views: the gap after `view` becomes `spacing`
// (at least the layout's own spacing) in place of the layout's spacing. Nothing changes when the
// view is not in the layout.
void setCustomSpacingAfter(QBoxLayout& layout, QWidget* view, int spacing);
// The gap in front of `view`; nothing changes for the first view.
void setCustomSpacingBefore(QBoxLayout& layout, QWidget* view, int spacing);
// Both.
void setCustomSpacingBeforeAndAfter(QBoxLayout& layout, QWidget* view, int spacing);
// The gap after `view` as set, or the layout's spacing.
int customSpacingAfter(const QBoxLayout& layout, QWidget* view);

}  // namespace uikit
