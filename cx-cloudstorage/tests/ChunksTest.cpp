#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cxnet/Chunks.h"
#include "cxnet/CxNetException.h"
#include "cxnet/StreamBuffers.h"
#include "cxnet/curl/CurlMultiWrapper.h"
#include "cxutil/Progress.h"
#include "support/Emulator.h"

using namespace cxnet;
using namespace cxnet::http;
using cxnet::curl::CurlMultiWrapper;
using cxnet::curl::CurlWrapper;
using cxtest::emu;
using cxtest::Emulator;
using ::testing::ElementsAre;

namespace {

std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges(const StreamChunks& split) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> result;
    for (const auto& chunk : split.chunks) {
        result.emplace_back(chunk.start, chunk.end);
    }
    return result;
}

std::string pattern(std::size_t size) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        data[i] = static_cast<char>((i * 7 + i / 4096) & 0xff);
    }
    return data;
}

}  // namespace

class ChunkSizeLimits : public ::testing::TestWithParam<std::pair<std::uint64_t, bool>> {};

TEST_P(ChunkSizeLimits, AcceptedOnlyInRange) {
    const auto [size, accepted] = GetParam();
    auto stream = std::make_shared<std::istringstream>("abc");
    if (accepted) {
        EXPECT_EQ(splitStreamToChunks(stream, 3, size).chunks.size(), 1u);
        return;
    }
    try {
        splitStreamToChunks(stream, 3, size);
        FAIL() << "accepted " << size;
    } catch (const CxNetException& e) {
        EXPECT_EQ(e.errorType(), CxNetException::InvalidChunkSizeRequested);
        EXPECT_THAT(e.what(), ::testing::EndsWith(
                                  "Requested chunk size: " + std::to_string(size) +
                                  " is out of expected range: (5000000, 5000000000)"));
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, ChunkSizeLimits,
                         ::testing::Values(std::pair{4999999ull, false},
                                           std::pair{5000000ull, true},
                                           std::pair{5000000000ull, true},
                                           std::pair{5000000001ull, false},
                                           std::pair{0ull, false}));

struct SplitCase {
    std::uint64_t total;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> expected;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.total << " bytes";
}

class SplitSizes : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitSizes, GivesTheRanges) {
    auto stream = std::make_shared<std::istringstream>();
    const auto split = splitStreamToChunks(stream, GetParam().total, 5000000);
    EXPECT_EQ(split.totalSize, GetParam().total);
    EXPECT_EQ(ranges(split), GetParam().expected);
    for (const auto& chunk : split.chunks) {
        EXPECT_EQ(chunk.stream, stream);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SplitSizes,
    ::testing::Values(SplitCase{0, {{0, 0}}}, SplitCase{3, {{0, 3}}},
                      SplitCase{5000000, {{0, 5000000}}},
                      SplitCase{5000001, {{0, 5000000}, {5000000, 5000001}}},
                      SplitCase{10000000, {{0, 5000000}, {5000000, 10000000}}},
                      SplitCase{12000000, {{0, 5000000}, {5000000, 10000000}, {10000000, 12000000}}}));

TEST(SplitFile, OwnStreamPerChunk) {
    cxtest::ScratchDir dir;
    const auto file = dir.path() / "object.bin";
    std::ofstream(file, std::ios::binary) << pattern(5000003);
    const auto split = splitFileToChunks(file, 5000000);
    EXPECT_EQ(split.totalSize, 5000003u);
    ASSERT_EQ(ranges(split), (std::vector<std::pair<std::uint64_t, std::uint64_t>>{
                                 {0, 5000000}, {5000000, 5000003}}));
    EXPECT_NE(split.chunks[0].stream, split.chunks[1].stream);

    std::ofstream(dir.path() / "empty.bin");
    EXPECT_EQ(ranges(splitFileToChunks(dir.path() / "empty.bin", 5000000)),
              (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 0}}));
}

