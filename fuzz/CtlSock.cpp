// The control socket's request handler: one request's bytes in, one response line out. The
// response must always be one JSON object with the four members, ended by a line feed.

#include "internal/ctlsock/CtlSock.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "internal/tlog/Log.h"

namespace {

// Answers with the path itself, and fails for paths that begin with "x", so that both the
// result and the error texts carry bytes of the request.
class EchoTranslator : public cryptfs::ctlsock::Interface {
public:
    cryptfs::ctlsock::Translation EncryptPath(const std::string& p) override { return echo(p); }
    cryptfs::ctlsock::Translation DecryptPath(const std::string& p) override { return echo(p); }

private:
    static cryptfs::ctlsock::Translation echo(const std::string& p) {
        if (p.starts_with("x")) {
            return {{}, cryptfs::ctlsock::TranslateError{2, "no such file: " + p}};
        }
        return {p, std::nullopt};
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        cryptfs::tlog::warnLog.Enabled = false;
        return true;
    }();
    (void)quiet;
    if (size >= cryptfs::ctlsock::kReadBufferSize) {
        return -1;  // the connection refuses such a request before handling it
    }
    EchoTranslator translator;
    const std::string response = cryptfs::ctlsock::HandleRequest(
        translator, std::string_view(reinterpret_cast<const char*>(data), size));
    if (response.empty() || response.back() != '\n') {
        std::abort();
    }
    const auto doc = nlohmann::json::parse(response, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object() || doc.size() != 4 || !doc["Result"].is_string() ||
        !doc["ErrNo"].is_number_integer() || !doc["ErrText"].is_string() ||
        !doc["WarnText"].is_string()) {
        std::abort();
    }
    return 0;
}
