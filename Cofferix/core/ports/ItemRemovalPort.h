#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace cofferix {

// Removing files and folders away from the caller's thread, owned by the file browser actions.
class ItemRemovalPort {
public:
    virtual ~ItemRemovalPort() = default;
    // Removes each path with everything below it (links themselves, never their targets);
    // `completion` gets the first failure's description, or none, on the main queue.
    virtual void removeItemsInBackground(
        QStringList paths, std::function<void(std::optional<QString>)> completion) = 0;
};

}  // namespace cofferix
