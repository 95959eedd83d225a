#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "api/ApiRequestable.h"
#include "flags/CofferixFeature.h"
#include "flags/FeatureRepositoryProtocol.h"

namespace dispatch {
class Queue;
}

namespace vexo {
class Logger;
}

namespace cofferix {

class APIServiceProtocol;
class PersistentStorage;

// The stored current user's test group: none when nobody is stored, the stored data does not
// decode or the user has none. Reads the settings at every call.
std::function<std::optional<std::int64_t>()> storedTestGroup(
    std::shared_ptr<const PersistentStorage> storage);

// The feature flags of the download host's feature document. The answers come from one
// immutable list: a fetch (on the serial queue "com.cofferix.features") and a plan change each
// build and evaluate a whole new list and publish it at once, so a query never sees a list in
// the middle of being written. Queries are safe from any thread.
class FeatureRepository final : public FeatureRepositoryProtocol,
                                public std::enable_shared_from_this<FeatureRepository> {
public:
    using FeatureList = std::vector<CofferixFeature>;

    struct Collaborators {
        std::shared_ptr<APIServiceProtocol> apiService;
        std::function<std::optional<std::int64_t>()> testGroup;
        VersionComparator::ApplicationVersion applicationVersion =
            VersionComparator::bundleVersion();
        // The document's request; the standard VexoCDNEndpoint when none.
        std::function<ApiRequest()> documentRequest;
        vexo::Logger& logger;
    };

    static std::shared_ptr<FeatureRepository> create(Collaborators collaborators);
    ~FeatureRepository() override;

    rx::Observable<VexoCDNResponse> fetchFeatures() override;
    bool isForceUpdateEnabled() const override;
    bool isBusinessAccountsEnabled() const override;
    bool isShareOptionEnabled() const override;
    bool isShareComingSoonEnabled() const override;
    UserPlan userPlan() const override { return m_userPlan.load(); }
    void setUserPlan(UserPlan plan) override;

    // The list in force, in document order.
    std::shared_ptr<const FeatureList> features() const;

private:
    explicit FeatureRepository(Collaborators collaborators);

    bool isEnabled(FeatureType type) const;
    // Builds and publishes the document's list, evaluated with the current plan; logs it.
    void replaceFeatures(const VexoCDNResponse& document);
    // The list evaluated with the current plan; logs what could not be read when asked to.
    std::shared_ptr<const FeatureList> evaluatedList(const FeatureList& list, bool logIssues) const;
    void publish(std::shared_ptr<const FeatureList> list);

    Collaborators m_collaborators;
    // The list in force, replaced whole and never changed in place. Behind a mutex, not in a
    // std::atomic<std::shared_ptr>: GCC 12's load of one releases its lock without ordering, so
    // its read races with the next store.
    mutable std::mutex m_listMutex;
    std::shared_ptr<const FeatureList> m_features;
    std::atomic<UserPlan> m_userPlan{UserPlan::freemium};
    // Keeps the two writers, the fetch and the plan change, one after the other.
    std::mutex m_publishing;
};

// The serial queue "com.cofferix.features" on which documents are decoded and evaluated; made
// on first use and kept for the whole run.
dispatch::Queue& featuresQueue();

}  // namespace cofferix
