#pragma once

#include <QUndoStack>

namespace cofferix {

// The undo history of one scene of the browser: one per centre scene and one of the left
// sidebar. Main thread only.
class UndoManager : public QUndoStack {
public:
    using QUndoStack::QUndoStack;
};

}  // namespace cofferix
