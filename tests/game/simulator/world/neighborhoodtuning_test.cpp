// The neighbourhood tuning read from tuning table 4 of the global object resource file: each value from the
// table or its default, the money for a new family truncated toward zero and held inside the 32-bit range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "../../support/objectdata_test_support.h"
#include "../../support/tuning_builders.h"
#include "simulator/world/neighborhood.h"

using namespace objtest;
using namespace tunetest;

namespace neighborhoodtuning_test {

// Each case stores a tuning table with chosen entries in a global resource file, runs the read and
// compares the two resulting values. The file also holds a decoy table 1, and a case may store its
// own table under an id other than 4, so both the choice of table and the fallback are covered.
// The tuning values are static, so the fixture resets them before and after each case. Otherwise a
// value read by one case could pass for a default in the next.
struct Case {
    const char*        label;
    s32                tableId;        // the id the table is stored under
    std::optional<f32> architecture;   // absent: the table lacks the name
    std::optional<f32> money;
    f32                expectedArchitecture;
    s32                expectedMoney;
};

class NeighborhoodTuningTable : public ObjectDataFixture, public testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        ObjectDataFixture::SetUp();
        NeighborhoodTuning::Reset();
    }
    void TearDown() override
    {
        NeighborhoodTuning::Reset();
        ObjectDataFixture::TearDown();
    }
};

TEST_P(NeighborhoodTuningTable, ValuesComeFromTable4OfTheGlobalFile)
{
    const Case c = GetParam();
    // The entries and the table id are static so that the lambda below, which captures nothing,
    // can use them. They persist between cases and must be refilled each time.
    static std::vector<TuningEntry> entries;
    entries.clear();
    if (c.architecture)
        entries.push_back({"architecture value multiplier", *c.architecture});
    if (c.money)
        entries.push_back({"money for new family", *c.money});
    static s32 tableId;
    // This is an assignment because a static initialiser would run for the first case only.
    tableId = c.tableId;
    Kins kins;
    Source first;
    first.definitions = {{0x11110005, 1, 4}};
    Source global;
    global.extra = [](Area& image, u32 record) {
        // Table 1 offers the same name with 1.0, so a read from the wrong table gives 1, which no
        // case expects.
        AddTuningTables(image, record, {{1, std::vector<TuningEntry>{{"money for new family", 1.0f}}},
                                        {tableId, entries}});
    };
    kins.sources = {first, global};
    kins.global = 1;
    Load(kins);
    // Sources are numbered from 0, so the global one is 1; a wrong index would make the value
    // checks meaningless.
    ASSERT_EQ(NeighborhoodTuning::GetResFileId(), 1);

    NeighborhoodTuning::Read();
    EXPECT_EQ(NeighborhoodTuning::GetArchitectureValueMultiplier(), c.expectedArchitecture);
    EXPECT_EQ(NeighborhoodTuning::GetMoneyForNewFamily(), c.expectedMoney);
}

// NaN compares false with both ends of the range, so a plain range check would let it through; 0
// is expected for it.
const f32 kNaN = std::numeric_limits<f32>::quiet_NaN();

// Truncation turns 12345.9 into 12345 and -250.5 into -250, where rounding down would give -251. A
// value of 3.0e9 is held at 2147483647. The lowest number is written as a subtraction because
// 2147483648 does not fit in an int. The last case stores its table under id 5, so both defaults,
// 0.7 and 20000, apply.
INSTANTIATE_TEST_SUITE_P(
    Cases, NeighborhoodTuningTable,
    testing::Values(Case{"Both", 4, 0.5f, 30000.0f, 0.5f, 30000},
                    Case{"MoneyOnly", 4, std::nullopt, 12345.9f, 0.7f, 12345},
                    Case{"ArchitectureOnly", 4, 1.25f, std::nullopt, 1.25f, 20000},
                    Case{"NegativeFraction", 4, 0.0f, -0.75f, 0.0f, 0},
                    Case{"Negative", 4, 0.0f, -250.5f, 0.0f, -250},
                    Case{"NotANumber", 4, 0.0f, kNaN, 0.0f, 0},
                    Case{"AboveTheRange", 4, 0.0f, 3.0e9f, 0.0f, 2147483647},
                    Case{"BelowTheRange", 4, 0.0f, -3.0e9f, 0.0f, -2147483647 - 1},
                    Case{"NoTable4", 5, 0.5f, 30000.0f, 0.7f, 20000}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.label); });

} // namespace neighborhoodtuning_test
