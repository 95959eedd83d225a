#pragma once

#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "api/ApiRequestable.h"

namespace vexo {
class Bundle;
class Logger;
}  // namespace vexo

namespace cofferix {

class APIServiceProtocol;
class PersistentStorage;

// What a hit reads of the installation and the machine. GUI thread: the sizes come from the
// screen and the windows.
struct HitEnvironment {
    std::shared_ptr<PersistentStorage> settings;
    std::shared_ptr<const vexo::Bundle> bundle;
    // The size of the first main window without the window manager's frame; none without one.
    std::function<std::optional<QSize>()> mainWindowSize;
};

// The installation's identifier under "instalation_id", made once as an upper-case UUID text;
// a stored text of any form is returned unchanged.
QString analyticsClientIdentifier(PersistentStorage& settings);

// t, cid, ua, sr, dh, z and vp; a value the machine lacks leaves its key out (geoid always: a
// desktop program cannot read the country code of a Wi-Fi interface on Linux).
nlohmann::json analyticsCommonParameters(const HitEnvironment& environment);

// Eight characters drawn uniformly from the letters and digits.
QString analyticsCacheBuster();

// The POST of one hit to the analytics service.
class ApiRequestBuilderTrackEvent final : public ApiRequestable {
public:
    // `host` is the service's origin; a trailing slash is dropped.
    ApiRequestBuilderTrackEvent(QString host, nlohmann::json params);

    RequestMethod method() const override { return RequestMethod::post; }
    std::string path() const override { return "/appevent"; }
    QString host() const override { return m_host; }
    bool shouldAddAuthHeader() const override { return false; }
    std::optional<nlohmann::json> params() const override { return m_params; }

private:
    QString m_host;
    nlohmann::json m_params;
};

// Turns one event into one request; nothing is batched, retried or kept. GUI thread.
class AnalyticsSender {
public:
    struct Collaborators {
        HitEnvironment environment;
        // Asked at each hit, so the container's service of the moment sends it.
        std::function<std::shared_ptr<APIServiceProtocol>()> requestService;
        QString baseURL;
        vexo::Logger& logger;
    };

    explicit AnalyticsSender(Collaborators collaborators);

    // The application's sender: the shared settings, the main bundle, the container's request
    // service and the configured base URL.
    static std::shared_ptr<AnalyticsSender> application(
        std::function<std::optional<QSize>()> mainWindowSize);

    void sendAnalyticsEvent(const QString& category, const QString& action, bool isScreen,
                            const QString& label, std::int64_t value,
                            std::optional<std::int64_t> cm1, const std::optional<QString>& cd2,
                            const std::optional<QString>& cd3);
    // Returns at once; the outcome is only logged, the answer's body never read.
    void sendAnalyticsRequest(nlohmann::json params);

private:
    Collaborators m_collaborators;
};

// `text` without its trailing slashes.
QString withoutTrailingSlash(QString text);

}  // namespace cofferix
