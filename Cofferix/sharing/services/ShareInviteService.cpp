/*
 * Answers an invitation to a shared item by signing the accept or reject action and handing the
 * request to the share API. Both methods go through one helper, which makes the payload first and
 * calls the API only if that worked. The signature is made once per call, so subscribing again to
 * the returned stream doesn't sign again.
 */
#include "sharing/services/ShareInviteService.h"

#include "api/components/ShareApiComponent.h"
#include "api/records/JsonWriter.h"
#include "common/CommonError.h"
#include "sharing/records/ShareRejectItemRequest.h"
#include "sharing/services/ShareCommonPayload.h"

namespace cofferix {

namespace {

// The request `send` makes of the action's payload, or a stream failing with the payload's error
// when it cannot be made.
template <class Send>
rx::Observable<rx::Unit> sendSigned(const ShareCommonPayloadProtocol& commonPayload,
                                    const std::string& itemId, api::ShareAction action, Send send) {
    // Declared outside the try block so that only errors from making the payload are caught there,
    // and none thrown by send.
    ShareActionPayload payload;
    try {
        payload = commonPayload.payload(itemId, action);
    } catch (const CommonError& error) {
        return rx::Observable<rx::Unit>::error(std::make_exception_ptr(error));
    }
    // Passes on the time stamp that was signed; a new one would not match the signature.
    return send(payload, QString::fromStdString(payload.authTimestamp));
}

}  // namespace

ShareInviteService::ShareInviteService(
    std::shared_ptr<ShareApiComponentProtocol> shareAPI,
    std::shared_ptr<const ShareCommonPayloadProtocol> commonPayload)
    : m_shareAPI(std::move(shareAPI)), m_commonPayload(std::move(commonPayload)) {}

rx::Observable<rx::Unit> ShareInviteService::accept(const std::string& itemId) {
    // The lambda may capture by reference because sendSigned runs it before returning and doesn't
    // keep it.
    return sendSigned(*m_commonPayload, itemId, api::ShareAction::accept,
                      [&](const ShareActionPayload& payload, const QString& timestamp) {
                          const api::ShareAcceptItemRequest body{
                              payload.identityKeyID, {{itemId, false, payload.actionSignature}}};
                          return m_shareAPI->acceptShares(body, timestamp);
                      });
}

rx::Observable<rx::Unit> ShareInviteService::decline(const std::string& itemId) {
    return sendSigned(*m_commonPayload, itemId, api::ShareAction::reject,
                      [&](const ShareActionPayload& payload, const QString& timestamp) {
                          const api::ShareRejectItemRequest body{
                              payload.identityKeyID, {{itemId, payload.actionSignature}}};
                          // The reject body is turned into JSON here, whereas acceptShares takes
                          // the record itself.
                          return m_shareAPI->rejectShares(api::writeValue(body), timestamp);
                      });
}

}  // namespace cofferix
