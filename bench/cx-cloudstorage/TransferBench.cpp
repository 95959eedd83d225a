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

#include "BenchSupport.h"
#include "cxcs/CloudStorageApi.h"
#include "cxcs/v1/Download.h"
#include "cxcs/v1/Upload.h"
#include "cxnet/Request.h"
#include "cxutil/Progress.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using cxbench::peakRssMiB;
using cxbench::resetPeakRss;
using cxbench::run;
using cxbench::seconds;
using cxbench::shellQuote;

// Keeps the emulator process together with transfer settings that name its CA file, so requests
// made with these settings can verify its certificate. The constructor body reads m_process, which
// is running by then.
class Emulator {
public:
    explicit Emulator(fs::path state) : m_process(CX_SERVICES_DIR, std::move(state)) {
        m_settings.caBundle = m_process.ca();
    }
    void control(const std::string& path, const json& body) const {
        const cxnet::Request request(
            cxnet::http::RequestInfo(cxnet::http::RequestType::Post, url() + path), nullptr, 0,
            false, m_settings);
        // Integer division accepts the whole 2xx range: 204 gives 2 and passes, 404 gives 4 and
        // throws.
        if (request.sendRequest(body.dump()).responseCode / 100 != 2) {
            throw std::runtime_error("emulator refused " + path);
        }
    }
    const std::string& url() const { return m_process.url(); }
    const std::string& ca() const { return m_process.ca(); }
    const cxnet::TransferSettings& settings() const { return m_settings; }

private:
    cxbench::ScopedEmulator m_process;
    cxnet::TransferSettings m_settings;
};

}  // namespace

// The try covers the whole body, so an exception first destroys the locals, the emulator among
// them, and then reaches the handler that prints it and returns 1.
int main(int argc, char** argv) try {
    const std::uint64_t mib = argc > 1 ? std::stoull(argv[1]) : 1024;
    const std::uint64_t size = mib << 20;
    const fs::path scratch = fs::path(CX_BENCH_SCRATCH);
    // A former run's emulator state lies below this folder, so clearing it first gives the
    // emulator an empty one.
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    const Emulator emulator(scratch / "emulator");
    const std::string user = "bench-user";
    const std::string token = "bench-token";
    const cxuuid::LockerID locker(cxuuid::makeUuidV4());
    // The token has to be registered for the user, and the locker for the same user, before the
    // client makes its first request.
    emulator.control("_emulator/tokens", {{"token", token}, {"user_id", user}});
    emulator.control("_emulator/cloudstorage/lockers",
                     {{"locker_id", locker.toString()}, {"user_id", user}});
    const auto api = std::make_shared<cxcs::CloudStorageApi>(
        cxnet::http::AuthData{cxnet::http::AuthType::Bearer, token}, emulator.url(),
        emulator.settings());

    const auto source = scratch / "source.bin";
    cxbench::writeRandomFile(source, size);
    // Sizes are given in MiB but speeds in decimal MB: 1024 MiB are 1073741824 bytes, or about
    // 1073.7 MB.
    const double mb = double(size) / 1e6;

    // The client, as the sync engine calls it: one part of up to 5 GB, 3 retries.
    resetPeakRss();
    // Read right after the reset, this is the level before any transfer, against which the two
    // later peaks can be judged.
    const long baseRss = peakRssMiB();
    // Lives outside the timed lambda because the later downloads need the object id it receives.
    cxcs::v1::UploadResult uploaded;
    const double upload = seconds([&] {
        uploaded = cxcs::v1::uploadFile(cxfs::AbsolutePath(source), locker,
                                        cxutil::Progress::create(), api, 5'000'000'000, 3);
    });
    // Must be read before the next reset, which starts the download's own peak.
    const long uploadRss = peakRssMiB();
    resetPeakRss();
    const auto target = scratch / "downloaded.bin";
    const double download = seconds([&] {
        cxcs::v1::downloadToPath(uploaded.uploaded_object_id, cxfs::AbsolutePath(target),
                                 cxutil::Progress::create(), api, size);
    });
    const long downloadRss = peakRssMiB();
    // Checks the length, not the content.
    if (fs::file_size(target) != size) {
        throw std::runtime_error("downloaded size differs");
    }
    // Lets curl start with no target file, as the client did.
    fs::remove(target);

    // curl with the same URLs the service hands out.
    const std::vector<cxcs::v1::InputFileUploadRequest> parts{{1}};
    // The URL is requested before the clock starts, so curl's time covers starting the process and
    // moving the bytes.
    const auto url = api->requestFileUpload(parts).at(0).upload_parts.at(0).url;
    // With --fail an HTTP error status becomes a nonzero exit code instead of a saved error page.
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
    // The last column compares times, not speeds: 4 s for the client against 2 s for curl prints
    // 2.00x.
    std::printf("upload:   client %8.1f MB/s   curl %8.1f MB/s   client/curl time %.2fx\n",
                mb / upload, mb / curlUpload, upload / curlUpload);
    std::printf("download: client %8.1f MB/s   curl %8.1f MB/s   client/curl time %.2fx\n",
                mb / download, mb / curlDownload, download / curlDownload);
    std::printf("peak RSS: before %ld MiB, upload %ld MiB, download %ld MiB\n", baseRss, uploadRss,
                downloadRss);
    // The emulator is still running here, so its folder stays until the next run clears the
    // scratch folder.
    fs::remove_all(scratch / "source.bin");
    fs::remove_all(target);
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "benchmark failed: %s\n", e.what());
    return 1;
}
