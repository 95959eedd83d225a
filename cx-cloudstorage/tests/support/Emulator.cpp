/*
 * Connects the tests to an emulator that is already running: its address and CA are read once from
 * an info file of key=value lines. Requests to the control paths go through the same
 * cxnet::Request as the code under test, with settings that carry the emulator's CA. The free
 * functions supply unique paths, scratch folders and hashes, so that tests running side by side do
 * not collide and can compare content.
 */
#include "support/Emulator.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

#include "cxnet/Request.h"

namespace cxtest {

namespace {

std::string randomHex() {
    std::random_device device;
    std::uniform_int_distribution<unsigned> nibble(0, 15);
    std::string text;
    // 24 digits of 4 bits make 96 random bits, enough to keep names of parallel tests distinct.
    for (int i = 0; i < 24; ++i) {
        text += "0123456789abcdef"[nibble(device)];
    }
    return text;
}

}  // namespace

const Emulator& Emulator::instance() {
    // Built on first use, once even with several threads. If the constructor throws, the next call
    // tries again.
    static const Emulator emulator;
    return emulator;
}

Emulator::Emulator() {
    const char* env = std::getenv("COFFERIX_EMULATOR_INFO");
    // The environment variable wins over the path compiled in.
    const std::string path = env != nullptr ? env : CX_EMULATOR_INFO;
    std::ifstream file(path);
    if (!file) {
        throw std::runtime_error("emulator not running: no " + path +
                                 " (ctest starts it with the services.emulator.start test)");
    }
    std::string line;
    while (std::getline(file, line)) {
        // The first "=" splits the line, so a value may contain further ones.
        const auto eq = line.find('=');
        const auto key = line.substr(0, eq);
        // Without "=" find returns npos and npos + 1 wraps to 0, which would make the whole line
        // its own value; hence the explicit empty text. Keys not listed below are ignored.
        const auto value = eq == std::string::npos ? "" : line.substr(eq + 1);
        if (key == "url") {
            m_url = value;
        } else if (key == "ca") {
            m_ca = value;
        } else if (key == "state") {
            m_state = value;
        } else if (key == "port") {
            // std::stoi throws when the value is not a number, so a broken port line stops the
            // construction.
            m_port = std::stoi(value);
        }
    }
}

cxnet::TransferSettings Emulator::settings() const {
    cxnet::TransferSettings settings;
    settings.caBundle = m_ca;
    return settings;
}

std::string Emulator::urlOf(std::string_view path) const {
    // The base URL ends in "/", so one leading slash is dropped: "/v1/x" and "v1/x" give the same
    // URL.
    return m_url + std::string(path.starts_with('/') ? path.substr(1) : path);
}

nlohmann::json Emulator::requests(std::string_view pathPrefix) const {
    const cxnet::Request request(cxnet::http::RequestInfo(cxnet::http::RequestType::Get,
                                                          urlOf("/_emulator/requests?path_prefix=" +
                                                                std::string(pathPrefix))),
                                 nullptr, 0, false, settings());
    // If the member is missing, the operator yields null, and a loop over null runs zero times.
    return bodyJson(request.sendRequest())["requests"];
}

void Emulator::addToken(const std::string& token, const std::string& userId) const {
    const cxnet::Request request(
        cxnet::http::RequestInfo(cxnet::http::RequestType::Post, urlOf("/_emulator/tokens")),
        nullptr, 0, false, settings());
    const auto response =
        request.sendRequest(nlohmann::json{{"token", token}, {"user_id", userId}}.dump());
    // Thrown rather than merely recorded, so a fixture whose user cannot sign in is not built.
    if (response.responseCode != 201) {
        throw std::runtime_error("emulator refused the token");
    }
}

nlohmann::json Emulator::control(std::string_view path, const nlohmann::json& body) const {
    const cxnet::Request request(
        cxnet::http::RequestInfo(cxnet::http::RequestType::Post, urlOf(path)), nullptr, 0, false,
        settings());
    const auto response = request.sendRequest(body.dump());
    // Integer division: 204 / 100 is 2 and passes, 302 / 100 is 3 and fails. The failure is
    // recorded but the function goes on to return the answer.
    EXPECT_LT(response.responseCode / 100, 3) << path << ": " << response.body.value_or("");
    // An empty body becomes JSON null, because parsing empty text would throw.
    return response.body && !response.body->empty() ? nlohmann::json::parse(*response.body)
                                                    : nlohmann::json();
}

nlohmann::json Emulator::controlGet(std::string_view path) const {
    const cxnet::Request request(
        cxnet::http::RequestInfo(cxnet::http::RequestType::Get, urlOf(path)), nullptr, 0, false,
        settings());
    return bodyJson(request.sendRequest());
}

void Emulator::controlDelete(std::string_view path) const {
    const cxnet::Request request(
        cxnet::http::RequestInfo(cxnet::http::RequestType::Delete, urlOf(path)), nullptr, 0, false,
        settings());
    EXPECT_EQ(request.sendRequest().responseCode, 204) << path;
}

std::string uniquePath(std::string_view prefix) {
    // The leading slash of the prefix is optional; "a" and "/a" both give "/a/" and the random
    // digits.
    return "/" + std::string(prefix.starts_with('/') ? prefix.substr(1) : prefix) + "/" +
           randomHex();
}

ScratchDir::ScratchDir() : m_path(std::filesystem::path(CX_TEST_SCRATCH) / randomHex()) {
    std::filesystem::create_directories(m_path);
}

ScratchDir::~ScratchDir() {
    // The overload with an error code does not throw for file system errors, as a destructor must
    // not; a folder that cannot be removed simply stays.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

nlohmann::json bodyJson(const cxnet::http::Response& response) {
    if (!response.body) {
        // ADD_FAILURE records the failure without returning, which FAIL could not do in a function
        // with a result. The empty object lets the caller continue.
        ADD_FAILURE() << "response without body";
        return nlohmann::json::object();
    }
    return nlohmann::json::parse(*response.body);
}

std::string sha256Hex(std::string_view data) {
    // Room for the largest digest OpenSSL knows; EVP_Digest reports the length used, 32 bytes for
    // SHA-256, which gives 64 digits.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0x4f becomes "4f".
        text += "0123456789abcdef"[digest[i] >> 4];
        text += "0123456789abcdef"[digest[i] & 15];
    }
    return text;
}

std::vector<std::pair<std::string, std::string>> echoedHeaders(const nlohmann::json& echo) {
    std::vector<std::pair<std::string, std::string>> headers;
    // Pairs in an array, not members of an object, keep the order of headers and names that occur
    // twice.
    for (const auto& pair : echo.at("headers")) {
        headers.emplace_back(pair.at(0).get<std::string>(), pair.at(1).get<std::string>());
    }
    return headers;
}

}  // namespace cxtest
