/*
 * Deletes the given paths one after another on a background queue, then reports the first failure,
 * or none, on the main queue.
 */
#include "core/testing/BackgroundItemRemoval.h"

#include <filesystem>
#include <system_error>

#include "dispatch/GlobalQueue.h"
#include "dispatch/MainQueue.h"

namespace cofferix {

void BackgroundItemRemoval::removeItemsInBackground(
    QStringList paths, std::function<void(std::optional<QString>)> completion) {
    dispatch::globalQueue(dispatch::QoS::UserInitiated)
        .async([paths = std::move(paths), completion = std::move(completion)] {
            std::optional<QString> failure;
            for (const auto& path : paths) {
                std::error_code error;
                std::filesystem::remove_all(path.toStdString(), error);
                // A failed path does not stop the others; if the second and third of three fail,
                // the second's message is reported.
                if (error && !failure) {
                    failure = QString::fromStdString(error.message());
                }
            }
            if (completion) {
                dispatch::main().async([completion, failure] { completion(failure); });
            }
        });
}

}  // namespace cofferix
