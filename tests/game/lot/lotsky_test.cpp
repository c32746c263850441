// The sky behind the lot: the disc's table read (and refused whole when it cannot be trusted), and the two
// colours blended by the hour, wrapping past midnight, and greyed by the rain window's dimming.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "byte_builders.h"
#include "data/e_quickdata.h"
#include "heap_test_support.h"
#include "lot/lotsky.h"
#include "quickdata_builders.h"

namespace lotsky_test {

using namespace quicktest;
using streamtest::ByteStream;

// One record's seven floats: the hour, the background, the second colour.
using Record = std::vector<f32>;

// Quick data of one element (by default the sky's) holding the records, each `recordSize` bytes.
class SkyTable {
public:
    // Builds the image with its element and record area, writes the floats into that area, then
    // reads the result back through ERQuickData, so that the tests meet the table as loaded quick
    // data.
    SkyTable(const std::vector<Record>& records, u32 recordSize = LotSky::kRecordBytes,
             const char* element = LotSky::kElementName)
    {
        Area image = Image({ElementSpec{element, {}, u32(records.size()), recordSize}});
        // The big-endian word 28 bytes into the image links to the records. It carries the bias
        // kLink, which is subtracted to get an offset into the image.
        const u8* p = image.bytes.data() + 24 + 4;
        const u32 start = ((u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | p[3]) - kLink;
        // The inner bound drops floats that do not fit the record instead of letting them run into
        // the next one: a recordSize of 24 stops after w = 5, so the seventh float is not written.
        for (size_t r = 0; r < records.size(); ++r)
            for (size_t w = 0; w < records[r].size() && (w + 1) * 4 <= recordSize; ++w) {
                u32 bits = 0;
                // Copying the bits keeps a NaN's pattern as it is, and the word can then be stored
                // in the image's byte order.
                std::memcpy(&bits, &records[r][w], 4);
                WriteBE32(image.bytes, u32(start + r * recordSize + w * 4), bits);
            }
        const Bytes resource = Resource(image);
        data = new ERQuickData();
        ByteStream stream(resource);
        data->Read(&stream, 0);
    }
    // The table owns its quick data and destroys it here. Copying is deleted because two tables
    // would destroy the same data.
    ~SkyTable() { data->Destroy(); }
    SkyTable(const SkyTable&) = delete;
    SkyTable& operator=(const SkyTable&) = delete;

    ERQuickData* data;
};

class LotSkyTest : public testing::Test {
protected:
    // The heaps are set up before a test builds a SkyTable. The LotSkyEvaluate tests make their
    // keys directly, without quick data, and so do without this fixture.
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        heaptest::GiveHeap(EHeap::GetVMHeap(), 1u << 20);
    }
};

const Record kMidnight = {0.0f, 0.0f, 0.0f, 0.2f, 0.0f, 0.0f, 0.0f};
const Record kMorning = {6.0f, 0.4f, 0.6f, 0.8f, 1.0f, 0.5f, 0.0f};
const Record kNoon = {12.0f, 0.6f, 0.8f, 1.0f, 1.0f, 1.0f, 1.0f};

TEST_F(LotSkyTest, AGoodTableReadsBackKeyByKey)
{
    SkyTable table({kMidnight, kMorning, kNoon});
    ASSERT_NE(table.data->GetImage(), nullptr);
    std::vector<LotSkyKey> keys;
    ASSERT_TRUE(LotSky::Read(*table.data, &keys));
    ASSERT_EQ(keys.size(), 3u);
    const Record* records[] = {&kMidnight, &kMorning, &kNoon};
    for (size_t k = 0; k < keys.size(); ++k) {
        EXPECT_EQ(keys[k].hour, (*records[k])[0]) << k;
        // The six colour floats follow the hour, three to a colour: c = 4 is colours[1][1], read
        // from record float 5. The values are compared exactly, as reading must not change them.
        for (u32 c = 0; c < 6; ++c)
            EXPECT_EQ(keys[k].colours[c / 3][c % 3], (*records[k])[1 + c]) << k << " " << c;
    }
}

// A table the reader cannot trust is no table: every one of these leaves the keys empty (and empties keys read
// before), so that the lot keeps a black sky instead of one from garbage.
TEST_F(LotSkyTest, ATableTheReaderCannotTrustIsRefusedWhole)
{
    // A NaN compares false with every number, so a check written as "below 0 or above the limit"
    // would let it through. It needs rows of its own.
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    // Each row breaks one rule in a table that is otherwise good. Together they pin the rules: the
    // right element name, at least one record, room for seven floats, hours from 0 to below 24 in
    // strictly ascending order, and colours from 0 to 1.
    struct Case {
        const char*         what;
        std::vector<Record> records;
        u32                 recordSize;
        const char*         element;
    } const cases[] = {
        {"another element's name", {kMidnight, kNoon}, LotSky::kRecordBytes, "SkyKey"},
        {"no records", {}, LotSky::kRecordBytes, LotSky::kElementName},
        {"records a float short", {kMidnight, kNoon}, LotSky::kRecordBytes - 4, LotSky::kElementName},
        {"hours not ascending", {kNoon, kMorning}, LotSky::kRecordBytes, LotSky::kElementName},
        {"an hour twice", {kMorning, kMorning}, LotSky::kRecordBytes, LotSky::kElementName},
        {"a negative hour", {{-1.0f, 0, 0, 0, 0, 0, 0}, kNoon}, LotSky::kRecordBytes, LotSky::kElementName},
        {"the hour 24", {kMidnight, {24.0f, 0, 0, 0, 0, 0, 0}}, LotSky::kRecordBytes, LotSky::kElementName},
        {"a NaN hour", {kMidnight, {nan, 0, 0, 0, 0, 0, 0}}, LotSky::kRecordBytes, LotSky::kElementName},
        {"a colour above 1", {kMidnight, {6.0f, 0, 0, 0, 0, 1.5f, 0}}, LotSky::kRecordBytes, LotSky::kElementName},
        {"a negative colour", {{0.0f, -0.1f, 0, 0, 0, 0, 0}}, LotSky::kRecordBytes, LotSky::kElementName},
        {"a NaN colour", {{0.0f, 0, 0, 0, 0, 0, nan}}, LotSky::kRecordBytes, LotSky::kElementName},
    };
    for (const Case& c : cases) {
        SkyTable table(c.records, c.recordSize, c.element);
        // The quick data itself must load, so that the refusal below comes from LotSky::Read and
        // not from a missing image.
        ASSERT_NE(table.data->GetImage(), nullptr) << c.what;
        std::vector<LotSkyKey> keys(2);
        EXPECT_FALSE(LotSky::Read(*table.data, &keys)) << c.what;
        EXPECT_TRUE(keys.empty()) << c.what;
    }
    // The loop runs to kMaxKeys inclusive and so makes one record too many. Quarter hours are
    // exact in a float, which keeps the hours strictly ascending.
    std::vector<Record> many;
    for (u32 k = 0; k <= LotSky::kMaxKeys; ++k)
        many.push_back({f32(k) * 0.25f, 0, 0, 0, 0, 0, 0});
    SkyTable tooMany(many);
    std::vector<LotSkyKey> keys;
    EXPECT_FALSE(LotSky::Read(*tooMany.data, &keys)) << "more keys than a day's table holds";
    // The first table already has its own copy of the records, so dropping one here affects just
    // the second, which holds exactly kMaxKeys and must be accepted.
    many.pop_back();
    SkyTable full(many);
    EXPECT_TRUE(LotSky::Read(*full.data, &keys));
    EXPECT_EQ(keys.size(), size_t(LotSky::kMaxKeys));
}

TEST_F(LotSkyTest, LongerRecordsKeepTheirFirstSevenFloats)
{
    // The eighth float, 99, would be refused as a colour. The table is still accepted, so what
    // follows the seventh float is neither checked nor stored.
    SkyTable table({{6.0f, 0.4f, 0.6f, 0.8f, 1.0f, 0.5f, 0.0f, 99.0f}}, LotSky::kRecordBytes + 4);
    std::vector<LotSkyKey> keys;
    ASSERT_TRUE(LotSky::Read(*table.data, &keys));
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].hour, 6.0f);
    EXPECT_EQ(keys[0].colours[1][1], 0.5f);
}

