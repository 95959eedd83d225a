/*
 * Plays an MQTT server whose answers follow a script, for one client at a time. A single thread
 * accepts a connection, does the TLS handshake if there is a context, picks the script by the
 * connection's number and serves it until either side ends it. The test's threads see the parsed
 * CONNECTs and the ping count through members guarded by m_mutex, and m_changed wakes those that
 * wait for a CONNECT. The thread ends when m_stopping is set, which its polls look at between
 * short waits.
 */
#include "mqtt/testing/ScriptedMqttServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

#include "dispatch/Queue.h"
#include "dispatch/testing/MainLoop.h"

namespace mqtt::testing {

namespace {

// The longest a single poll waits, and so about how late a waiting thread notices m_stopping.
constexpr int kPollMs = 50;

struct Packet {
    std::uint8_t type = 0;  // the first byte: packet type and flags
    std::string body;
};

// Reads MQTT's length-prefixed strings and numbers out of a packet body.
class BodyReader {
public:
    // Keeps a reference, so the body must outlive the reader. Every read checks the bytes left
    // first and gives nullopt instead of running past the end.
    explicit BodyReader(const std::string& body) : m_body(body) {}
    std::optional<int> number() {
        if (m_at + 2 > m_body.size()) {
            return std::nullopt;
        }
        // Two bytes, high one first: 01 2c gives 300. The casts matter because char may be signed,
        // and a byte such as ff would otherwise widen to -1 and spoil the sum.
        const int value = (static_cast<std::uint8_t>(m_body[m_at]) << 8) |
                          static_cast<std::uint8_t>(m_body[m_at + 1]);
        m_at += 2;
        return value;
    }
    std::optional<int> byte() {
        if (m_at >= m_body.size()) {
            return std::nullopt;
        }
        return static_cast<std::uint8_t>(m_body[m_at++]);
    }
    // A two-byte length, then that many bytes. A length of 0 is a valid empty string; 00 03
    // followed by two bytes is nullopt. The length stays consumed in that case, so a reader is of
    // no use after a failed text().
    std::optional<std::string> text() {
        const auto length = number();
        if (!length || m_at + *length > m_body.size()) {
            return std::nullopt;
        }
        std::string value = m_body.substr(m_at, *length);
        m_at += *length;
        return value;
    }
    bool atEnd() const { return m_at >= m_body.size(); }

private:
    const std::string& m_body;
    std::size_t m_at = 0;
};

// The fields have to be read in the packet's order, since nothing but the lengths tells where one
// starts. Of the flags, 0x02 is clean session, 0x04 a will, 0x40 a password and 0x80 a user name:
// c2 means a clean session with both name and password.
std::optional<ConnectRecord> parseConnect(const std::string& body) {
    BodyReader reader(body);
    ConnectRecord record;
    const auto name = reader.text();
    const auto level = reader.byte();
    const auto flags = reader.byte();
    const auto keepAlive = reader.number();
    const auto identifier = reader.text();
    if (!name || !level || !flags || !keepAlive || !identifier) {
        return std::nullopt;
    }
    record.protocolName = *name;
    record.protocolLevel = *level;
    record.cleanSession = (*flags & 0x02) != 0;
    record.hasWill = (*flags & 0x04) != 0;
    record.keepAliveSeconds = *keepAlive;
    record.clientIdentifier = *identifier;
    // The will's topic and message come before the user name, so they are read and dropped to
    // bring the reader to the right place.
    if (record.hasWill && (!reader.text() || !reader.text())) {
        return std::nullopt;
    }
    if ((*flags & 0x80) != 0) {
        record.username = reader.text();
    }
    if ((*flags & 0x40) != 0) {
        record.password = reader.text();
    }
    return record;
}

// Puts the type byte and the remaining length before the body. The length goes out in digits of 7
// bits, lowest first, with 0x80 set while more follow: 321 is 65 + 2 * 128 and becomes c1 02. The
// loop runs at least once, so an empty body still gets its length byte 0.
std::string packet(std::uint8_t type, const std::string& body) {
    std::string bytes(1, static_cast<char>(type));
    std::size_t length = body.size();
    do {
        std::uint8_t digit = length % 128;
        length /= 128;
        if (length > 0) {
            digit |= 0x80;
        }
        bytes.push_back(static_cast<char>(digit));
    } while (length > 0);
    return bytes + body;
}

}  // namespace

// One accepted connection, plain or TLS; reads wait in short polls so that a stop ends them.
class ScriptedMqttServer::Peer {
public:
    // Takes over the socket and the SSL object, which is null for a plain connection. `stopping`
    // is the server's own flag, kept by reference, so the server must outlive the peer.
    Peer(int fd, SSL* ssl, const std::atomic<bool>& stopping)
        : m_fd(fd), m_ssl(ssl), m_stopping(stopping) {}
    ~Peer() {
        // The TLS close notice needs the socket still open, so this comes before the close.
        // SSL_free does not close a descriptor given with SSL_set_fd.
        if (m_ssl != nullptr) {
            SSL_shutdown(m_ssl);
            SSL_free(m_ssl);
        }
        ::close(m_fd);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Collects exactly `count` bytes, since a stream hands them out in pieces of its own choosing.
    // A count of 5000 takes at least two reads, the first of at most 4096. A count of 0 succeeds
    // without waiting, which a packet without a body relies on. On false `out` may hold a part.
    bool readExact(std::size_t count, std::string& out) {
        out.clear();
        char buffer[4096];
        while (out.size() < count) {
            if (!waitReadable()) {
                return false;
            }
            const std::size_t want = std::min(sizeof(buffer), count - out.size());
            const int got = m_ssl ? SSL_read(m_ssl, buffer, static_cast<int>(want))
                                  : static_cast<int>(::recv(m_fd, buffer, want, 0));
            // 0 is the other side's orderly end and a negative value an error; for the script both
            // mean that the client is gone.
            if (got <= 0) {
                return false;
            }
            out.append(buffer, static_cast<std::size_t>(got));
        }
        return true;
    }

    // Gives the next whole packet, or nullopt when the connection ended, the server is stopping or
    // the length is malformed.
    std::optional<Packet> readPacket() {
        std::string byte;
        if (!readExact(1, byte)) {
            return std::nullopt;
        }
        Packet result;
        result.type = static_cast<std::uint8_t>(byte[0]);
        std::size_t length = 0;
        std::size_t multiplier = 1;
        // MQTT allows four digits of length. Each carries 7 bits, weighted 1, 128, 16384 and
        // 2097152: c1 02 is 65 + 2 * 128 = 321. A fourth digit that still has 0x80 set leaves the
        // loop, and the packet is given up.
        for (int i = 0; i < 4; ++i) {
            if (!readExact(1, byte)) {
                return std::nullopt;
            }
            const auto digit = static_cast<std::uint8_t>(byte[0]);
            length += (digit & 0x7f) * multiplier;
            multiplier *= 128;
            if ((digit & 0x80) == 0) {
                if (!readExact(length, result.body)) {
                    return std::nullopt;
                }
                return result;
            }
        }
        return std::nullopt;
    }

    bool write(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            // A send may take just a part, hence the loop. MSG_NOSIGNAL turns a write to a closed
            // connection into an error return; the default SIGPIPE would end the whole test
            // process.
            const int wrote =
                m_ssl ? SSL_write(m_ssl, bytes.data() + sent, static_cast<int>(bytes.size() - sent))
                      : static_cast<int>(
                            ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL));
            if (wrote <= 0) {
                return false;
            }
            sent += static_cast<std::size_t>(wrote);
        }
        return true;
    }

private:
    bool waitReadable() {
        // Bytes that TLS has already decrypted no longer show on the socket, so a poll could wait
        // for data that is in fact here.
        if (m_ssl != nullptr && SSL_pending(m_ssl) > 0) {
            return true;
        }
        pollfd entry{m_fd, POLLIN, 0};
        while (!m_stopping.load()) {
            // A timeout gives 0 and goes round to look at the flag again; an interrupted poll does
            // the same.
            const int ready = ::poll(&entry, 1, kPollMs);
            if (ready > 0) {
                return true;
            }
            if (ready < 0 && errno != EINTR) {
                return false;
            }
        }
        return false;
    }

