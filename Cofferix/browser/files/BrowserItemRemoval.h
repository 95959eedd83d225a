#pragma once

#include "core/ports/ItemRemovalPort.h"

namespace cofferix {

// The port over the browser's own removal (removeItemsInBackground), which the program
// registers for every user of the port. The description is the error's text.
class BrowserItemRemoval final : public ItemRemovalPort {
public:
    void removeItemsInBackground(QStringList paths,
                                 std::function<void(std::optional<QString>)> completion) override;
};

}  // namespace cofferix
