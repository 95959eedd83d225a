/*
 * Runs an MQTT 3.1.1 client over libmosquitto, with one network thread for each connection and the
 * caller's callbacks on the main queue. connect() makes a handle and starts the thread, which
 * prepares TLS, connects and loops until an error or a stop, then destroys the handle and reports
 * the end. Library callbacks run on that thread, record what they learn under stateMutex and post
 * the rest. Callers use the handle only under handleMutex, which is taken before stateMutex. The
 * shared state is reference counted, so a thread or posted task may outlive the client.
 */
#include "mqtt/MosquittoClient.h"

#include <arpa/inet.h>
#include <mosquitto.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "dispatch/MainQueue.h"

namespace mqtt {

namespace {

// Longest single wait in the library's loop, and so about the longest a quiet connection goes
// before the stop flag is looked at again.
constexpr int kLoopTimeoutMs = 1000;
// How long destruction waits for the network thread. Only a TCP connect to an unanswering host
// takes longer (the library's connect cannot be interrupted); that thread is left to end alone.
constexpr auto kEndBound = std::chrono::seconds(2);
// The SUBACK code for a refused topic filter in MQTT 3.1.1; it also stands in for a code the
// broker left out.
constexpr int kSubscribeFailure = 0x80;

// The library's global set-up is not thread-safe, so the first clients, even if made on several
// threads at once, run it a single time.
void initialiseLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// The text of a library code: a system error's own text for MOSQ_ERR_ERRNO (read on the network
// thread, right after the call), OpenSSL's reason for a TLS error, the library's text else.
std::string errorText(int code, int savedErrno, const std::string& detail = {}) {
    switch (code) {
        case MOSQ_ERR_ERRNO:
            // a read of 0 bytes: the peer closed, mid-packet or between packets
            return savedErrno == 0 ? "The server closed the connection."
                                   : std::strerror(savedErrno);
        case MOSQ_ERR_KEEPALIVE:
            return "The server did not answer within the keep-alive.";
        // The detail is what onLog kept, for example "The TLS handshake failed: certificate verify
        // failed."; without one the sentence simply ends after "failed".
        case MOSQ_ERR_TLS:
        case MOSQ_ERR_TLS_HANDSHAKE:
            return "The TLS handshake failed" + (detail.empty() ? "" : ": " + detail) + ".";
        default: {
            // A code the library has no words for is shown by its number, so that it is not lost.
            const std::string text = mosquitto_strerror(code);
            return text == "Unknown error." ? "MQTT library error " + std::to_string(code) + "."
                                            : text;
        }
    }
}

// Checked by connect() before anything is allocated. A keep-alive of 0 or 5 passes, 3 does not; an
// empty client identifier is turned down as well.
bool usableSettings(const MqttSettings& settings) {
    return !settings.host.empty() && settings.port >= 1 && settings.port <= 65535 &&
           !settings.clientIdentifier.empty() &&
           // the library refuses keep-alives of 1 to 4 s
           (settings.keepAliveSeconds == 0 ||
            (settings.keepAliveSeconds >= 5 && settings.keepAliveSeconds <= 65535));
}

// The context a TLS connection starts from: the system's CAs and the host (or address) checked,
// so that a caller's preparation only ever narrows what passes.
SSL_CTX* makeTlsContext(const std::string& host) {
    // The caller owns the one reference returned. Null means that no context could be made with
    // the host check in place, and run() then gives up before connecting.
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (context == nullptr) {
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_default_verify_paths(context);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    // Belongs to the context and must not be freed here.
    X509_VERIFY_PARAM* parameters = SSL_CTX_get0_param(context);
    // Only the parse result matters; 16 bytes hold the larger, IPv6, form. An address is matched
    // against a certificate's IP entries and a name against its DNS names, so the two need
    // different calls.
    unsigned char address[16];
    const bool isAddress = inet_pton(AF_INET, host.c_str(), address) == 1 ||
                           inet_pton(AF_INET6, host.c_str(), address) == 1;
    const int set = isAddress ? X509_VERIFY_PARAM_set1_ip_asc(parameters, host.c_str())
                              : X509_VERIFY_PARAM_set1_host(parameters, host.c_str(), 0);
    if (set != 1) {
        SSL_CTX_free(context);
        return nullptr;
    }
    return context;
}

}  // namespace

// One connection: its handle, and what its network thread learns about how it ended.
struct Connection {
    // A plain pointer, as Shared owns the Connection and a counted one would make a cycle. The
    // network thread holds a reference to Shared for as long as callbacks can run.
    MosquittoClient::Shared* shared = nullptr;
    mosquitto* handle = nullptr;  // read by callers under Shared::handleMutex
    // Under Shared::stateMutex:
    bool stop = false;
    // Set by disconnect() and handed to the disconnected callback, which can so tell an asked-for
    // end from a lost connection.
    bool requested = false;
    // Empty until the main queue has answered, which is what prepareTls waits for.
    std::optional<bool> tlsAnswer;
    // The broker's reason for turning down the CONNECT; it outranks the library's codes when the
    // end is reported.
    std::optional<std::string> refusal;
    int disconnectCode = MOSQ_ERR_SUCCESS;
    int disconnectErrno = 0;
    std::string tlsFailure;  // OpenSSL's reason, from the library's last error line
    // Topics by message id, waiting for their SUBACK, whose codes come in topic order but without
    // the names.
    std::map<int, std::vector<std::string>> pendingSubscriptions;
    std::map<int, std::vector<int>> earlyAcknowledgements;  // SUBACKs that beat subscribe()
};

struct MosquittoClient::Shared : std::enable_shared_from_this<MosquittoClient::Shared> {
    // Held while a callback runs, so destruction waits for it; recursive so that a callback may
    // set the callbacks.
    std::recursive_mutex deliveryMutex;
    MqttCallbacks callbacks;
    // Under deliveryMutex. Once false, tasks still in the queue return without calling anyone.
    bool alive = true;

