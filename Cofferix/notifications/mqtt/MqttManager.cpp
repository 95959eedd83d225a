/*
 * Runs the MQTT connection for notifications: it sets up the client, subscribes to the topics
 * after each accepted connection and turns payloads into messages on an observable. Client
 * callbacks reach the manager through weak pointers; connection changes go out on a second
 * observable. A usable configure() has to come before connect(), which otherwise starts nothing.
 * The TLS context is prepared with a pinned certificate file before the handshake.
 */
#include "notifications/mqtt/MqttManager.h"

#include <QByteArray>
#include <sstream>
#include <system_error>

#include "VexoLogger/Logger.h"
#include "dispatch/GlobalQueue.h"
#include "notifications/mqtt/EventHandling.h"

namespace cofferix {

namespace {

vexo::LogCall managerCall(const char* function) {
    return vexo::LogCall{.function = function};
}

// Names for the CONNACK refusal codes of MQTT 3.1.1. Code 3 has no case because
// connectAcknowledged() returns before asking for its name.
std::string_view refusalName(int returnCode) {
    switch (returnCode) {
        case 1:
            return "unacceptableProtocolVersion";
        case 2:
            return "identifierRejected";
        case 4:
            return "badUsernameOrPassword";
        case 5:
            return "notAuthorized";
        default:
            return "reserved";
    }
}

// For example, the single byte FF decodes to the replacement character, which encodes as EF BF BD
// and so differs from the input.
bool isUtf8(const QByteArray& bytes) {
    // Round trip: a lossy decode does not give back the same bytes.
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

constexpr int kSubscriptionQos = 1;
constexpr int kMaxPort = 65535;

}  // namespace

std::shared_ptr<MqttManager> MqttManager::create(Collaborators collaborators) {
    const std::shared_ptr<MqttManager> manager(new MqttManager(std::move(collaborators)));
    // setCallbacks() uses weak_from_this(), which is empty inside the constructor, so it has to
    // wait until the shared pointer exists.
    manager->setCallbacks();
    manager->forgetConfiguration();
    return manager;
}

// The validator and the topic list read m_collaborators during initialisation, so that member must
// be declared before them. Without a short version the last topic is empty and is skipped when
// subscribing.
MqttManager::MqttManager(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)),
      m_validator(dispatch::globalQueue(dispatch::QoS::Background), *m_collaborators.logger),
      m_topicsToSubscribe{
          std::string("cloud_sync"), std::string("item_share"), std::string("vault_operation"),
          std::string("mac"),
          m_collaborators.shortVersion
              ? std::optional<std::string>(m_collaborators.shortVersion->toStdString())
              : std::nullopt} {}

MqttManager::~MqttManager() {
    // The client is shared and may outlive the manager, so its callbacks are replaced by empty
    // ones.
    m_collaborators.client->setCallbacks({});
}

void MqttManager::setCallbacks() {
    const std::weak_ptr<MqttManager> weak = weak_from_this();
    mqtt::MqttCallbacks callbacks;
    callbacks.connectAcknowledged = [weak](int returnCode) {
        if (const auto self = weak.lock()) {
            self->connectAcknowledged(returnCode);
        }
    };
    // Topic and QoS are ignored: what an event means is read from its payload alone.
    callbacks.messageReceived = [weak](const std::string&, const std::vector<std::byte>& payload,
                                       int) {
        if (const auto self = weak.lock()) {
            self->messageReceived(payload);
        }
    };
    callbacks.disconnected = [weak](const std::optional<std::string>& error, bool requested) {
        if (const auto self = weak.lock()) {
            self->disconnected(error, requested);
        }
    };
    callbacks.subscribed = [weak](const std::map<std::string, int>& successful,
                                  const std::vector<std::string>& failed) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        // Builds text such as ["cloud_sync": 1, "mac": 1], in topic order because the map is
        // sorted.
        std::ostringstream topics;
        topics << "[";
        const char* separator = "";
        for (const auto& [topic, qos] : successful) {
            topics << separator << '"' << topic << "\": " << qos;
            separator = ", ";
        }
        topics << "]";
        std::ostringstream refused;
        refused << "[";
        separator = "";
        for (const std::string& topic : failed) {
            refused << separator << '"' << topic << '"';
            separator = ", ";
        }
        refused << "]";
        vexo::Logger& logger = *self->m_collaborators.logger;
        logger.info("MQTT: didSubscribeTopics success: " + topics.str() + "failed : ",
                    managerCall("didSubscribeTopics"));
        logger.info(refused.str(), managerCall("didSubscribeTopics"));
    };
    callbacks.unsubscribed = [weak](const std::vector<std::string>& topics) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        std::string list = "[";
        for (std::size_t index = 0; index < topics.size(); ++index) {
            list += (index ? ", \"" : "\"") + topics[index] + "\"";
        }
        list += "]";
        self->m_collaborators.logger->info("MQTT: didUnsubscribeTopics topics: " + list,
                                           managerCall("didUnsubscribeTopics"));
    };
    // Runs on the client's thread, before the handshake; touches only immutable state.
    callbacks.prepareTlsContext = [weak](SSL_CTX* context) {
        const auto self = weak.lock();
        return self && self->didReceiveTrust(context);
    };
    m_collaborators.client->setCallbacks(std::move(callbacks));
}

