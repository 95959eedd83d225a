/*
 * Serves path translation requests over a Unix socket. Listen prepares a private folder and
 * returns a listening descriptor, which a Server takes over. The server's accept thread starts one
 * thread per connection, and each of these reads JSON requests, passes them to HandleRequest and
 * sends the JSON reply. HandleRequest cleans the path before the Interface sees it. The connection
 * list, the done flags and the stopping flag are shared between threads under m_mutex, and the
 * destructor ends all threads before it closes the listening socket.
 */
#include "internal/ctlsock/CtlSock.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "internal/tlog/Log.h"

namespace cryptfs::ctlsock {

namespace {

bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    // The size test must come first, since std::equal reads as many characters from b as a has.
    // The casts matter because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Lexical clean of a relative path: no doubled "/", no ".", ".." eats the element before it.
std::string cleanRelative(std::string_view path)
{
    // The parts are views into path and are joined only at the end. "a//b/../c/." leaves a and c
    // and gives "a/c"; "a/.." leaves nothing and gives ".".
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view part = path.substr(pos, end - pos);
        if (part.empty() || part == ".") {
            // dropped
        } else if (part == "..") {
            // A ".." with nothing left to remove is kept, so "a/../../x" becomes "../x" and
            // SanitizePath can recognise that the path leaves the root.
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else
                parts.push_back(part);
        } else {
            parts.push_back(part);
        }
        // After the last part this moves pos beyond the size, which ends the loop.
        pos = end + 1;
    }
    if (parts.empty())
        return ".";
    std::string out;
    for (auto part : parts) {
        if (!out.empty())
            out += '/';
        out += part;
    }
    return out;
}

// JSON text of a string as the response encoder writes it: HTML-sensitive characters and the
// two Unicode line separators escaped, ill-formed UTF-8 replaced by U+FFFD.
void appendJsonString(std::string& out, std::string_view s)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == '<' || c == '>' || c == '&') {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 0xF];
                } else {
                    out += static_cast<char>(c);
                }
            }
            ++i;
            continue;
        }
        // Multi-byte sequence: validate before copying.
        std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        // The length test guards the reads below against a sequence cut off at the end of the
        // string. A stray continuation byte has len 0 and is invalid at once.
        bool valid = len != 0 && c <= 0xF4 && i + len <= s.size();
        char32_t cp = 0;
        if (valid) {
            // The mask strips the length marker from the lead byte. For C3 A9, len is 2, the mask
            // 0x1F leaves 3, and adding the six bits 0x29 gives 0xE9.
            cp = c & (0x7F >> len);
            for (std::size_t k = 1; k < len; ++k) {
                auto cc = static_cast<unsigned char>(s[i + k]);
                if ((cc & 0xC0) != 0x80) {
                    valid = false;
                    break;
                }
                cp = (cp << 6) | (cc & 0x3F);
            }
            // Smallest code point for each length, to reject overlong forms: C0 AF decodes to
            // 0x2F, below 0x80. Surrogates and values above 0x10FFFF are refused as well.
            static const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
            valid = valid && cp >= minimum[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (!valid) {
            out += "\\ufffd";
            // Skips a single byte, so decoding picks up again at the next valid character and each
            // bad byte gives one replacement.
            ++i;
        } else if (cp == 0x2028 || cp == 0x2029) {
            out += cp == 0x2028 ? "\\u2028" : "\\u2029";
            i += len;
        } else {
            out.append(s.substr(i, len));
            i += len;
        }
    }
    out += '"';
}

std::string encodeResponse(const std::string& result, int errNo, const std::string& errText,
                           const std::string& warnText)
{
    std::string out = "{\"Result\":";
    appendJsonString(out, result);
    out += ",\"ErrNo\":" + std::to_string(errNo) + ",\"ErrText\":";
    appendJsonString(out, errText);
    out += ",\"WarnText\":";
    appendJsonString(out, warnText);
    out += "}\n";
    return out;
}

std::string errorResponse(const std::string& text, const std::string& warnText = {})
{
    // An ErrNo of -1 marks failures found here, as opposed to the error numbers a translation
    // reports.
    return encodeResponse({}, -1, text, warnText);
}

struct Request {
    std::string encryptPath;
    std::string decryptPath;
};

// Decodes one JSON object; member names match in any letter case, other members are ignored,
// a null leaves a member empty.
bool decodeRequest(std::string_view bytes, Request& req, std::string& error)
{
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(bytes.begin(), bytes.end());
    } catch (const nlohmann::json::exception& e) {
        error = e.what();
        return false;
    }
    // A bare null counts as a request with both members empty, which HandleRequest then answers
    // with "Empty input".
    if (doc.is_null())
        return true;
    if (!doc.is_object()) {
        error = std::string("cannot unmarshal ") + doc.type_name() + " into a request object";
        return false;
    }
    auto take = [&](const char* name, std::string& field) {
        const nlohmann::json* found = nullptr;
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            // An exact name wins over a match in another letter case, wherever it stands; among
            // inexact matches the first one visited is kept.
            if (it.key() == name) {
                found = &it.value();
                break;
            }
            if (!found && equalsIgnoreCase(it.key(), name))
                found = &it.value();
        }
        if (!found || found->is_null())
            return true;
        if (!found->is_string()) {
            error = std::string("cannot unmarshal ") + found->type_name() + " into field " + name +
                    " of type string";
            return false;
        }
        field = found->get<std::string>();
        return true;
    };
    return take("EncryptPath", req.encryptPath) && take("DecryptPath", req.decryptPath);
}