TEST(SplitFile, UnreadableSourceRaises) {
    cxtest::ScratchDir dir;
    for (const auto& path : {dir.path() / "missing.bin", dir.path()}) {
        try {
            splitFileToChunks(path, 5000000);
            FAIL() << "split " << path;
        } catch (const CxNetException& e) {
            EXPECT_EQ(e.errorCode(), 503003u);
            EXPECT_THAT(e.what(), ::testing::HasSubstr(path.string()));
        }
    }
}

TEST(ChunkRequests, HeaderLines) {
    EXPECT_THAT(chunkUploadRequestInfo("https://s.example/p?sig=1").headers,
                ElementsAre("Expect:", "Content-Type: application/octet-stream"));
    EXPECT_THAT(
        chunkUploadRequestInfo("https://s.example/p", AuthData{AuthType::Bearer, "t"}).headers,
        ElementsAre("Expect:", "Content-Type: application/octet-stream",
                    "Authorization: Bearer token:t"));
    EXPECT_EQ(chunkUploadRequestInfo("https://s.example/p").requestType, RequestType::Put);
    EXPECT_THROW(chunkUploadRequestInfo("nope"), CxNetException);
}

TEST(ChunkRequests, PairingNeedsEqualLengths) {
    auto stream = std::make_shared<std::istringstream>();
    const std::vector<RequestInfo> infos(2, chunkUploadRequestInfo("https://s.example/p"));
    const std::vector<Chunk> chunks(3, Chunk{stream, 0, 0});
    try {
        createMultiUploadRequestData(infos, chunks);
        FAIL();
    } catch (const CxNetException& e) {
        EXPECT_EQ(e.errorCode(), 503000u);
        EXPECT_THAT(e.what(), ::testing::EndsWith(
                                  "The number of chunks is different than number of request infos"));
    }
    EXPECT_EQ(createMultiUploadRequestData(infos, {chunks[0], chunks[1]}).size(), 2u);
}

TEST(ChunkReader, AdvancesAndSharesAStream) {
    const std::string data = "abcdefghij";
    basic_istreambuf<char> buffer(data.data(), data.data() + data.size());
    auto stream = std::make_shared<std::istream>(&buffer);
    Chunk whole{stream, 2, 8};
    char out[8] = {};
    const auto read = CurlWrapper::getReadChunkCallback();
    EXPECT_EQ(read(out, 1, 4, &whole), 4u);
    EXPECT_EQ(read(out + 4, 2, 2, &whole), 2u);
    EXPECT_EQ(std::string(out, 6), "cdefgh");
    EXPECT_EQ(whole.start, whole.end);
    EXPECT_EQ(read(out, 1, 4, &whole), 0u);

    Chunk first{stream, 0, 5};
    Chunk second{stream, 5, 10};
    EXPECT_EQ(read(out, 1, 2, &second), 2u);
    EXPECT_EQ(std::string(out, 2), "fg");
    EXPECT_EQ(read(out, 1, 3, &first), 3u);
    EXPECT_EQ(std::string(out, 3), "abc");
    EXPECT_EQ(read(out, 1, 8, &second), 3u);
    EXPECT_EQ(std::string(out, 3), "hij");
}

namespace {

struct Upload {
    std::string data;
    std::shared_ptr<std::istream> stream;
    std::vector<ChunkUploadRequestData> requests;
    std::vector<std::string> keys;
};

// Chunks of the data to /test/chunks/<key><suffix i>.
Upload prepare(std::size_t size, const std::vector<std::string>& suffixes = {}) {
    Upload upload;
    upload.data = pattern(size);
    upload.stream = std::make_shared<std::istringstream>(upload.data);
    const auto split = splitStreamToChunks(upload.stream, size, 5000000);
    std::vector<RequestInfo> infos;
    for (std::size_t i = 0; i < split.chunks.size(); ++i) {
        upload.keys.push_back(cxtest::uniquePath("k").substr(3) + "-" + std::to_string(i));
        const std::string suffix = i < suffixes.size() ? suffixes[i] : "";
        infos.push_back(chunkUploadRequestInfo(emu().urlOf("/test/chunks/" + upload.keys[i] + suffix)));
    }
    upload.requests = createMultiUploadRequestData(infos, split.chunks);
    return upload;
}

nlohmann::json stored(const std::string& key) {
    CurlWrapper wrapper;
    return cxtest::bodyJson(wrapper.perform(
        RequestInfo(RequestType::Get, emu().urlOf("/test/chunks/" + key)), std::nullopt, nullptr,
        0, false, emu().settings()));
}

}  // namespace

