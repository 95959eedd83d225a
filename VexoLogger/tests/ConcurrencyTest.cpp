#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <thread>

#include "LogTestSupport.h"
#include "VexoLogger/Logger.h"
#include "VexoLogger/VexoLogWriter.h"

namespace vexo {
namespace {

// Eight threads log at once through both process-wide loggers: every line arrives once, whole,
// in its thread's order, in the one file that logFileURL names.
TEST(LoggerConcurrencyTest, EightThreadsWriteEveryLineOnceInOrder) {
    constexpr int threads = 8;
    constexpr int perThread = 10000;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i) {
                const std::string line = "writer " + std::to_string(t) + " line " +
                                         std::to_string(i) + " " + std::string(i % 50, '*');
                if (i % 2 == 0) {
                    appLogger().info(line);
                } else {
                    Logger::shared()->info(line);
                }
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    drainLogs();

    const auto file = Logger::logFileURL();
    ASSERT_TRUE(file);
    std::map<int, int> next;
    int found = 0;
    for (const auto& line : vexotest::lines(*file)) {
        const auto at = line.find("> writer ");
        if (at == std::string::npos) {
            continue;
        }
        int t = -1;
        int i = -1;
        ASSERT_EQ(std::sscanf(line.c_str() + at, "> writer %d line %d", &t, &i), 2) << line;
        ASSERT_EQ(i, next[t]) << "thread " << t << " out of order or missing: " << line;
        const std::string tail = " " + std::string(i % 50, '*');
        ASSERT_TRUE(line.ends_with(tail)) << line;
        ++next[t];
        ++found;
    }
    EXPECT_EQ(found, threads * perThread);
}

}  // namespace
}  // namespace vexo

// One file for every line: the default folder's writer is made here with room for them all.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    vexo::VexoLogWriter::shared(
        std::make_shared<vexo::VexoLogFileManager>(vexo::Bundle::main(), ""),
        vexo::LogFileLimits{.maximumFileSize = 64 * 1024 * 1024,
                            .logFilesDiskQuota = 64 * 1024 * 1024});
    return RUN_ALL_TESTS();
}