// A socket file that a killed process of this user left behind makes bind fail with "Address
// already in use". Only such a file goes: a socket of ours that refuses connections. Anything
// else (another user's file, a live socket, not a socket) stays, and bind reports it.
void removeStaleSocket(const sockaddr_un& addr) {
    // lstat does not follow symbolic links, so a link at this path is not taken for a socket.
    struct stat st {};
    if (::lstat(addr.sun_path, &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
        return;
    int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return;
    // Evaluated before the probe is closed, because close may change errno.
    const bool refused =
        ::connect(probe, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0 &&
        errno == ECONNREFUSED;
    ::close(probe);
    if (refused && ::unlink(addr.sun_path) == 0)
        tlog::warnLog.Printf("ctlsock: removed stale socket {}", addr.sun_path);
}

} // namespace

// Returns a relative path below the root, or an empty string if nothing remains or the path leads
// out of it. "/foo/" gives "foo", "a/../../b" gives an empty string, and "..foo" is kept because
// it is an ordinary name.
std::string SanitizePath(std::string_view path)
{
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    if (path.empty())
        return {};
    std::string clean = cleanRelative(path);
    if (clean == "." || clean == ".." || clean.starts_with("../"))
        return {};
    return clean;
}

std::string HandleRequest(Interface& fs, std::string_view bytes)
{
    Request req;
    std::string decodeError;
    if (!decodeRequest(bytes, req, decodeError)) {
        tlog::warnLog.Printf("ctlsock: JSON Unmarshal error: {}", decodeError);
        return errorResponse("JSON Unmarshal error: " + decodeError);
    }
    if (!req.encryptPath.empty() && !req.decryptPath.empty())
        return errorResponse("Ambiguous");
    if (req.encryptPath.empty() && req.decryptPath.empty())
        return errorResponse("Empty input");

    const bool encrypt = !req.encryptPath.empty();
    const std::string& input = encrypt ? req.encryptPath : req.decryptPath;
    std::string clean = SanitizePath(input);
    std::string warnText;
    // Changed input is still served, but the reply carries a warning. "/foo" is translated as
    // "foo", for example.
    if (clean != input) {
        warnText = "Non-canonical input path '" + input + "' has been interpreted as '" + clean + "'.";
        tlog::warnLog.Printf("ctlsock: {}", warnText);
    }
    if (clean.empty())
        return errorResponse("Empty input after canonicalization", warnText);

    Translation t = encrypt ? fs.EncryptPath(clean) : fs.DecryptPath(clean);
    // A failed translation still sends the path it returned, next to the error number and text.
    if (t.error)
        return encodeResponse(t.path, t.error->errNo, t.error->text, warnText);
    return encodeResponse(t.path, 0, {}, warnText);
}

// Returns a descriptor that the caller must close or hand to a Server, or -1 with error filled in.
int Listen(const std::string& pathIn, std::string& error)
{
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(pathIn, ec);
    if (ec) {
        error = ec.message();
        return -1;
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string native = path.string();
    // Equal size is refused too, because the copy below includes the terminating null byte.
    if (native.size() >= sizeof(addr.sun_path)) {
        error = "socket path too long: " + native;
        return -1;
    }
    std::memcpy(addr.sun_path, native.c_str(), native.size() + 1);

    // The folder must keep other users out, or any of them could connect or swap the socket.
    const std::string folder = path.parent_path().string();
    // Creates the last folder only; missing parents are an error. An existing entry is fine at
    // this point, as the checks below decide whether it is acceptable.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "mkdir " + folder + ": " + std::strerror(errno);
        return -1;
    }
    struct stat st{};
    if (::lstat(folder.c_str(), &st) != 0) {
        error = "stat " + folder + ": " + std::strerror(errno);
        return -1;
    }
    // Because of lstat, a symbolic link to a folder fails the first test. The mask covers all
    // group and other bits: mode 0750 leaves 050 and is refused.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        error = "folder " + folder + " must be a directory of mode 0700 owned by this user";
        return -1;
    }

    removeStaleSocket(addr);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        // The socket file is left in place here, since a failed bind did not create it. After a
        // successful bind the failure path below removes it.
        error = "listen unix " + native + ": bind: " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    // No other user can reach the folder, so the socket is safe until its mode is narrowed.
    if (::chmod(native.c_str(), 0600) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        error = "listen unix " + native + ": " + std::strerror(errno);
        ::unlink(native.c_str());
        ::close(fd);
        return -1;
    }
    return fd;
}

// One accepted client. done is guarded by the server's m_mutex; the descriptor stays open until
// the thread has been joined, so its number cannot be reused while the thread still works with it.
struct Server::Connection {
    int fd = -1;
    bool done = false;
    std::thread thread;
};

// The server owns listenFd and closes it in the destructor. Connection threads call fs without a
// lock, so it must cope with parallel requests.
Server::Server(int listenFd, Interface& fs)
    : m_listenFd(listenFd), m_fs(fs), m_acceptThread([this] { acceptLoop(); })
{
}

Server::~Server()
{
    {
        // Flag and shutdowns share one lock, so a client accepted at this moment is either in the
        // list and shut down here, or meets m_stopping in acceptLoop and is closed there.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Wakes the blocked accept; closing alone would not.
        ::shutdown(m_listenFd, SHUT_RDWR);
        for (auto& conn : m_connections)
            ::shutdown(conn->fd, SHUT_RDWR);
    }
    // Joined without the lock, which acceptLoop needs in order to finish. Once it has ended
    // nothing changes the list, so the loop below needs no lock; holding it would block handlers
    // that are about to set done.
    m_acceptThread.join();
    for (auto& conn : m_connections) {
        conn->thread.join();
        ::close(conn->fd);
    }
    // Unlink the socket file so a later mount can listen at the same path.
    sockaddr_un addr{};
    socklen_t len = sizeof(addr);
    // Has to happen while the descriptor is still open. A leading null byte means that there is no
    // socket file to remove.
    if (::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len) == 0 && addr.sun_path[0] != 0)
        ::unlink(addr.sun_path);
    if (::close(m_listenFd) != 0)
        tlog::warnLog.Printf("ctlsock close: {}", std::strerror(errno));
}

