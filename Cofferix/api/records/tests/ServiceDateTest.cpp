/*
 * Pins down the text form of dates at three levels: the plain read and write functions, the
 * generic value reader, and a whole record. Any accepted offset is folded into a UTC instant in
 * whole seconds, and writing always uses +0000. The plain reader reports bad text with an empty
 * optional, while the JSON reader throws DecodingError.
 */
#include <chrono>
#include <optional>

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"
#include "api/records/ServiceDate.h"

namespace api {
namespace {

using namespace std::chrono;

struct DateCase {
    const char* name;
    const char* text;
    // Empty when the text must be refused.
    std::optional<sys_seconds> instant;
};

// 2024-05-01 13:45:10 UTC.
constexpr sys_seconds kInstant = sys_days{2024y / May / 1} + 13h + 45min + 10s;

class ServiceDates : public ::testing::TestWithParam<DateCase> {};

TEST_P(ServiceDates, Read) {
    EXPECT_EQ(readServiceDate(GetParam().text), GetParam().instant);
}

// An offset is subtracted from the local time: 15:45:10 at +02:00 and 08:15:10 at -0530 are both
// 13:45:10 UTC, while 13:45:10 at +0200 is 11:45:10 UTC. 2023 is not a leap year, so its 29
// February is refused and not rolled over to March. Row names become test names, so they must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceDates,
    ::testing::Values(DateCase{"Utc", "2024-05-01T13:45:10+0000", kInstant},
                      DateCase{"Zulu", "2024-05-01T13:45:10Z", kInstant},
                      DateCase{"ColonOffset", "2024-05-01T15:45:10+02:00", kInstant},
                      DateCase{"PlainOffset", "2024-05-01T15:45:10+0200", kInstant},
                      DateCase{"WestOffset", "2024-05-01T08:15:10-0530", kInstant},
                      DateCase{"OffsetMovesTheInstant", "2024-05-01T13:45:10+0200", kInstant - 2h},
                      DateCase{"NoOffset", "2024-05-01T13:45:10", std::nullopt},
                      DateCase{"FractionalSecond", "2024-05-01T13:45:10.5+0000", std::nullopt},
                      DateCase{"SpaceForT", "2024-05-01 13:45:10+0000", std::nullopt},
                      DateCase{"NoSuchDay", "2023-02-29T13:45:10+0000", std::nullopt},
                      DateCase{"Hour24", "2024-05-01T24:00:00+0000", std::nullopt},
                      DateCase{"TrailingText", "2024-05-01T13:45:10+0000x", std::nullopt},
                      DateCase{"ShortOffset", "2024-05-01T13:45:10+02", std::nullopt},
                      DateCase{"Empty", "", std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(ServiceDate, WritesUtcWithPlusZeroOffset) {
    EXPECT_EQ(writeServiceDate(kInstant), "2024-05-01T13:45:10+0000");
    EXPECT_EQ(writeServiceDate(sys_seconds{}), "1970-01-01T00:00:00+0000");
    // Going back 36 hours gives 2024-04-30T01:45:10, so the round trip also crosses a month
    // boundary.
    EXPECT_EQ(readServiceDate(writeServiceDate(kInstant - 36h)), kInstant - 36h);
}

TEST(ServiceDate, IsAValueTypeOfTheReader) {
    EXPECT_EQ(readValue<sys_seconds>(nlohmann::json("2024-05-01T13:45:10Z"), "d"), kInstant);
    EXPECT_THROW(readValue<sys_seconds>(nlohmann::json("yesterday"), "d"), DecodingError);
    // A number is refused even though it could be taken for seconds since the epoch: dates are
    // text only.
    EXPECT_THROW(readValue<sys_seconds>(nlohmann::json(1714571110), "d"), DecodingError);
}

// A record with one date member, coded like every record of the application.
struct DatedRecord {
    sys_seconds when;

    static DatedRecord read(const JsonObjectReader& reader) {
        return {reader.required<sys_seconds>("when")};
    }
    void write(JsonObjectWriter& writer) const { writer.required("when", when); }
};

TEST(SharedJsonCoders, DatesHaveOneTextFormWithoutFractions) {
    // The record's member holds whole seconds: the fraction goes when the date is stored in it.
    const auto instant = sys_days{2024y / March / 5} + 14h + 7min + 9s + 750ms;
    // Rounds down from 9.750 to 9 seconds. The explicit floor is needed because chrono does not
    // convert milliseconds to seconds implicitly.
    const DatedRecord record{floor<seconds>(instant)};
    const nlohmann::json written = writeValue(record);
    EXPECT_EQ(written.dump(), R"({"when":"2024-03-05T14:07:09+0000"})");
    // The string from dump() lives until the end of the full expression, so the view into it stays
    // valid while decoding.
    EXPECT_EQ(decodeJson<DatedRecord>(std::string_view(written.dump())).when,
              sys_days{2024y / March / 5} + 14h + 7min + 9s);
    EXPECT_THROW(decodeJson<DatedRecord>(std::string_view(R"({"when":"5 March 2024"})")),
                 DecodingError);
}

}  // namespace
}  // namespace api
