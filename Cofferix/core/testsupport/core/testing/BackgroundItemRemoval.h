#pragma once

#include "core/ports/ItemRemovalPort.h"

namespace cofferix {

// A plain removal on the global user-initiated queue, for tests of the port's users below the
// file browser, whose removal the program registers.
class BackgroundItemRemoval final : public ItemRemovalPort {
public:
    void removeItemsInBackground(QStringList paths,
                                 std::function<void(std::optional<QString>)> completion) override;
};

}  // namespace cofferix