    // Serialises the callers' use of the handle against its destruction. Taken before stateMutex.
    std::mutex handleMutex;
    std::mutex stateMutex;
    std::condition_variable tlsAnswered;
    std::condition_variable threadEnded;
    // Under stateMutex. Lets the destructor wait with a time limit, which a join cannot do.
    bool threadRunning = false;
    MqttSettings settings;
    ConnectionState state = ConnectionState::disconnected;
    std::shared_ptr<Connection> connection;
    // Under handleMutex. Stays joinable after its connection has ended, until the next connect()
    // or the destructor takes it.
    std::thread thread;

    // Posts the call to the main queue, so a caller's code never runs inside a library callback.
    // The task keeps Shared alive and checks for the client's end only when it runs.
    void deliver(std::function<void(const MqttCallbacks&)> call) {
        dispatch::main().post([self = shared_from_this(), call = std::move(call)] {
            std::lock_guard lock(self->deliveryMutex);
            if (!self->alive) {
                return;
            }
            // Works on a copy, because the callback may call setCallbacks() and would otherwise
            // destroy the function it is running in.
            const MqttCallbacks callbacks = self->callbacks;
            try {
                call(callbacks);
            } catch (...) {
                // A callback's failure is its own; the connection goes on.
            }
        });
    }

    // Asks the caller's preparation on the main queue and waits for it, or for the stop.
    bool prepareTls(const std::shared_ptr<Connection>& connection, SSL_CTX* context) {
        SSL_CTX_up_ref(context);  // the posted task's own reference: the wait may end first
        dispatch::main().post([self = shared_from_this(), connection, context] {
            bool answer = false;
            {
                // Released before stateMutex is taken below; the preparation thus runs without
                // stateMutex and may call client methods that need it.
                std::lock_guard lock(self->deliveryMutex);
                if (self->alive) {
                    const auto prepare = self->callbacks.prepareTlsContext;
                    try {
                        // With no preparation set, the default checks are enough and the answer is
                        // yes. A throw, or a client already gone, counts as no.
                        answer = prepare ? prepare(context) : true;
                    } catch (...) {
                        answer = false;
                    }
                }
            }
            SSL_CTX_free(context);
            std::lock_guard lock(self->stateMutex);
            connection->tlsAnswer = answer;
            self->tlsAnswered.notify_all();
        });
        std::unique_lock lock(stateMutex);
        // The stop must end this wait too: the main thread may be the one disconnecting or
        // destroying the client, and would not get to the posted task meanwhile.
        tlsAnswered.wait(lock,
                         [&] { return connection->tlsAnswer.has_value() || connection->stop; });
        return connection->tlsAnswer.value_or(false) && !connection->stop;
    }

