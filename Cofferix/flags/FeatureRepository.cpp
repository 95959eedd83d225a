/*
 * Keeps the evaluated feature list and answers the flag questions from it. A fetch decodes the
 * document on the features queue, builds a feature for each entry, evaluates them with the current
 * plan and publishes the new list; a plan change evaluates the present list again and publishes
 * the result in the same way. Writers take m_publishing first and m_listMutex inside it, and that
 * order must be kept to avoid a deadlock. Readers take just m_listMutex, for as long as it takes
 * to copy the pointer.
 */
#include "flags/FeatureRepository.h"

#include <QByteArray>
#include <set>

#include "VexoLogger/Logger.h"
#include "api/components/ComponentStreams.h"
#include "api/components/VexoCDNEndpoint.h"
#include "common/ErrorText.h"
#include "dispatch/SerialQueue.h"
#include "storage/user/CurrentUser.h"

namespace cofferix {

namespace {

const vexo::LogCall& fetchCall() {
    static const vexo::LogCall call{.function = "fetchFeatures()"};
    return call;
}

std::string joined(const std::vector<std::string>& texts) {
    std::string line;
    for (const std::string& text : texts) {
        if (!line.empty()) {
            line += ", ";
        }
        line += text;
    }
    return line;
}

}  // namespace

dispatch::Queue& featuresQueue() {
    // Never destroyed: a static destructor would join the worker.
    static auto* queue = new dispatch::SerialQueue("com.cofferix.features");
    return *queue;
}

std::function<std::optional<std::int64_t>()> storedTestGroup(
    std::shared_ptr<const PersistentStorage> storage) {
    // The returned function shares ownership of the storage, so the storage lives at least as long
    // as the function does.
    return [storage = std::move(storage)]() -> std::optional<std::int64_t> {
        const std::optional<User> user = currentUser(*storage);
        return user ? user->testGroup : std::nullopt;
    };
}

std::shared_ptr<FeatureRepository> FeatureRepository::create(Collaborators collaborators) {
    return std::shared_ptr<FeatureRepository>(new FeatureRepository(std::move(collaborators)));
}

FeatureRepository::FeatureRepository(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)), m_features(std::make_shared<const FeatureList>()) {
    if (!m_collaborators.documentRequest) {
        m_collaborators.documentRequest = [] { return std::make_shared<VexoCDNEndpoint>(); };
    }
}

FeatureRepository::~FeatureRepository() = default;