// Makes a key straight from a record without the checks of LotSky::Read, so the caller must pass
// seven floats with sensible values.
LotSkyKey Key(const Record& r)
{
    LotSkyKey key;
    key.hour = r[0];
    for (u32 c = 0; c < 6; ++c)
        key.colours[c / 3][c % 3] = r[1 + c];
    return key;
}

// The keys at 0:00, 6:00 and 12:00: between two keys the colours run linearly from one to the other; after the
// last key they run back to the first, taken as 24:00.
TEST(LotSkyEvaluate, TheColoursBlendBetweenTheKeysEitherSideOfTheHourAndWrapPastMidnight)
{
    const std::vector<LotSkyKey> keys = {Key(kMidnight), Key(kMorning), Key(kNoon)};
    // At 7.5 the hour is a quarter of the way from 6 to 12, so background red is 0.4 + 0.2 * 0.25
    // = 0.45. At 23 it is 11/12 of the way from 12 to 24, so red falls from 0.6 towards 0 and
    // reaches 0.05, while blue goes from 1.0 towards 0.2 and reaches 0.2667.
    struct Case {
        f32 hour;
        f32 background[3];
        f32 second[3];
    } const cases[] = {
        {0.0f, {0.0f, 0.0f, 0.2f}, {0.0f, 0.0f, 0.0f}},
        {3.0f, {0.2f, 0.3f, 0.5f}, {0.5f, 0.25f, 0.0f}},
        {6.0f, {0.4f, 0.6f, 0.8f}, {1.0f, 0.5f, 0.0f}},
        {7.5f, {0.45f, 0.65f, 0.85f}, {1.0f, 0.625f, 0.25f}},
        {12.0f, {0.6f, 0.8f, 1.0f}, {1.0f, 1.0f, 1.0f}},
        {18.0f, {0.3f, 0.4f, 0.6f}, {0.5f, 0.5f, 0.5f}},   // halfway from noon to the next midnight
        {23.0f, {0.05f, 0.0666667f, 0.2666667f}, {0.0833333f, 0.0833333f, 0.0833333f}},
    };
    for (const Case& c : cases) {
        f32 out[2][3] = {};
        LotSky::Evaluate(keys, c.hour, 0.0f, out);
        for (u32 i = 0; i < 3; ++i) {
            EXPECT_NEAR(out[0][i], c.background[i], 1e-5f) << c.hour << " h, background " << i;
            EXPECT_NEAR(out[1][i], c.second[i], 1e-5f) << c.hour << " h, second " << i;
        }
    }
}