// The last chunk of the second upload is small enough to go out with its head.
TEST(MultiTransfer, ChunksArriveWholeWithProgress) {
    for (const std::size_t size : {std::size_t{12000000}, std::size_t{10000100}}) {
        auto upload = prepare(size);
        auto progress = cxutil::Progress::create();
        std::vector<double> seen;
        progress->attach([&](double value) { seen.push_back(value); });

        CurlMultiWrapper multi;
        const auto result = multi.perform(upload.requests, progress, 0, false, emu().settings());
        EXPECT_EQ(result.multiCode, 0) << size;
        ASSERT_EQ(result.responses.size(), 3u) << size;
        for (std::size_t i = 0; i < 3; ++i) {
            const auto& response = result.responses[i];
            EXPECT_EQ(response.responseCode, 200) << size << " " << i;
            EXPECT_EQ(response.curlCode, 0u) << size << " " << i;
            EXPECT_TRUE(findHeaderValue(response.headers, "ETag").has_value());
            const auto chunk = upload.requests[i].chunk;
            const std::string expected = upload.data.substr(chunk.start, chunk.size());
            const auto copy = stored(upload.keys[i]);
            EXPECT_EQ(copy["size"], expected.size()) << size << " " << i;
            EXPECT_EQ(copy["sha256"], cxtest::sha256Hex(expected)) << size << " " << i;
        }
        // The caller's records keep their offsets: the transfer worked on copies.
        EXPECT_EQ(upload.requests[2].chunk.start, 10000000u);
        EXPECT_TRUE(progress->isFinished());
        ASSERT_FALSE(seen.empty());
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_DOUBLE_EQ(seen.back(), 1.0);
    }
}

TEST(MultiTransfer, OneFailingChunkLeavesTheOthers) {
    auto upload = prepare(12000000, {"", "?status=500", "?etag_header=etag"});
    CurlMultiWrapper multi;
    const auto result = multi.perform(upload.requests, nullptr, 0, false, emu().settings());
    EXPECT_EQ(result.multiCode, 0);
    ASSERT_EQ(result.responses.size(), 3u);
    EXPECT_EQ(result.responses[0].responseCode, 200);
    EXPECT_EQ(result.responses[1].responseCode, 500);
    EXPECT_EQ(result.responses[1].curlCode, 0u);
    EXPECT_EQ(result.responses[2].responseCode, 200);
    // HTTP/2 servers send header names in lower case; the lookup does not care.
    EXPECT_TRUE(findHeaderValue(result.responses[2].headers, "ETag").has_value());
    EXPECT_TRUE(findHeaderValue(result.responses[0].headers, "etag").has_value());
}

TEST(MultiTransfer, SendsTheChunkHeaderLinesInOrder) {
    auto upload = prepare(3);
    CurlMultiWrapper multi;
    multi.perform(upload.requests, nullptr, 0, false, emu().settings());
    const auto log = emu().requests("/test/chunks/" + upload.keys[0]);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["method"], "PUT");
    EXPECT_EQ(log[0]["body_size"], 3);
    std::vector<std::string> names;
    for (const auto& pair : log[0]["headers"]) {
        names.push_back(pair[0].get<std::string>() + ": " + pair[1].get<std::string>());
    }
    EXPECT_THAT(names, ElementsAre("Host: 127.0.0.1:" + std::to_string(emu().port()),
                                   "Accept: */*", "Content-Type: application/octet-stream",
                                   "Content-Length: 3"));
}

