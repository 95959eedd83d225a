/*
 * Turns the client's callbacks into records that a test can check afterwards, and supplies the
 * wait, the scratch folder and the TLS pinning the tests share. The callbacks append to Events
 * without a lock: they are expected on the main thread, which is the test's own thread while
 * waitFor runs the main loop. A callback that arrives elsewhere is noted in offMainThread.
 */
#include "MqttTestSupport.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <stdlib.h>

#include "dispatch/Queue.h"
#include "dispatch/testing/MainLoop.h"

namespace mqtttest {

// The callbacks hold `events` and `client` by reference, so both must stay in place while
// callbacks can still come.
mqtt::MqttCallbacks recordInto(Events& events, const mqtt::MqttClient& client,
                               std::function<bool(SSL_CTX*)> prepare) {
    const auto onMain = [&events] {
        if (!dispatch::isMainThread()) {
            events.offMainThread = true;
        }
    };
    mqtt::MqttCallbacks callbacks;
    callbacks.connectAcknowledged = [&events, &client, onMain](int code) {
        onMain();
        events.connacks.push_back(code);
        events.states.emplace_back('a', client.connectionState());
    };
    callbacks.disconnected = [&events, &client, onMain](const std::optional<std::string>& error,
                                                        bool requested) {
        onMain();
        events.disconnections.push_back({error, requested});
        events.states.emplace_back('d', client.connectionState());
    };
    callbacks.subscribed = [&events, onMain](const std::map<std::string, int>& successful,
                                             const std::vector<std::string>& failed) {
        onMain();
        events.subscriptions.push_back({successful, failed});
    };
    callbacks.messageReceived = [&events, onMain](const std::string& topic,
                                                  const std::vector<std::byte>& payload, int) {
        onMain();
        events.messages.push_back({topic, payload});
    };
    callbacks.prepareTlsContext = [&events, onMain, prepare](SSL_CTX* context) {
        onMain();
        ++events.tlsPreparations;
        // Without a `prepare` the answer is false, which ends a TLS attempt before the handshake.
        return prepare ? prepare(context) : false;
    };
    return callbacks;
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    return dispatch::testing::runMainUntil(done, bound);
}

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cx-mqtt-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer itself. On failure m_path stays empty, which is how a
    // caller can tell.
    if (::mkdtemp(pattern.data()) != nullptr) {
        m_path = pattern;
    }
}

ScratchFolder::~ScratchFolder() {
    // The overload with an error code does not throw for a file that cannot be removed, as a
    // destructor must not.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

bool trustOnly(SSL_CTX* context, const std::filesystem::path& pem) {
    X509_STORE* store = X509_STORE_new();
    if (store == nullptr || X509_STORE_load_locations(store, pem.c_str(), nullptr) != 1) {
        X509_STORE_free(store);
        return false;
    }
    // The context takes ownership of the store and drops its previous one, the system's CAs;
    // freeing the store here would free it twice.
    SSL_CTX_set_cert_store(context, store);
    // Lets a certificate that is not self-signed end the chain, so a server's own certificate can
    // serve as the anchor.
    X509_VERIFY_PARAM_set_flags(SSL_CTX_get0_param(context), X509_V_FLAG_PARTIAL_CHAIN);
    return true;
}

}  // namespace mqtttest