TEST(LotSkyEvaluate, DimmingGreysBothColoursTowardsTheirLuminanceAndNoKeysLeaveTheColoursAlone)
{
    // With a single key the blend runs from that key to itself, so the hour 9 gives the colours of
    // 6:00.
    const std::vector<LotSkyKey> keys = {Key(kMorning)};
    f32 out[2][3] = {};
    LotSky::Evaluate(keys, 9.0f, 1.0f, out);
    // The background's grey is 0.12 + 0.354 + 0.088 = 0.562. The second colour's is 0.3 + 0.295 =
    // 0.595, with no blue term because its blue is 0.
    const f32 backgroundGrey = 0.3f * 0.4f + 0.59f * 0.6f + 0.11f * 0.8f;
    const f32 secondGrey = 0.3f * 1.0f + 0.59f * 0.5f;
    for (u32 i = 0; i < 3; ++i) {
        EXPECT_NEAR(out[0][i], backgroundGrey, 1e-5f) << "one key holds all day; fully dimmed it is grey";
        EXPECT_NEAR(out[1][i], secondGrey, 1e-5f);
    }
    // `out` still holds the full grey of the call before. The expected blue, 0.8 + (0.562 - 0.8) *
    // 0.5 = 0.681, starts from the key's 0.8, so Evaluate must overwrite the colours and not blend
    // onto them.
    LotSky::Evaluate(keys, 9.0f, 0.5f, out);
    EXPECT_NEAR(out[0][2], 0.8f + (backgroundGrey - 0.8f) * 0.5f, 1e-5f) << "half dimmed: halfway to grey";

    // Without keys Evaluate writes nothing, so a caller that wants black has to set it before the
    // call.
    f32 untouched[2][3] = {{0.25f, 0.5f, 0.75f}, {1.0f, 1.0f, 1.0f}};
    LotSky::Evaluate({}, 9.0f, 0.0f, untouched);
    EXPECT_EQ(untouched[0][1], 0.5f);
    EXPECT_EQ(untouched[1][0], 1.0f);
}

} // namespace lotsky_test
