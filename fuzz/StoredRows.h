#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Rows of the SQLite files the sync engine reads back (journals, the icon cache), made from the
// fuzzer's bytes: each column value is null, a number, a text or a blob, often one of the
// well-formed values the readers expect so that whole records come about.
namespace fuzzsupport {

inline constexpr std::string_view kWellFormedTexts[] = {
    "",
    "11111111-1111-4111-8111-111111111111",
    "22222222-2222-4222-8222-222222222222",
    "0123456789abcdef0123456789abcdef01234567",
    "SHA1:0123456789abcdef0123456789abcdef01234567",
    "file",
    "directory",
    "docs",
    "docs/a.txt",
    "../up",
    "/absolute",
    "a//b",
    ".",
};

inline void bindValue(SQLite::Statement& statement, int index, FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange<int>(0, 6)) {
        case 0:
            statement.bind(index);
            break;
        case 1:
            statement.bind(index, input.ConsumeIntegral<std::int64_t>());
            break;
        case 2:
            statement.bind(index, input.ConsumeRandomLengthString(64));
            break;
        case 3: {
            const auto bytes =
                input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange(0, 40));
            statement.bind(index, bytes.data(), static_cast<int>(bytes.size()));
            break;
        }
        case 4: {
            const auto size = input.PickValueInArray({16, 32});
            auto bytes = input.ConsumeBytes<std::uint8_t>(size);
            bytes.resize(size);
            statement.bind(index, bytes.data(), static_cast<int>(bytes.size()));
            break;
        }
        case 5:
            statement.bind(index, input.ConsumeIntegralInRange<std::int64_t>(0, 4));
            break;
        default:
            statement.bind(index, std::string(input.PickValueInArray(kWellFormedTexts)));
            break;
    }
}

// Up to `most` rows into `table`, one value per column.
inline void insertRows(SQLite::Database& db, const std::string& table, int columns, int most,
                       FuzzedDataProvider& input) {
    std::string sql = "INSERT OR IGNORE INTO " + table + " VALUES (";
    for (int i = 1; i <= columns; ++i) {
        sql += (i > 1 ? ",?" : "?");
    }
    sql += ")";
    SQLite::Statement statement(db, sql);
    const int rows = input.ConsumeIntegralInRange(0, most);
    for (int row = 0; row < rows && input.remaining_bytes() > 0; ++row) {
        for (int column = 1; column <= columns; ++column) {
            bindValue(statement, column, input);
        }
        statement.exec();
        statement.reset();
        statement.clearBindings();
    }
}

// A folder of this process for the files of one input, emptied first; in memory where the
// system has a memory file system, as every input makes its files anew.
inline std::filesystem::path freshFolder(std::string_view name) {
    const std::filesystem::path shm("/dev/shm");
    const auto base =
        std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
    const auto folder =
        base / ("cofferix-fuzz-" + std::string(name) + "-" + std::to_string(::getpid()));
    // Gone with the process, as the run leaves nothing behind.
    static const struct RemovedAtExit {
        std::filesystem::path path;
        ~RemovedAtExit() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } removed{folder};
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace fuzzsupport