void Server::acceptLoop()
{
    for (;;) {
        int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // An interrupted call, or a client that hung up before it was accepted, does not end
            // the loop.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            std::lock_guard lock(m_mutex);
            // During shutdown the accept error is expected and is not logged.
            if (!m_stopping)
                tlog::infoLog.Printf("ctlsock: Accept error: {}", std::strerror(errno));
            return;
        }
        ucred peer{};
        socklen_t len = sizeof(peer);
        // The kernel reports the peer's user, so this check does not depend on file permissions or
        // on anything the client sends.
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != ::geteuid()) {
            tlog::warnLog.Printf("ctlsock: refusing connection of uid {}", static_cast<int>(peer.uid));
            ::close(fd);
            continue;
        }
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            ::close(fd);
            return;
        }
        // Reap finished connections so the list does not grow without bound.
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            // done is the last thing a handler sets, under this same mutex, so the join under the
            // lock has next to nothing to wait for.
            if ((*it)->done) {
                (*it)->thread.join();
                ::close((*it)->fd);
                it = m_connections.erase(it);
            } else {
                ++it;
            }
        }
        auto conn = std::make_unique<Connection>();
        conn->fd = fd;
        // The object lives on the heap, so the reference stays valid when the list grows or
        // elements move within it.
        Connection& ref = *conn;
        m_connections.push_back(std::move(conn));
        // Started while the lock is held: the handler cannot set done before ref.thread is
        // assigned, so reaping does not meet a finished entry without its thread.
        ref.thread = std::thread([this, &ref] { handleConnection(ref); });
    }
}

void Server::handleConnection(Connection& conn)
{
    std::vector<char> buf(kReadBufferSize);
    for (;;) {
        // One read is taken as one whole request, and a client may send several in turn. Zero
        // bytes mean that it has closed its side.
        ssize_t n = ::read(conn.fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            break;
        if (n < 0) {
            tlog::warnLog.Printf("ctlsock: Read error: {}", std::strerror(errno));
            break;
        }
        // A full buffer may hold only part of a request, so it is refused. The largest accepted
        // request is therefore one byte smaller than the buffer.
        if (static_cast<std::size_t>(n) == kReadBufferSize) {
            tlog::warnLog.Printf("ctlsock: request too big (max = {} bytes)",
                                 static_cast<int>(kReadBufferSize - 1));
            break;
        }
        std::string response = HandleRequest(m_fs, std::string_view(buf.data(), static_cast<std::size_t>(n)));
        // Without MSG_NOSIGNAL a client that has already left would raise SIGPIPE, which ends the
        // process by default.
        if (::send(conn.fd, response.data(), response.size(), MSG_NOSIGNAL) < 0)
            tlog::warnLog.Printf("ctlsock: Write failed: {}", std::strerror(errno));
    }
    // The descriptor is closed by whoever joins this thread; shutting down tells the client now.
    ::shutdown(conn.fd, SHUT_RDWR);
    std::lock_guard lock(m_mutex);
    // Must stay last: the reaper joins this thread while it holds m_mutex, so taking the lock
    // again after this point would deadlock.
    conn.done = true;
}

}  // namespace cryptfs::ctlsock
