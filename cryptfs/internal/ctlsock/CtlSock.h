#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

// A local control socket that translates paths of a mounted locker between their plain form
// (as seen in the volume) and their stored, encrypted form. One JSON request, one JSON response
// line at a time.
namespace cryptfs::ctlsock {

// A failed translation: the text shown to the client and the system error number it carries
// (-1 when there is none).
struct TranslateError {
    int errNo = -1;
    std::string text;
};

struct Translation {
    std::string path;
    std::optional<TranslateError> error;
};

// What the socket needs of the file system.
class Interface {
public:
    virtual ~Interface() = default;
    virtual Translation EncryptPath(const std::string& plainPath) = 0;
    virtual Translation DecryptPath(const std::string& cipherPath) = 0;
};

// Canonical relative form of a path; empty when it names the root or leaves it.
std::string SanitizePath(std::string_view path);

// The response line (JSON and a line feed) for one request's bytes.
std::string HandleRequest(Interface& fs, std::string_view request);

// Largest request the socket accepts, in bytes.
inline constexpr std::size_t kReadBufferSize = 5000;

// Opens the listening socket at `path` (made absolute): a stream socket of mode 0600, inside a
// folder that only the owner can enter. Returns the descriptor, or -1 with `error` set.
int Listen(const std::string& path, std::string& error);

// Serves one listening socket on a thread of its own until it is stopped. Only clients running
// as the same user are answered. Owns the listener: the destructor stops the accept loop, ends
// every connection and closes the listener.
class Server {
public:
    Server(int listenFd, Interface& fs);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

private:
    struct Connection;
    void acceptLoop();
    void handleConnection(Connection& conn);

    int m_listenFd;
    Interface& m_fs;
    std::mutex m_mutex;
    bool m_stopping = false;
    std::list<std::unique_ptr<Connection>> m_connections;
    std::thread m_acceptThread;
};

}  // namespace cryptfs::ctlsock