    int m_fd;
    SSL* m_ssl;
    const std::atomic<bool>& m_stopping;
};

ScriptedMqttServer::ScriptedMqttServer(std::vector<ServerScript> scripts, std::optional<Tls> tls,
                                       const std::string& bindAddress)
    : m_scripts(std::move(scripts)) {
    // serve() indexes with size() - 1, so there has to be at least one script; the default one
    // stands in.
    if (m_scripts.empty()) {
        m_scripts.emplace_back();
    }
    if (tls) {
        m_context = SSL_CTX_new(TLS_server_method());
        if (SSL_CTX_use_certificate_chain_file(m_context, tls->certificateFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(m_context, tls->keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
            SSL_CTX_free(m_context);
            m_context = nullptr;
            return;  // no listener: every connection is refused
        }
    }
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port lets the system pick a free one, which getsockname reads back for m_port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    socklen_t length = sizeof(address);
    if (::inet_pton(AF_INET, bindAddress.c_str(), &address.sin_addr) != 1 ||
        (ntohl(address.sin_addr.s_addr) >> 24) != 127 ||
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_listener, 4) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(m_listener);
        m_listener = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    // Started last, when the listener, the context and the scripts that the thread uses are in
    // place.
    m_thread = std::thread([this] { serve(); });
}

ScriptedMqttServer::~ScriptedMqttServer() {
    // The flag first, then the join: the thread polls the listener and makes SSL objects from the
    // context, so both may go only after it has ended. A server that failed to start has no thread
    // to join, and freeing a null context does nothing.
    m_stopping = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_listener >= 0) {
        ::close(m_listener);
    }
    SSL_CTX_free(m_context);
}

// Returns a copy made under the lock, which stays valid while the thread goes on adding records.
std::vector<ConnectRecord> ScriptedMqttServer::connects() const {
    std::lock_guard lock(m_mutex);
    return m_connects;
}

int ScriptedMqttServer::pingRequests() const {
    std::lock_guard lock(m_mutex);
    return m_pings;
}

bool ScriptedMqttServer::waitForConnects(std::size_t count, std::chrono::milliseconds bound) {
    // A client's callbacks, its TLS preparation among them, run on the main queue. Blocking the
    // main thread would hold up the very CONNECT that is awaited, so there the main loop runs
    // instead; another thread can simply sleep on m_changed.
    if (dispatch::isMainThread()) {
        return dispatch::testing::runMainUntil([&] { return connects().size() >= count; }, bound);
    }
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, bound, [&] { return m_connects.size() >= count; });
}