rx::Observable<VexoCDNResponse> FeatureRepository::fetchFeatures() {
    // The weak pointer keeps a pending request from prolonging the repository's life. If the
    // repository is gone when the body arrives, the document is still decoded and emitted, but no
    // list is replaced.
    std::weak_ptr<FeatureRepository> weak = weak_from_this();
    vexo::Logger& logger = m_collaborators.logger;
    return requestBody(m_collaborators.apiService, m_collaborators.documentRequest,
                       &featuresQueue())
        .map([weak](const QByteArray& body) {
            // Decoding comes before the replacement, so a document that fails to decode leaves the
            // list in force untouched.
            VexoCDNResponse document = VexoCDNResponse::decodeDocument(
                std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
            if (const auto self = weak.lock()) {
                self->replaceFeatures(document);
            }
            return document;
        })
        .catchError([&logger](rx::Error error) {
            logger.error("Features fetch failed with error: " + errorText(error), fetchCall());
            // The error is passed on after logging, so the subscriber sees the failure as well.
            return rx::Observable<VexoCDNResponse>::error(error);
        });
}

std::shared_ptr<const FeatureRepository::FeatureList> FeatureRepository::evaluatedList(
    const FeatureList& list, bool logIssues) const {
    // The stored user is read once per pass, and only when a setting asks for the test group.
    std::optional<std::optional<std::int64_t>> group;
    // Each feature's evaluate() remembers the group just for its own settings. This wrapper
    // remembers it for the whole list, so ten features with an availability still cause one read
    // of the stored user.
    const FeatureEvaluationContext context{m_userPlan.load(), [this, &group] {
                                               if (!group) {
                                                   group.emplace(m_collaborators.testGroup
                                                                     ? m_collaborators.testGroup()
                                                                     : std::nullopt);
                                               }
                                               return *group;
                                           }};
    FeatureEvaluationIssues issues;
    auto evaluated = std::make_shared<FeatureList>();
    evaluated->reserve(list.size());
    for (const CofferixFeature& feature : list) {
        evaluated->push_back(feature.evaluated(context, issues));
    }
    if (logIssues && !issues.unparsableConditions.empty()) {
        // Once per document: a plan change evaluates the same conditions again.
        const std::set<std::string> distinct(issues.unparsableConditions.begin(),
                                             issues.unparsableConditions.end());
        m_collaborators.logger.error(
            "Feature version conditions that are no versions, taken as not met: " +
                joined({distinct.begin(), distinct.end()}),
            fetchCall());
    }
    return evaluated;
}

void FeatureRepository::replaceFeatures(const VexoCDNResponse& document) {
    FeatureList fresh;
    std::vector<std::string> names;
    fresh.reserve(document.configs.size());
    for (const FeatureConfig& config : document.configs) {
        // An entry with an unknown name is kept with type `none`, so the list has as many features
        // as the document has entries.
        fresh.emplace_back(featureTypeFromRaw(config.feature), config.settings,
                           VersionComparator(m_collaborators.applicationVersion));
        names.push_back(config.feature);
    }
    {
        // The lock spans evaluation and publishing together. If it covered publish() alone, a plan
        // change to premium could slip in between, and its list would then be overwritten by one
        // evaluated as freemium.
        std::lock_guard lock(m_publishing);
        publish(evaluatedList(fresh, true));
    }
    m_collaborators.logger.info("Successfully fetched features: " + joined(names), fetchCall());
}

void FeatureRepository::setUserPlan(UserPlan plan) {
    std::lock_guard lock(m_publishing);
    // The plan is stored under the lock and before evaluatedList(), which reads m_userPlan; stored
    // later, the new list would still reflect the old plan.
    m_userPlan.store(plan);
    publish(evaluatedList(*features(), false));
}

std::shared_ptr<const FeatureRepository::FeatureList> FeatureRepository::features() const {
    std::lock_guard lock(m_listMutex);
    return m_features;
}

void FeatureRepository::publish(std::shared_ptr<const FeatureList> list) {
    // The list it replaces goes when `list` does, after the lock.
    std::lock_guard lock(m_listMutex);
    m_features.swap(list);
}

bool FeatureRepository::isEnabled(FeatureType type) const {
    // The copied pointer keeps this list alive through the loop even if another one is published
    // meanwhile.
    const std::shared_ptr<const FeatureList> list = features();
    for (const CofferixFeature& feature : *list) {
        if (feature.featureType() != type) {
            continue;
        }
        // A feature without settings evaluates as enabled, so the empty check is what keeps
        // front() below from being called on an empty vector.
        if (feature.state() != FeatureState::enabled || feature.settings().empty()) {
            return false;
        }
        // std::get_if gives null when the value holds another type, so a number 1 or a text "true"
        // answers false.
        const auto* value = std::get_if<bool>(&feature.settings().front().value.value);
        return value && *value;
    }
    return false;
}

bool FeatureRepository::isForceUpdateEnabled() const {
    return isEnabled(FeatureType::forceUpdate);
}

bool FeatureRepository::isBusinessAccountsEnabled() const {
    return isEnabled(FeatureType::businessAccountsEnabled);
}

bool FeatureRepository::isShareOptionEnabled() const {
    return isEnabled(FeatureType::shareOptionEnabled);
}

bool FeatureRepository::isShareComingSoonEnabled() const {
    return isEnabled(FeatureType::shareComingSoonEnabled);
}

}  // namespace cofferix