    // Pairs codes with topics by position and reports both groups in one callback. Run by
    // whichever of subscribe() and onSubscribe comes second.
    void completeSubscription(const std::vector<int>& granted,
                              const std::vector<std::string>& topics) {
        std::map<std::string, int> successful;
        std::vector<std::string> failed;
        for (std::size_t i = 0; i < topics.size(); ++i) {
            // A short SUBACK fails the topics it does not cover: topics a and b with the single
            // code 1 give a granted at QoS 1 and b failed.
            const int code = i < granted.size() ? granted[i] : kSubscribeFailure;
            if (code >= 0 && code <= 2) {
                successful[topics[i]] = code;
            } else {
                failed.push_back(topics[i]);
            }
        }
        deliver([successful = std::move(successful),
                 failed = std::move(failed)](const MqttCallbacks& callbacks) {
            if (callbacks.subscribed) {
                callbacks.subscribed(successful, failed);
            }
        });
    }

    void run(std::shared_ptr<Connection> connection, MqttSettings settings);
};

namespace {

// The object is the pointer given to mosquitto_new; run() holds a reference to it until the handle
// is destroyed.
Connection& connectionOf(void* object) {
    return *static_cast<Connection*>(object);
}

void onConnect(mosquitto*, void* object, int code) {
    Connection& connection = connectionOf(object);
    auto& shared = *connection.shared;
    {
        std::lock_guard lock(shared.stateMutex);
        // The only place where the state becomes connected, so publish() and subscribe() are
        // refused until the broker has accepted. After a refusal the state stays as it is until
        // run() ends.
        if (code == 0) {
            shared.state = ConnectionState::connected;
        } else {
            connection.refusal = mosquitto_connack_string(code);
        }
    }
    shared.deliver([code](const MqttCallbacks& callbacks) {
        if (callbacks.connectAcknowledged) {
            callbacks.connectAcknowledged(code);
        }
    });
}

void onDisconnect(mosquitto*, void* object, int code) {
    // Taken first, since locking the mutex below may change errno.
    const int savedErrno = errno;
    Connection& connection = connectionOf(object);
    std::lock_guard lock(connection.shared->stateMutex);
    // Keeps the first failure only; a code of success is the end of a requested disconnect and
    // leaves nothing to report.
    if (code != MOSQ_ERR_SUCCESS && connection.disconnectCode == MOSQ_ERR_SUCCESS) {
        connection.disconnectCode = code;
        connection.disconnectErrno = savedErrno;
    }
}

// The library reports OpenSSL's errors only as log lines ("OpenSSL Error[0]: error:...:reason").
void onLog(mosquitto*, void* object, int level, const char* line) {
    const std::string text = line != nullptr ? line : "";
    if (level != MOSQ_LOG_ERR || !text.starts_with("OpenSSL Error")) {
        return;
    }
    Connection& connection = connectionOf(object);
    std::lock_guard lock(connection.shared->stateMutex);
    // Takes what follows the last colon, so "...:SSL routines::certificate verify failed" leaves
    // "certificate verify failed". With no colon, npos + 1 wraps to 0 and the whole line is kept.
    // A later error line replaces an earlier one.
    connection.tlsFailure = text.substr(text.rfind(':') + 1);
}

void onMessage(mosquitto*, void* object, const mosquitto_message* message) {
    Connection& connection = connectionOf(object);
    // Topic and payload are copied because the library frees the message when this callback
    // returns, long before the main queue may run the task.
    std::string topic = message->topic ? message->topic : "";
    const auto* bytes = static_cast<const std::byte*>(message->payload);
    std::vector<std::byte> payload(bytes, bytes + std::max(message->payloadlen, 0));
    const int packetIdentifier = message->mid;
    connection.shared->deliver([topic = std::move(topic), payload = std::move(payload),
                                packetIdentifier](const MqttCallbacks& callbacks) {
        if (callbacks.messageReceived) {
            callbacks.messageReceived(topic, payload, packetIdentifier);
        }
    });
}

void onSubscribe(mosquitto*, void* object, int mid, int count, const int* grantedCodes) {
    Connection& connection = connectionOf(object);
    auto& shared = *connection.shared;
    // The array belongs to the library and is gone after the return, so the codes are copied
    // before they may be stored.
    std::vector<int> granted(grantedCodes, grantedCodes + std::max(count, 0));
    std::vector<std::string> topics;
    {
        std::lock_guard lock(shared.stateMutex);
        const auto pending = connection.pendingSubscriptions.find(mid);
        // The SUBACK can arrive before subscribe() has noted its topics. If id 7 is unknown here,
        // its codes are kept under 7 and subscribe() completes the request. Each side looks and
        // stores under one hold of stateMutex, so one of them always finds the other's part.
        if (pending == connection.pendingSubscriptions.end()) {
            connection.earlyAcknowledgements[mid] = std::move(granted);
            return;
        }
        topics = std::move(pending->second);
        connection.pendingSubscriptions.erase(pending);
    }
    shared.completeSubscription(granted, topics);
}

void onUnsubscribe(mosquitto*, void* object, int) {
    // This client sends no UNSUBSCRIBE of its own; a broker's stray UNSUBACK names no topics.
    connectionOf(object).shared->deliver([](const MqttCallbacks& callbacks) {
        if (callbacks.unsubscribed) {
            callbacks.unsubscribed({});
        }
    });
}

}  // namespace

// The network thread's whole life. It owns the handle from here on and destroys it, whatever step
// failed, and then posts one disconnected callback.
void MosquittoClient::Shared::run(std::shared_ptr<Connection> connection, MqttSettings settings) {
    // A write to a socket the peer closed answers EPIPE here instead of ending the process.
    sigset_t pipe;
    // The mask is per thread, so the signal handling of the rest of the process is left alone.
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    mosquitto* handle = connection->handle;
    std::optional<std::string> error;
    SSL_CTX* context = nullptr;
    if (settings.tls) {
        // Done on this thread because prepareTls blocks until the main queue answers.
        context = makeTlsContext(settings.host);
        if (context == nullptr) {
            error = "The TLS context could not be made.";
        } else if (!prepareTls(connection, context)) {
            // The context goes to the library only after the caller's preparation has agreed. The
            // defaults option is 0 so that the library does not put its own TLS settings over
            // those made here.
            error = "The TLS context was refused before the handshake.";
        } else if (mosquitto_void_option(handle, MOSQ_OPT_SSL_CTX, context) != MOSQ_ERR_SUCCESS ||
                   mosquitto_int_option(handle, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 0) !=
                       MOSQ_ERR_SUCCESS) {
            error = "The TLS context could not be handed to the MQTT library.";
        }
    }
    bool stopped = false;
    {
        // A stop may have come while the preparation was awaited, or before this thread got going;
        // the connect is then skipped.
        std::lock_guard lock(stateMutex);
        stopped = connection->stop;
    }
    if (!error && !stopped) {
        // Blocks for as long as the TCP connect takes, so no lock is held; disconnect() and
        // connectionState() can still go on.
        int code = mosquitto_connect(handle, settings.host.c_str(), settings.port,
                                     settings.keepAliveSeconds);
        if (code != MOSQ_ERR_SUCCESS) {
            // A handshake can fail within the connect itself: OpenSSL's reason is logged by then.
            const int savedErrno = errno;
            std::lock_guard lock(stateMutex);
            error = errorText(code, savedErrno, connection->tlsFailure);
        }
        while (!error) {
            // Runs the callbacks above on this thread. They lock stateMutex, which is not
            // recursive, so it must not be held across this call.
            code = mosquitto_loop(handle, kLoopTimeoutMs, 1);
            const int savedErrno = errno;
            std::lock_guard lock(stateMutex);
            // Once connected, a stop does not break out here: the loop goes on so that the
            // DISCONNECT can be sent, and ends when the library returns a code.
            if (connection->stop && state != ConnectionState::connected) {
                break;  // asked to stop before the broker accepted: nothing more to wait for
            }
            if (code != MOSQ_ERR_SUCCESS) {
                // The most telling cause wins: the broker's refusal, then the code given to
                // onDisconnect, then the loop's own. The last is left out after a requested end,
                // which so reports no error.
                if (connection->refusal) {
                    error = *connection->refusal;
                } else if (connection->disconnectCode != MOSQ_ERR_SUCCESS) {
                    error = errorText(connection->disconnectCode, connection->disconnectErrno,
                                      connection->tlsFailure);
                } else if (!connection->requested) {
                    error = errorText(code, savedErrno, connection->tlsFailure);
                }
                break;
            }
        }
    }

    {
        // Callers hold handleMutex for as long as they use the handle, so after this block none is
        // still inside the library with it and later ones find null.
        std::lock_guard lock(handleMutex);
        connection->handle = nullptr;
    }
    mosquitto_destroy(handle);
    SSL_CTX_free(context);  // the handle held a reference of its own
    bool requested = false;
    {
        std::lock_guard lock(stateMutex);
        requested = connection->requested;
        // Set only after the last use of handleMutex in this thread. connect() depends on that
        // order when it joins the thread with handleMutex held.
        state = ConnectionState::disconnected;
    }
    deliver([error, requested](const MqttCallbacks& callbacks) {
        if (callbacks.disconnected) {
            callbacks.disconnected(error, requested);
        }
    });
    std::lock_guard lock(stateMutex);
    // The last change this thread makes, after the final callback is posted, so a waiter that sees
    // it has only a short join left.
    threadRunning = false;
    threadEnded.notify_all();
}

MosquittoClient::MosquittoClient() : m_shared(std::make_shared<Shared>()) {
    initialiseLibraryOnce();
}

MosquittoClient::~MosquittoClient() {
    {
        // Waits for a callback running on another thread; after this block no further one starts.
        // The flag must fall before disconnect(), whose final callback would otherwise reach a
        // client that is going away.
        std::lock_guard lock(m_shared->deliveryMutex);
        m_shared->alive = false;
    }
    // Sets the stop flag and wakes both places where the thread may wait, the TLS answer and the
    // library's loop.
    disconnect();
    std::thread thread;
    {
        std::lock_guard lock(m_shared->handleMutex);
        thread = std::move(m_shared->thread);
    }
    // No connection was ever started, so there is nothing to wait for.
    if (!thread.joinable()) {
        return;
    }
    bool ended = false;
    {
        std::unique_lock lock(m_shared->stateMutex);
        ended = m_shared->threadEnded.wait_for(lock, kEndBound,
                                               [&] { return !m_shared->threadRunning; });
    }
    if (ended) {
        thread.join();
    } else {
        thread.detach();  // it holds the shared state and delivers nothing: the client is gone
    }
}

void MosquittoClient::setSettings(MqttSettings settings) {
    // A running connection has its own copy, so new settings count from the next connect().
    std::lock_guard lock(m_shared->stateMutex);
    m_shared->settings = std::move(settings);
}

MqttSettings MosquittoClient::settings() const {
    std::lock_guard lock(m_shared->stateMutex);
    return m_shared->settings;
}

void MosquittoClient::setCallbacks(MqttCallbacks callbacks) {
    std::lock_guard lock(m_shared->deliveryMutex);
    m_shared->callbacks = std::move(callbacks);
}

// True means only that the attempt has begun; its outcome comes through the callbacks. False
// leaves the state disconnected, or as it was if a connection is already under way.
bool MosquittoClient::connect() {
    Shared& shared = *m_shared;
    std::lock_guard handleLock(shared.handleMutex);
    MqttSettings settings;
    {
        std::lock_guard lock(shared.stateMutex);
        if (shared.state != ConnectionState::disconnected || !usableSettings(shared.settings)) {
            return false;
        }
        settings = shared.settings;
    }
    // The thread of the last connection has set the state and only posts its last callback.
    if (shared.thread.joinable()) {
        // The thread no longer needs handleMutex once the state is disconnected, and stateMutex,
        // which it still takes, is free here, so this join cannot deadlock.
        shared.thread.join();
    }
    auto connection = std::make_shared<Connection>();
    connection->shared = &shared;
    // Asks for a clean session, so the broker keeps no subscriptions from an earlier connection
    // and the caller must subscribe again after each connect.
    mosquitto* handle = mosquitto_new(settings.clientIdentifier.c_str(), true, connection.get());
    if (handle == nullptr) {
        return false;
    }
    // Needed because this code runs the loop on a thread of its own while callers publish from
    // others; the library must be told to lock.
    mosquitto_threaded_set(handle, true);
    mosquitto_int_option(handle, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // Without a user name the password is not sent either.
    if (!settings.username.empty() &&
        mosquitto_username_pw_set(handle, settings.username.c_str(), settings.password.c_str()) !=
            MOSQ_ERR_SUCCESS) {
        mosquitto_destroy(handle);
        return false;
    }
    mosquitto_connect_callback_set(handle, onConnect);
    mosquitto_disconnect_callback_set(handle, onDisconnect);
    mosquitto_message_callback_set(handle, onMessage);
    mosquitto_subscribe_callback_set(handle, onSubscribe);
    mosquitto_unsubscribe_callback_set(handle, onUnsubscribe);
    mosquitto_log_callback_set(handle, onLog);
    connection->handle = handle;
    {
        // Set before the thread starts, so that nothing it writes is overwritten and a second
        // connect() is turned away at once.
        std::lock_guard lock(shared.stateMutex);
        shared.state = ConnectionState::connecting;
        shared.connection = connection;
        shared.threadRunning = true;
    }
    // Holds its own references to the shared state and the connection, which keeps both valid even
    // if the destructor detaches the thread.
    shared.thread = std::thread([shared = m_shared, connection, settings = std::move(settings)] {
        shared->run(connection, settings);
    });
    return true;
}

void MosquittoClient::disconnect() {
    Shared& shared = *m_shared;
    std::lock_guard handleLock(shared.handleMutex);
    std::shared_ptr<Connection> connection;
    {
        std::lock_guard lock(shared.stateMutex);
        // Does nothing without a connection or after its handle is gone, so it may be called at
        // any time and repeatedly.
        connection = shared.connection;
        if (connection == nullptr || connection->handle == nullptr) {
            return;
        }
        connection->requested = true;
        connection->stop = true;
        shared.tlsAnswered.notify_all();
    }
    // Sends the DISCONNECT once connected, and wakes the network thread's loop either way.
    mosquitto_disconnect(connection->handle);
}

// True means that the library accepted the message, not that the broker has it.
bool MosquittoClient::publish(const std::string& topic, std::string_view payload, int qos,
                              bool retain) {
    Shared& shared = *m_shared;
    std::lock_guard handleLock(shared.handleMutex);
    mosquitto* handle = nullptr;
    {
        std::lock_guard lock(shared.stateMutex);
        if (shared.state != ConnectionState::connected || shared.connection == nullptr) {
            return false;
        }
        handle = shared.connection->handle;
    }
    // The library takes the length as an int, so a larger payload is refused before the cast could
    // change its value.
    if (handle == nullptr || payload.size() > static_cast<std::size_t>(INT32_MAX)) {
        return false;
    }
    return mosquitto_publish(handle, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                             payload.data(), qos, retain) == MOSQ_ERR_SUCCESS;
}

bool MosquittoClient::subscribe(const std::vector<std::string>& topics, int qos) {
    Shared& shared = *m_shared;
    std::lock_guard handleLock(shared.handleMutex);
    std::shared_ptr<Connection> connection;
    {
        std::lock_guard lock(shared.stateMutex);
        if (shared.state != ConnectionState::connected || shared.connection == nullptr) {
            return false;
        }
        connection = shared.connection;
    }
    if (connection->handle == nullptr || topics.empty()) {
        return false;
    }
    // The library wants an array of char pointers. They point into the caller's strings and are
    // used only during the call below.
    std::vector<char*> names;
    names.reserve(topics.size());
    for (const std::string& topic : topics) {
        names.push_back(const_cast<char*>(topic.c_str()));
    }
    int mid = 0;
    if (mosquitto_subscribe_multiple(connection->handle, &mid, static_cast<int>(names.size()),
                                     names.data(), qos, 0, nullptr) != MOSQ_ERR_SUCCESS) {
        return false;
    }
    std::vector<int> granted;
    {
        // handleMutex does not hold back the network thread's callbacks, so the SUBACK may have
        // been handled since the call above. Then its codes are waiting here and the request is
        // completed at once; otherwise the topics are left for onSubscribe.
        std::lock_guard lock(shared.stateMutex);
        const auto early = connection->earlyAcknowledgements.find(mid);
        if (early == connection->earlyAcknowledgements.end()) {
            connection->pendingSubscriptions[mid] = topics;
            return true;
        }
        granted = std::move(early->second);
        connection->earlyAcknowledgements.erase(early);
    }
    shared.completeSubscription(granted, topics);
    return true;
}

// A snapshot: the network thread may change the state as soon as the lock is released, so
// publish() and subscribe() check it again themselves.
ConnectionState MosquittoClient::connectionState() const {
    std::lock_guard lock(m_shared->stateMutex);
    return m_shared->state;
}

}  // namespace mqtt
