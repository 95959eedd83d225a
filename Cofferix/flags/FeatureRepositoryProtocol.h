#pragma once

#include "account/subscription/UserPlan.h"
#include "api/components/records/FeatureDocument.h"
#include "foundation/ServiceName.h"
#include "rx/Observable.h"

namespace cofferix {

// The remote feature flags and the questions the application asks of them.
class FeatureRepositoryProtocol {
public:
    virtual ~FeatureRepositoryProtocol() = default;

    // Each subscription requests the feature document once, emits it and completes, or fails with
    // the request's CommonError or the decoder's api::DecodingError; the flags answer from the
    // new document before it is emitted. A failure keeps the earlier answers.
    virtual rx::Observable<VexoCDNResponse> fetchFeatures() = 0;

    // True only when the first feature of the flag's type is enabled and its first setting's
    // value is Boolean true. Safe from any thread.
    virtual bool isForceUpdateEnabled() const = 0;
    virtual bool isBusinessAccountsEnabled() const = 0;
    virtual bool isShareOptionEnabled() const = 0;
    virtual bool isShareComingSoonEnabled() const = 0;

    virtual UserPlan userPlan() const = 0;
    // Evaluates every feature again with the plan, without a request. GUI thread.
    virtual void setUserPlan(UserPlan plan) = 0;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, FeatureRepositoryProtocol);
