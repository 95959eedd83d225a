/*
 * Turns whichever task a variant holds into its text through one visitor shared by both overloads.
 */
#include "sync/tasks/TaskVariants.h"

namespace cxsync {

namespace {
template <typename Variant>
std::string textOf(const Variant& task) {
    // Dereferences the held pointer, so it must not be null.
    return std::visit([](const auto& held) { return held->toString(); }, task);
}
}  // namespace

std::string toString(const LocalTaskVariant& task) {
    return textOf(task);
}

std::string toString(const RemoteTaskVariant& task) {
    return textOf(task);
}

}  // namespace cxsync
