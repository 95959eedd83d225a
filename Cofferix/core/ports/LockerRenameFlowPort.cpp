/*
 * Answers each rename with a stream that fails, ignoring the request and not calling `coreRename`,
 * so the core is left untouched.
 */
#include "core/ports/LockerRenameFlowPort.h"

#include "common/CommonError.h"

namespace cofferix {

rx::Observable<rx::Unit> UnregisteredLockerRenameFlow::renameLocker(
    const LockerRenameRequest&, std::function<rx::Observable<rx::Unit>()>) {
    return rx::Observable<rx::Unit>::error(std::make_exception_ptr(
        CommonError::custom(QStringLiteral("Renaming a locker is not available yet."))));
}

}  // namespace cofferix
