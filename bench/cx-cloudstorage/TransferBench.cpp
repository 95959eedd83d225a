// Uploads and downloads one file through the cloud-storage client against a fresh local
// emulator, then moves the same bytes with curl to the same emulator, and prints MB/s, the
// ratios and the peak memory of each phase. Usage: cx_cloudstorage_transfer_bench [MiB]
// (default 1024). Aims: within 2x of curl; peak memory independent of the file size.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

#include "cxcs/CloudStorageApi.h"
#include "cxcs/v1/Download.h"
#include "cxcs/v1/Upload.h"
#include "cxnet/Request.h"
#include "cxutil/Progress.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("failed: " + command);
    }
}

// Peak resident memory since the last reset, in MiB.
long peakRssMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) {
            return std::stol(line.substr(6)) / 1024;
        }
    }
    return -1;
}

void resetPeakRss() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class Emulator {
public:
    explicit Emulator(fs::path state) : m_state(std::move(state)) {
        run("/usr/bin/python3 " +
            shellQuote(std::string(CX_SERVICES_DIR) + "/emulator_fixture.py") + " start --state " +
            shellQuote(m_state.string()) + " > /dev/null");
        std::ifstream info(m_state / "emulator.info");
        std::string line;
        while (std::getline(info, line)) {
            const auto eq = line.find('=');
            if (line.substr(0, eq) == "url") {
                m_url = line.substr(eq + 1);
            } else if (line.substr(0, eq) == "ca") {
                m_ca = line.substr(eq + 1);
            }
        }
        m_settings.caBundle = m_ca;
    }
    ~Emulator() {
        std::system(("/usr/bin/python3 " +
                     shellQuote(std::string(CX_SERVICES_DIR) + "/emulator_fixture.py") +
                     " stop --state " + shellQuote(m_state.string()))
                        .c_str());
    }
    void control(const std::string& path, const json& body) const {
        const cxnet::Request request(
            cxnet::http::RequestInfo(cxnet::http::RequestType::Post, m_url + path), nullptr, 0,
            false, m_settings);
        if (request.sendRequest(body.dump()).responseCode / 100 != 2) {
            throw std::runtime_error("emulator refused " + path);
        }
    }
    const std::string& url() const { return m_url; }
    const std::string& ca() const { return m_ca; }
    const cxnet::TransferSettings& settings() const { return m_settings; }

private:
    fs::path m_state;
    std::string m_url;
    std::string m_ca;
    cxnet::TransferSettings m_settings;
};

void writeFile(const fs::path& path, std::uint64_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<char> block(1 << 20);
    std::mt19937_64 random(42);
    for (std::uint64_t done = 0; done < size; done += block.size()) {
        for (std::size_t i = 0; i < block.size(); i += 8) {
            const auto value = random();
            std::memcpy(block.data() + i, &value, 8);
        }
        out.write(block.data(),
                  std::streamsize(std::min<std::uint64_t>(block.size(), size - done)));
    }
}

}  // namespace

int main(int argc, char** argv) try {
    const std::uint64_t mib = argc > 1 ? std::stoull(argv[1]) : 1024;
    const std::uint64_t size = mib << 20;
    const fs::path scratch = fs::path(CX_BENCH_SCRATCH);
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    const Emulator emulator(scratch / "emulator");
    const std::string user = "bench-user";
    const std::string token = "bench-token";
    const cxuuid::LockerID locker(cxuuid::makeUuidV4());
    emulator.control("_emulator/tokens", {{"token", token}, {"user_id", user}});
    emulator.control("_emulator/cloudstorage/lockers",
                     {{"locker_id", locker.toString()}, {"user_id", user}});
    const auto api = std::make_shared<cxcs::CloudStorageApi>(
        cxnet::http::AuthData{cxnet::http::AuthType::Bearer, token}, emulator.url(),
        emulator.settings());

    const auto source = scratch / "source.bin";
    writeFile(source, size);
    const double mb = double(size) / 1e6;

    // The client, as the sync engine calls it: one part of up to 5 GB, 3 retries.
    resetPeakRss();
    const long baseRss = peakRssMiB();
    cxcs::v1::UploadResult uploaded;
    const double upload = seconds([&] {
        uploaded = cxcs::v1::uploadFile(cxfs::AbsolutePath(source), locker,
                                        cxutil::Progress::create(), api, 5'000'000'000, 3);
    });
    const long uploadRss = peakRssMiB();
    resetPeakRss();
    const auto target = scratch / "downloaded.bin";
    const double download = seconds([&] {
        cxcs::v1::downloadToPath(uploaded.uploaded_object_id, cxfs::AbsolutePath(target),
                                 cxutil::Progress::create(), api);
    });
    const long downloadRss = peakRssMiB();
    if (fs::file_size(target) != size) {
        throw std::runtime_error("downloaded size differs");
    }
    fs::remove(target);

    // curl with the same URLs the service hands out.
    const std::vector<cxcs::v1::InputFileUploadRequest> parts{{1}};
    const auto url = api->requestFileUpload(parts).at(0).upload_parts.at(0).url;
    const auto curl = "curl -sS --fail -o /dev/null --cacert " + shellQuote(emulator.ca());
    const double curlUpload =
        seconds([&] { run(curl + " -T " + shellQuote(source.string()) + " " + shellQuote(url)); });
    const std::vector<cxuuid::CloudFileID> ids{uploaded.uploaded_object_id};
    const auto getUrl = api->requestFileDownload(ids).at(0).url;
    const double curlDownload = seconds([&] {
        run("curl -sS --fail --cacert " + shellQuote(emulator.ca()) + " -o " +
            shellQuote(target.string()) + " " + shellQuote(getUrl));
    });

    std::printf("file: %llu MiB\n", static_cast<unsigned long long>(mib));
    std::printf("upload:   client %8.1f MB/s   curl %8.1f MB/s   client/curl time %.2fx\n",
                mb / upload, mb / curlUpload, upload / curlUpload);
    std::printf("download: client %8.1f MB/s   curl %8.1f MB/s   client/curl time %.2fx\n",
                mb / download, mb / curlDownload, download / curlDownload);
    std::printf("peak RSS: before %ld MiB, upload %ld MiB, download %ld MiB\n", baseRss, uploadRss,
                downloadRss);
    fs::remove_all(scratch / "source.bin");
    fs::remove_all(target);
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "benchmark failed: %s\n", e.what());
    return 1;
}
