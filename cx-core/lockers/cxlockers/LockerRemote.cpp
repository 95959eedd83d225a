/*
 * Sends one listing request for a locker and turns the outcome into a record: true on success,
 * false without an error when access is forbidden, and false with the record of
 * utils::handleException for other standard exceptions.
 */
#include "cxlockers/LockerRemote.h"

#include <set>

#include "cxnet/CxNetException.h"
#include "cxutils/HandleException.h"

namespace cxcore {

LockersRemoteRes isLockerRemote(const cxuuid::LockerID& lockerId,
                                const std::shared_ptr<cxcs::CloudStorageApi>& cloudStorage) {
    // Built before the try because the handlers need it as well; only one return runs, so moving
    // it is enough.
    auto id = lockerId.toString();
    try {
        std::set<cxcs::CloudStorageApi::Object> objects;
        cloudStorage->getObjectsFirstPage(lockerId, objects, 1);
        return {std::move(id), true, std::nullopt};
    } catch (const cxnet::CxNetException& e) {
        if (e.errorType() == cxnet::CxNetException::Forbidden) {
            return {std::move(id), false, std::nullopt};
        }
        return {std::move(id), false, utils::handleException(e)};
    } catch (const cxexception::CxException& e) {
        return {std::move(id), false, utils::handleException(e)};
    } catch (const std::exception& e) {
        return {std::move(id), false, utils::handleException(e)};
    }
}

}  // namespace cxcore