// An endpoint without a host or a usable port is ignored without an error, and the earlier
// settings and m_configured stay as they were.
void MqttManager::configure(const QUrl& endpoint, const std::string& clientIdentifier,
                            const std::string& username, const std::string& password) {
    const QString host = endpoint.host();
    if (host.isEmpty()) {
        return;
    }
    const int port = endpoint.port();
    // QUrl gives -1 for no port and refuses ports above 65535; 0 fits no connection either.
    if (port < 1 || port > kMaxPort) {
        return;
    }
    mqtt::MqttSettings settings;
    settings.port = port;
    settings.clientIdentifier = clientIdentifier;
    settings.host = host.toStdString();
    settings.username = username;
    settings.password = password;
    settings.tls = true;
    settings.keepAliveSeconds = m_collaborators.keepAliveSeconds;
    m_collaborators.client->setSettings(std::move(settings));
    // Raised last: if it were set earlier, a connect() on another thread could start with the
    // placeholder settings.
    m_configured.store(true);
}

// The logged result says only whether the attempt was started; the broker's answer arrives later
// in connectAcknowledged().
void MqttManager::connect() {
    // Until a configure with TLS, the client holds only the placeholder broker, which nothing
    // pins: connecting there could let any local program feed events.
    bool started = false;
    if (m_configured.load()) {
        started = m_collaborators.client->connect();
    }
    m_collaborators.logger->info(
        std::string("MQTT: connect success: ") + (started ? "true" : "false"),
        managerCall("connect"));
}

// The flag falls before the settings change, so a later connect() starts nothing until the next
// configure(). No disconnect is requested here.
void MqttManager::forgetConfiguration() {
    m_configured.store(false);
    mqtt::MqttSettings placeholder;
    placeholder.host = "localhost";
    placeholder.port = 1883;
    m_collaborators.client->setSettings(std::move(placeholder));
}

// Computed anew on each call by the same function handleMessage() uses for its target check, so
// both give the same identifier for the same user and platform UUID.
std::optional<std::string> MqttManager::appUserUid() const {
    return cofferix::appUserUid(m_collaborators.currentUser(), m_collaborators.platformUUID());
}

rx::Observable<MqttConnectionChange> MqttManager::connectionChanges() const {
    return m_connectionChangeSubject.asObservable();
}

rx::Observable<MqttMessageProtocol> MqttManager::messagesReceived() const {
    return m_messageReceivedSubject.asObservable();
}

void MqttManager::connectAcknowledged(int returnCode) {
    // Remembered for the disconnect that may follow. With code 5 the refusal is logged, no change
    // is emitted, and disconnected() then does not report a lost connection.
    m_refused = returnCode != 0;
    if (returnCode == 3) {
        m_connectionChangeSubject.onNext(MqttConnectionChange::serverUnavailable);
        return;
    }
    if (returnCode != 0) {
        m_collaborators.logger->error(
            "MQTT: connect ack error " + std::string(refusalName(returnCode)),
            managerCall("didConnectAck"));
        return;
    }
    m_connectionChangeSubject.onNext(MqttConnectionChange::accepted);
    // Runs for every accepted connection, so the topics are requested again after a reconnect.
    // Observers have already been told of the acceptance by then.
    std::vector<std::string> topics;
    for (const std::optional<std::string>& topic : m_topicsToSubscribe) {
        if (topic) {
            topics.push_back(*topic);
        }
    }
    (void)m_collaborators.client->subscribe(topics, kSubscriptionQos);
    m_collaborators.logger->info("MQTT: connect ack success", managerCall("didConnectAck"));
}

void MqttManager::messageReceived(const std::vector<std::byte>& payload) {
    vexo::Logger& logger = *m_collaborators.logger;
    logger.info("MQTT: did receive message", managerCall("didReceiveMessage"));
    const QByteArray bytes(reinterpret_cast<const char*>(payload.data()),
                           static_cast<int>(payload.size()));
    // Stays empty for bytes that are not UTF-8 as well as for a failed decode. Either way the
    // method returns before handleMessage(), so such a payload gets no acknowledgement.
    std::optional<MqttEvent> event;
    if (isUtf8(bytes)) {
        event = decode<MqttEvent>(bytes, true, logger);
    }
    if (!event) {
        logger.error("MQTT: error while decoding the message", managerCall("didReceiveMessage"));
        return;
    }
    std::ostringstream description;
    description << *event;
    logger.info("MQTT: message: " + description.str(), managerCall("didReceiveMessage"));
    // The lambdas may capture this because handleMessage() uses them only during the call, while
    // the client callback holds a shared pointer to the manager.
    handleMessage(
        *event,
        {[this](const std::string& topic, const std::string& text, int qos, bool retain) {
             (void)m_collaborators.client->publish(topic, text, qos, retain);
         },
         [this](const MqttMessageProtocol& message) { m_messageReceivedSubject.onNext(message); },
         m_collaborators.currentUser, m_collaborators.platformUUID, &logger});
}

void MqttManager::disconnected(const std::optional<std::string>& error, bool requested) {
    m_collaborators.logger->info("MQTT: disconnect " + error.value_or("nil"),
                                 managerCall("didDisconnect"));
    // Reads and clears the flag in one step, so a refusal silences one disconnect only and a later
    // unrequested drop is reported as lost.
    const bool refused = std::exchange(m_refused, false);
    // A CONNACK refusal was told already; what the program did not ask for is retried.
    if (!requested && !refused) {
        m_connectionChangeSubject.onNext(MqttConnectionChange::lost);
    }
}

bool MqttManager::didReceiveTrust(SSL_CTX* context) {
    vexo::Logger& logger = *m_collaborators.logger;
    const std::filesystem::path path = m_collaborators.pinnedCertificatePath();
    std::error_code error;
    // The error_code overload reports a file system failure as false instead of throwing out of
    // the client's callback.
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
        logger.info("MQTT:  failed to get certificate's path", managerCall("didReceiveTrust"));
        return false;
    }
    logger.info("MQTT: validating NC server's certificate", managerCall("didReceiveTrust"));
    // The host comes from the client's current settings, so the validator gets the name that
    // configure() stored.
    return m_validator.configure(context, path, m_collaborators.client->settings().host);
}

}  // namespace cofferix
