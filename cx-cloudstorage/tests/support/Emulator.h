#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "cxnet/TransferSettings.h"
#include "cxnet/http/Http.h"

namespace cxtest {

// The emulator started by the test fixture, read from its info file.
class Emulator {
public:
    static const Emulator& instance();

    const std::string& url() const { return m_url; }  // ends in "/"
    const std::string& ca() const { return m_ca; }
    // A CA that did not sign the emulator's certificate.
    std::string otherCa() const { return m_state + "/other-ca.pem"; }
    int port() const { return m_port; }

    // Settings that trust the emulator's CA.
    cxnet::TransferSettings settings() const;
    // url() + path without its leading "/".
    std::string urlOf(std::string_view path) const;
    // The logged requests whose path starts with the prefix.
    nlohmann::json requests(std::string_view pathPrefix) const;
    // Registers an access token for a user.
    void addToken(const std::string& token, const std::string& userId) const;
    // POSTs the JSON to a control path ("/_emulator/..."); returns the answer's JSON, and fails
    // the test unless the status is 2xx.
    nlohmann::json control(std::string_view path, const nlohmann::json& body) const;
    // GET or DELETE of a control path.
    nlohmann::json controlGet(std::string_view path) const;
    void controlDelete(std::string_view path) const;

private:
    Emulator();

    std::string m_url;
    std::string m_ca;
    std::string m_state;
    int m_port = 0;
};

// "/<prefix>/<random hex>": each test its own path, so parallel tests keep apart.
std::string uniquePath(std::string_view prefix);

// A folder inside the build tree (root disk), removed on destruction.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Parses the JSON body of an emulator answer; fails the test on a missing body.
nlohmann::json bodyJson(const cxnet::http::Response& response);

// Lower-case hexadecimal SHA-256 of the bytes.
std::string sha256Hex(std::string_view data);

// Header pairs of an echo answer.
std::vector<std::pair<std::string, std::string>> echoedHeaders(const nlohmann::json& echo);

inline const Emulator& emu() {
    return Emulator::instance();
}

}  // namespace cxtest