TEST(MultiTransfer, EmptyChunkIsStillSent) {
    auto upload = prepare(0);
    CurlMultiWrapper multi;
    const auto result = multi.perform(upload.requests, nullptr, 0, false, emu().settings());
    ASSERT_EQ(result.responses.size(), 1u);
    EXPECT_EQ(result.responses[0].responseCode, 200);
    EXPECT_EQ(stored(upload.keys[0])["size"], 0);
}

TEST(MultiTransfer, EmptyListFinishesTheTracker) {
    auto progress = cxutil::Progress::create();
    CurlMultiWrapper multi;
    const auto result = multi.perform({}, progress, 0, false, emu().settings());
    EXPECT_EQ(result.multiCode, 0);
    EXPECT_TRUE(result.responses.empty());
    EXPECT_TRUE(progress->isInitialized());
    EXPECT_TRUE(progress->isFinished());
}

TEST(MultiTransfer, RepeatedAttemptWithASharedOutTracker) {
    auto upload = prepare(6000000, {"?status=500", ""});
    auto progress = cxutil::Progress::create();
    {
        CurlMultiWrapper multi;
        const auto first = multi.perform(upload.requests, progress, 0, false, emu().settings());
        EXPECT_EQ(first.responses[0].responseCode, 500);
    }
    // Send the failed chunk again with the tracker whose total is already shared out.
    auto retry = upload.requests;
    retry.erase(retry.begin() + 1);
    retry[0].requestInfo = chunkUploadRequestInfo(emu().urlOf("/test/chunks/" + upload.keys[0]));
    CurlMultiWrapper multi;
    const auto second = multi.perform(retry, progress, 0, false, emu().settings());
    ASSERT_EQ(second.responses.size(), 1u);
    EXPECT_EQ(second.responses[0].responseCode, 200);
    EXPECT_EQ(stored(upload.keys[0])["size"], 5000000);
}

TEST(MultiTransfer, SourceThatShrankFailsItsChunk) {
    cxtest::ScratchDir dir;
    const auto file = dir.path() / "object.bin";
    std::ofstream(file, std::ios::binary) << pattern(5000010);
    auto split = splitFileToChunks(file, 5000000);
    std::filesystem::resize_file(file, 5000004);
    const auto key = cxtest::uniquePath("k").substr(3);
    std::vector<RequestInfo> infos{chunkUploadRequestInfo(emu().urlOf("/test/chunks/" + key + "-0")),
                                   chunkUploadRequestInfo(emu().urlOf("/test/chunks/" + key + "-1"))};
    CurlMultiWrapper multi;
    const auto result = multi.perform(createMultiUploadRequestData(infos, split.chunks), nullptr,
                                      0, false, emu().settings());
    EXPECT_EQ(result.responses[0].responseCode, 200);
    EXPECT_EQ(result.responses[1].curlCode, static_cast<std::uint64_t>(CURLE_ABORTED_BY_CALLBACK));
    EXPECT_TRUE(emu().requests("/test/chunks/" + key + "-1").empty() ||
                emu().requests("/test/chunks/" + key + "-1")[0]["status"] != 200);
}

TEST(MultiTransfer, StalledChunkEndsInTheTimeoutError) {
    auto upload = prepare(3);
    upload.requests[0].requestInfo = chunkUploadRequestInfo(emu().urlOf("/test/stall?seconds=60"));
    TransferSettings settings = emu().settings();
    settings.lowSpeedTime = std::chrono::seconds(1);
    CurlMultiWrapper multi;
    const auto result = multi.perform(upload.requests, nullptr, 0, false, settings);
    EXPECT_EQ(result.multiCode, 0);
    EXPECT_EQ(result.responses[0].curlCode, static_cast<std::uint64_t>(CURLE_OPERATION_TIMEDOUT));
}
