#include "analytics/AnalyticsHit.h"

#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScreen>
#include <QSysInfo>
#include <QUuid>

#include "VexoLogger/Logger.h"
#include "api/APIService.h"
#include "api/components/CofferixAPIDependencyModule.h"
#include "common/device/BundleInformation.h"
#include "dispatch/MainQueue.h"
#include "foundation/AppDependencies.h"
#include "foundation/DeploymentConfig.h"
#include "storage/settings/PersistentStorage.h"

namespace cofferix {

namespace {

std::string text(const QString& value) {
    return value.toStdString();
}

std::string sizeText(const QSize& size) {
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

const vexo::LogCall& sendCall() {
    static const vexo::LogCall call{.function = "sendAnalyticsRequest(params:)"};
    return call;
}

}  // namespace

QString analyticsClientIdentifier(PersistentStorage& settings) {
    if (auto stored = settings.get(defaultsKeys::instalationId)) {
        return *stored;
    }
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    settings.set(defaultsKeys::instalationId, made);
    return made;
}

QString analyticsCacheBuster() {
    static const QString alphabet =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString result;
    for (int i = 0; i < 8; ++i) {
        result += alphabet.at(static_cast<int>(QRandomGenerator::system()->bounded(62)));
    }
    return result;
}

nlohmann::json analyticsCommonParameters(const HitEnvironment& environment) {
    nlohmann::json hit = nlohmann::json::object();
    hit["t"] = "event";
    hit["cid"] = text(analyticsClientIdentifier(*environment.settings));
    hit["ua"] = text(QSysInfo::prettyProductName());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        hit["sr"] = sizeText(screen->size());
    }
    if (environment.bundle && environment.bundle->identifier()) {
        hit["dh"] = *environment.bundle->identifier();
    }
    hit["z"] = text(analyticsCacheBuster());
    if (environment.mainWindowSize) {
        if (const auto size = environment.mainWindowSize()) {
            hit["vp"] = sizeText(*size);
        }
    }
    return hit;
}

QString withoutTrailingSlash(QString text) {
    while (text.endsWith(QLatin1Char('/'))) {
        text.chop(1);
    }
    return text;
}

ApiRequestBuilderTrackEvent::ApiRequestBuilderTrackEvent(QString host, nlohmann::json params)
    : m_host(withoutTrailingSlash(std::move(host))), m_params(std::move(params)) {}

AnalyticsSender::AnalyticsSender(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)) {}

std::shared_ptr<AnalyticsSender> AnalyticsSender::application(
    std::function<std::optional<QSize>()> mainWindowSize) {
    return std::make_shared<AnalyticsSender>(
        Collaborators{HitEnvironment{PersistentStorage::shared(), vexo::Bundle::main(),
                                     std::move(mainWindowSize)},
                      [] { return dependencyResolver().resolve<APIServiceProtocol>(); },
                      DeploymentConfig::current().analyticsBaseURL, vexo::appLogger()});
}

void AnalyticsSender::sendAnalyticsEvent(const QString& category, const QString& action,
                                         bool isScreen, const QString& label, std::int64_t value,
                                         std::optional<std::int64_t> cm1,
                                         const std::optional<QString>& cd2,
                                         const std::optional<QString>& cd3) {
    nlohmann::json hit = analyticsCommonParameters(m_collaborators.environment);
    const auto* bundle = m_collaborators.environment.bundle.get();
    const std::optional<QString> version = bundle ? shortVersionString(*bundle) : std::nullopt;
    hit["ec"] = text(category);
    hit["ea"] = text(action);
    hit["el"] = text(label);
    hit["ev"] = value;
    if (version) {
        hit["cd1"] = text(*version);
        hit["av"] = text(*version);
    }
    if (cm1) {
        hit["cm1"] = *cm1;
    }
    if (cd2) {
        hit["cd2"] = text(*cd2);
    }
    if (cd3) {
        hit["cd3"] = text(*cd3);
    }
    if (isScreen) {
        hit["dt"] = text(action);
        if (version) {
            hit["dp"] = text(*version);
        }
    }
    sendAnalyticsRequest(std::move(hit));
}

void AnalyticsSender::sendAnalyticsRequest(nlohmann::json params) {
    auto request =
        std::make_shared<ApiRequestBuilderTrackEvent>(m_collaborators.baseURL, std::move(params));
    vexo::Logger* logger = &m_collaborators.logger;
    // No account token goes with a hit, so a refusal is never a cue to renew one.
    RequestOptions options;
    options.renewal = false;
    (void)m_collaborators.requestService()->executeRequest(
        request, &dispatch::main(),
        [logger](RequestResult result) {
            if (const auto* error = std::get_if<CommonError>(&result)) {
                logger->error("Analytics: " + error->errorDescription().toStdString(), sendCall());
            } else {
                logger->info("Successfully sent identified request", sendCall());
            }
        },
        options);
}

}  // namespace cofferix