void ScriptedMqttServer::serve() {
    std::size_t served = 0;
    while (!m_stopping.load()) {
        pollfd entry{m_listener, POLLIN, 0};
        // A timeout leads back to the check of m_stopping, so the accept below is reached only
        // with something waiting.
        if (::poll(&entry, 1, kPollMs) <= 0) {
            continue;
        }
        const int fd = ::accept(m_listener, nullptr, nullptr);
        if (fd < 0) {
            continue;
        }
        SSL* ssl = nullptr;
        if (m_context != nullptr) {
            // A client that never finishes its handshake cannot hold the server for long.
            timeval bound{5, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof(bound));
            ssl = SSL_new(m_context);
            SSL_set_fd(ssl, fd);
            if (SSL_accept(ssl) != 1) {
                SSL_free(ssl);
                ::close(fd);
                // A failed handshake does not raise `served`, so its script is still there for the
                // next connection.
                continue;
            }
        }
        Peer peer(fd, ssl, m_stopping);
        // The last script repeats: with two scripts, connections 0, 1 and 2 get scripts 0, 1 and
        // 1. The peer closes at the end of each round, before the next accept.
        serveOne(peer, m_scripts[std::min(served, m_scripts.size() - 1)]);
        ++served;
    }
}

void ScriptedMqttServer::serveOne(Peer& peer, const ServerScript& script) {
    const auto connect = peer.readPacket();
    if (!connect || (connect->type & 0xf0) != 0x10) {
        return;
    }
    // Recorded before anything is answered, so a test that has seen the CONNACK also finds the
    // CONNECT in connects().
    if (auto record = parseConnect(connect->body)) {
        std::lock_guard lock(m_mutex);
        m_connects.push_back(std::move(*record));
        m_changed.notify_all();
    }
    if (script.connackCode) {
        // A CONNACK is 20, the length 2, the session-present byte 0 and the return code. A script
        // without a code skips this and goes on reading in silence.
        if (!peer.write(
                std::string{'\x20', '\x02', '\x00', static_cast<char>(*script.connackCode)})) {
            return;
        }
        // The raw bytes go out as they are, without packet(), so that a script can send malformed
        // ones.
        if (!script.afterConnack.empty()) {
            if (!peer.write(script.afterConnack) || script.closeAfterRaw) {
                return;
            }
        }
    }
    // Ends when the client closes, the server stops or a packet cannot be read.
    while (auto received = peer.readPacket()) {
        const std::uint8_t kind = received->type & 0xf0;
        if (!script.connackCode || *script.connackCode != 0 || !script.afterConnack.empty()) {
            continue;  // silent, or past a broken packet: only reads until the client goes
        }
        if (kind == 0xc0) {  // PINGREQ
            {
                // Counted before the answer is decided, so pings also count under a script that
                // leaves them unanswered. The lock covers just the count and is not held during
                // the write.
                std::lock_guard lock(m_mutex);
                ++m_pings;
            }
            if (script.answerPings && !peer.write(std::string{'\xd0', '\x00'})) {
                return;
            }
        } else if (kind == 0x80) {  // SUBSCRIBE
            BodyReader reader(received->body);
            const auto id = reader.number();
            if (!id) {
                return;
            }
            // The SUBACK starts with the identifier of the SUBSCRIBE, high byte first, so that the
            // client can match it: 258 goes back as 01 02.
            std::string answer{static_cast<char>(*id >> 8), static_cast<char>(*id & 0xff)};
            while (!reader.atEnd()) {
                const auto topic = reader.text();
                const auto qos = reader.byte();
                if (!topic || !qos) {
                    return;
                }
                // One code per topic in the order received, since the SUBACK names no topics. A
                // scripted code, such as 0x80 for a refusal, wins over the QoS asked for.
                const auto scripted = script.subscribeCodes.find(*topic);
                answer.push_back(static_cast<char>(
                    scripted != script.subscribeCodes.end() ? scripted->second : *qos));
            }
            if (!peer.write(packet(0x90, answer))) {
                return;
            }
        } else if (kind == 0x30 && (received->type & 0x06) == 0x02) {  // PUBLISH at QoS 1
            // The QoS sits in the bits 0x06 of the first byte: 32 has 0x02 and gets a PUBACK,
            // while 30 is QoS 0, expects no answer and carries no identifier. The topic is read
            // first because the identifier follows it.
            BodyReader reader(received->body);
            (void)reader.text();
            const auto id = reader.number();
            if (id && !peer.write(packet(0x40, std::string{static_cast<char>(*id >> 8),
                                                           static_cast<char>(*id & 0xff)}))) {
                return;
            }
        } else if (kind == 0xe0) {  // DISCONNECT
            return;
        }
    }
}

}  // namespace mqtt::testing
