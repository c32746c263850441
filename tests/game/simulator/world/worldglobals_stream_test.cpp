// The globals' 'SIMI' record: its stored layout, the round trip, and what a load resets.
#include "worldglobals_fixture.h"

#include "../../support/recon_bytes.h"
#include "simulator/core/reconblob.h"
#include "../../support/recording_object.h"

namespace worldglobals_stream_test {

using recontest::Bytes;
using recontest::LE;

u32 gGodMode = 0;
s16 gLotWord = 0;

WorldGlobalsHooks StreamHooks()
{
    WorldGlobalsHooks hooks{};
    hooks.godMode = [] { return gGodMode; };
    hooks.languageIndex = []() -> s16 { return 6; };
    hooks.lotWord = [] { return gLotWord; };
    return hooks;
}

// The stored size of the record: 48 globals, tick counter, pass cursor, seven 32-bit values, and six day
// records of a presence word and eight amounts.
constexpr u32 kRecordBytes = 48 * 2 + 4 + 2 + 7 * 4 + 6 * (4 + 8 * 4);
constexpr u32 kFundsAt = 96 + 4 + 2;
constexpr u32 kPendingAt = kFundsAt + 12;
constexpr u32 kLedgerAt = kFundsAt + 7 * 4;

class StreamTest : public WorldGlobalsTest {
protected:
    void SetUp() override
    {
        WorldGlobalsTest::SetUp();
        gGodMode = 0;
        gLotWord = 0;
        WorldGlobals::SetHooks(StreamHooks());
    }

    // The record as a Recon blob's stream would hold it (without the 12-byte header).
    Bytes Save(u32 version = WorldGlobals::kSaveVersion)
    {
        WorldGlobalsRecord record(globals);
        ResourceBlob* blob = ReconBlob::FromObject(record, version);
        EXPECT_NE(blob, nullptr);
        if (blob == nullptr)
            return {};
        EXPECT_EQ(recontest::ReadLE32At(Bytes(blob->data, blob->data + 12), 8), kWorldGlobalsTypeId);
        Bytes bytes(blob->data + kReconBlobHeaderBytes, blob->data + blob->size);
        FreeResourceBlob(blob);
        return bytes;
    }

    // Loads a record's bytes into the globals; the Recon pass's result.
    s32 Load(const Bytes& bytes, u32 version)
    {
        Bytes data = LE().u32v(0).u32v(version).u32v(kWorldGlobalsTypeId).raw(bytes).bytes;
        ResourceBlob blob{u32(data.size()), data.data(), 0};
        WorldGlobalsRecord record(globals);
        u32 stored = 0;
        s32 result = ReconBlob::ReadInto(record, blob, &stored);
        EXPECT_EQ(stored, version);
        return result;
    }
};

TEST_F(StreamTest, ARecordAtVersionNinetySevenRoundTrips)
{
    Run();
    for (s32 n = 0; n < 48; ++n)
        globals.SetGlobal(n, s16(100 + n * 3));
    globals.SetGlobal(kGlobalSpeedAfterLoad, -2);
    globals.SetGlobal(kGlobalMonth, 9);
    globals.SetGlobal(kGlobalPauseBits, 0);   // a running clock, every object scheduled
    globals.SetGlobal(kGlobalLot, 0);
    globals.SetFunds(54321);
    globals.ApplyPendingFunds();
    globals.SetFunds(54321 + 700);   // pending 700
    globals.SetValueA(123456);
    globals.SetValueB(654321);
    globals.SetValueC(77);
    globals.Spend(1, 11);
    globals.Spend(6, -5);
    for (int day = 0; day < 3; ++day) {
        globals.Spend(2, 1000 + day);
        SetClock(23, 59, 58);
        globals.WorldTick();
    }
    globals.SetGlobal(kGlobalSpeedAfterLoad, -2);
    Random::SetSeed(0xABCDEF01);
    const u32 ticks = globals.GetTickCount();
    ASSERT_GT(ticks, 1u);
    s16 before[48];
    for (s32 n = 0; n < 48; ++n)
        before[n] = globals.GetGlobal(n);
    LedgerRecord today{}, days[5]{};
    globals.GetCurrentDayRecord(&today);
    for (s32 k = 0; k < 5; ++k)
        globals.GetHistoryRecord(k, &days[k]);
    const s32 funds = globals.GetFunds();
    const s32 pending = globals.GetPendingFunds();

    Bytes saved = Save();
    ASSERT_EQ(saved.size(), kRecordBytes);
    EXPECT_EQ(recontest::ReadLE32At(saved, 96), ticks);
    EXPECT_EQ(s32(recontest::ReadLE32At(saved, kFundsAt)), funds);
    EXPECT_EQ(s32(recontest::ReadLE32At(saved, kPendingAt)), pending);

    // A fresh house, with other live values for what a load keeps from before it.
    WorldGlobals loaded;
    loaded.Init();
    loaded.SetGlobal(kGlobal39, 5);
    loaded.SetGlobal(kGlobalPauseBits, 2);
    loaded.SetGlobal(kGlobalFlags25, 16);
    Random::SetSeed(1);
    gLotWord = 41;
    {
        Bytes data = LE().u32v(0).u32v(97).u32v(kWorldGlobalsTypeId).raw(saved).bytes;
        ResourceBlob blob{u32(data.size()), data.data(), 0};
        WorldGlobalsRecord record(loaded);
        ASSERT_EQ(ReconBlob::ReadInto(record, blob, nullptr), 0);
    }

    for (s32 n = 0; n < 48; ++n) {
        switch (n) {
        case kGlobalPauseBits: EXPECT_EQ(loaded.GetGlobal(n), 3); break;   // kept bit 1, plus paused
        case kGlobalFlags25:   EXPECT_EQ(loaded.GetGlobal(n), 16); break;  // the live value stays
        case kGlobal39:        EXPECT_EQ(loaded.GetGlobal(n), 5); break;
        case kGlobal42:        EXPECT_EQ(loaded.GetGlobal(n), 255); break;
        case kGlobalLanguage:  EXPECT_EQ(loaded.GetGlobal(n), 6); break;
        case kGlobal12:        EXPECT_EQ(loaded.GetGlobal(n), 4); break;
        case kGlobalDaysInMonth: EXPECT_EQ(loaded.GetGlobal(n), 30); break;
        case kGlobalLotWord:   EXPECT_EQ(loaded.GetGlobal(n), 41); break;
        case kGlobalSpeed:     EXPECT_EQ(loaded.GetGlobal(n), -2); break;  // the speed to apply after a load
        case kGlobalValueBLow: EXPECT_EQ(loaded.GetGlobal(n), 4321); break;
        case kGlobalValueBHigh: EXPECT_EQ(loaded.GetGlobal(n), 65); break;
        case kGlobalValueALow: EXPECT_EQ(loaded.GetGlobal(n), 3456); break;
        case kGlobalValueAHigh: EXPECT_EQ(loaded.GetGlobal(n), 12); break;
        case kGlobalCheatsLow:
        case kGlobalCheatsHigh: break;   // refreshed from the registry when read
        default:               EXPECT_EQ(loaded.GetGlobal(n), before[n]) << n; break;
        }
    }
    EXPECT_EQ(loaded.GetTickCount(), 1u);
    EXPECT_EQ(loaded.GetFunds(), funds);
    EXPECT_EQ(loaded.GetPendingFunds(), pending);
    EXPECT_EQ(loaded.GetValueA(), 123456u);
    EXPECT_EQ(loaded.GetValueB(), 654321u);
    EXPECT_EQ(loaded.GetValueC(), 77u);
    EXPECT_EQ(Random::GetSeed(), 0xABCDEF01u);   // the general state comes back with the house
    LedgerRecord got{};
    loaded.GetCurrentDayRecord(&got);
    EXPECT_EQ(std::vector<s32>(got.amounts, got.amounts + 8), std::vector<s32>(today.amounts, today.amounts + 8));
    for (s32 k = 0; k < 5; ++k) {
        loaded.GetHistoryRecord(k, &got);
        EXPECT_EQ(std::vector<s32>(got.amounts, got.amounts + 8),
                  std::vector<s32>(days[k].amounts, days[k].amounts + 8))
            << k;
    }
    EXPECT_NE(loaded.IsPaused(), 0u);
    EXPECT_FLOAT_EQ(loaded.GetSpeedMultiplier(), 0.0f);

    // Saving the loaded house gives the same bytes but for what the load reset.
    Bytes again;
    {
        WorldGlobalsRecord record(loaded);
        ResourceBlob* blob = ReconBlob::FromObject(record, 97);
        ASSERT_NE(blob, nullptr);
        again.assign(blob->data + kReconBlobHeaderBytes, blob->data + blob->size);
        FreeResourceBlob(blob);
    }
    EXPECT_EQ(Bytes(again.begin() + kFundsAt, again.end()), Bytes(saved.begin() + kFundsAt, saved.end()));
}

TEST_F(StreamTest, TheStoredLayoutIsLittleEndianFieldByField)
{
    // A version-63 record written by hand, its day records with presence word 0 (seven amounts).
    LE record;
    for (s32 n = 0; n < 48; ++n)
        record.u16v(u16(n == kGlobalHour ? 20 : n == kGlobalSpeedAfterLoad ? u16(-3) : 0));
    record.u32v(999).u16v(6);                           // tick counter, pass cursor
    record.u32v(1500).u32v(0x11111111).u32v(0x22222222)  // funds, simulation and general random states
        .u32v(u32(-200)).u32v(1).u32v(20000).u32v(30001); // pending, values C, B, A
    for (s32 day = 0; day < 6; ++day) {
        record.u32v(0);
        for (s32 c = 0; c < 7; ++c)
            record.u32v(u32(day * 10 + c));
    }
    ASSERT_EQ(Load(record.bytes, 63), 0);
    EXPECT_EQ(globals.GetGlobal(kGlobalHour), 20);
    EXPECT_EQ(globals.GetPassCursor(), 6u);
    EXPECT_EQ(globals.GetTickCount(), 1u);
    EXPECT_EQ(globals.GetFunds(), 1500);
    EXPECT_EQ(globals.GetPendingFunds(), -200);
    EXPECT_EQ(Random::GetSeed(), 0x22222222u);
    EXPECT_EQ(globals.GetValueC(), 1u);
    EXPECT_EQ(globals.GetValueB(), 20000u);
    EXPECT_EQ(globals.GetValueA(), 30001u);
    EXPECT_EQ(globals.GetGlobal(kGlobalValueAHigh), 3);
    EXPECT_EQ(globals.GetGlobal(kGlobalValueALow), 1);
    LedgerRecord day{};
    globals.GetCurrentDayRecord(&day);
    EXPECT_EQ(day.amounts[6], 6);
    EXPECT_EQ(day.amounts[7], 0);
    globals.GetHistoryRecord(4, &day);
    EXPECT_EQ(day.amounts[0], 50);
    EXPECT_EQ(day.amounts[6], 56);
    // Version 63 is too old for the stored speed: normal speed.
    EXPECT_EQ(globals.GetSpeed(), 0);
    EXPECT_EQ(globals.GetGlobal(kGlobalSpeedAfterLoad), 0);
    // The simulation's own random state was loaded too: the next pass draws from it.
    RecordingObject object;
    u32 seen = 0;
    object.onTick = [&seen](WorldObjectImpl&, u32) -> u32 {
        seen = Random::GetSeed();
        return 1;
    };
    Place(object, 6);
    Run();
    globals.WorldTick();
    EXPECT_EQ(seen, 0x11111111u);
}

TEST_F(StreamTest, OnLoadTheClockIsPausedKeepingOnlyTheLoadSurvivingBit)
{
    const s16 cases[][2] = {{0, 1}, {1, 1}, {2, 3}, {3, 3}, {6, 3}};   // live pause bits, after the load
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        globals.SetGlobal(kGlobalPauseBits, 0);
        Bytes saved = Save();   // the stored bits do not matter
        globals.SetGlobal(kGlobalPauseBits, c[0]);
        ASSERT_EQ(Load(saved, 97), 0);
        EXPECT_EQ(globals.GetGlobal(kGlobalPauseBits), c[1]);
        EXPECT_NE(globals.IsPaused(), 0u);
        EXPECT_EQ(globals.GetTickCount(), 1u);
    }
}

TEST_F(StreamTest, AnOldVersionOrAStoredSpeedOutsideTheRangeLoadsNormalSpeed)
{
    struct Case {
        u32 version;
        s16 storedSpeed;
        s16 speed;
    };
    const Case cases[] = {
        {97, -3, -3}, {97, -1, -1}, {97, 0, 0}, {64, -2, -2}, {63, -2, 0},
        {10, -1, 0},  {97, 1, 0},   {97, -4, 0}, {97, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " " << c.storedSpeed);
        globals.SetGlobal(kGlobalSpeedAfterLoad, c.storedSpeed);
        globals.SetGlobal(kGlobalSpeed, -3);
        Bytes saved = Save(c.version);
        recorder.heard.clear();
        ASSERT_EQ(Load(saved, c.version), 0);
        EXPECT_EQ(globals.GetSpeed(), c.speed);
        EXPECT_EQ(recorder.Count(kMsgSpeedChanged), 1u);   // the speed is set, not just stored
        globals.Resume();
        const f32 multiplier[] = {1.0f, 0.5f, 5.0f, 30.0f};
        EXPECT_FLOAT_EQ(globals.GetSpeedMultiplier(), multiplier[-c.speed]);
    }
}

TEST_F(StreamTest, SavingKeepsFundsAndPendingAsTheyAre)
{
    const Neighbor* listener = ListenOnLot();
    globals.SetFunds(10000);
    globals.ApplyPendingFunds();
    globals.SetFunds(10500);
    ASSERT_EQ(globals.GetPendingFunds(), 500);
    const s16 high = globals.GetGlobal(kGlobalFundsHigh);
    const s16 low = globals.GetGlobal(kGlobalFundsLow);
    const size_t events = EventsOnLot().size();
    ASSERT_GT(events, 0u);   // the rises above reached the lot
    const u16 remaining = listener->GetWantsFears().GetEntry(0).GetCount();

    Bytes saved = Save();   // a measure pass and a save pass
    EXPECT_EQ(globals.GetFunds(), 10000);
    EXPECT_EQ(globals.GetPendingFunds(), 500);
    EXPECT_EQ(globals.GetGlobal(kGlobalFundsHigh), high);
    EXPECT_EQ(globals.GetGlobal(kGlobalFundsLow), low);
    EXPECT_EQ(EventsOnLot().size(), events);
    EXPECT_EQ(listener->GetWantsFears().GetEntry(0).GetCount(), remaining);
    EXPECT_EQ(s32(recontest::ReadLE32At(saved, kFundsAt)), 10000);
    EXPECT_EQ(s32(recontest::ReadLE32At(saved, kPendingAt)), 500);

    // The money is all there after a load and a tick.
    globals.Init();
    ASSERT_EQ(Load(saved, 97), 0);
    EXPECT_EQ(globals.GetTotalFunds(), 10500);
    Run();
    globals.WorldTick();
    EXPECT_EQ(globals.GetFunds(), 10500);
}

TEST_F(StreamTest, AfterALoadTheMoneyGlobalsShowTheLoadedHousesTotal)
{
    globals.SetFunds(23456);   // the saved house: 23456 pending
    Bytes saved = Save();
    globals.Init();
    globals.SetFunds(70000);   // the house before the load still has money pending
    ASSERT_NE(globals.GetPendingFunds(), 0);
    ASSERT_EQ(Load(saved, 97), 0);
    EXPECT_EQ(globals.GetTotalFunds(), 23456);
    EXPECT_EQ(globals.GetGlobal(kGlobalFundsHigh), 2);
    EXPECT_EQ(globals.GetGlobal(kGlobalFundsLow), 3456);
}

TEST_F(StreamTest, ALoadedPendingAmountOverTheCapEndsAtTheCap)
{
    Bytes saved = Save();
    recontest::LE funds;
    funds.u32v(999989);
    std::copy(funds.bytes.begin(), funds.bytes.end(), saved.begin() + kFundsAt);
    recontest::LE pending;
    pending.u32v(50);
    std::copy(pending.bytes.begin(), pending.bytes.end(), saved.begin() + kPendingAt);
    ASSERT_EQ(Load(saved, 97), 0);
    ASSERT_EQ(globals.GetFunds(), 999989);
    ASSERT_EQ(globals.GetPendingFunds(), 50);
    Run();
    globals.WorldTick();
    EXPECT_EQ(globals.GetFunds(), 999999);
    EXPECT_EQ(globals.GetPendingFunds(), 0);
}

TEST_F(StreamTest, GodModeSetsBitFourOfGlobalTwentyFiveOnEveryPassWithoutGrowingIt)
{
    globals.SetGlobal(kGlobalFlags25, 0x21);
    gGodMode = 1;
    for (int pass = 0; pass < 5; ++pass)
        Save();
    EXPECT_EQ(globals.GetGlobal(kGlobalFlags25), 0x25);
    Bytes saved = Save();
    for (int pass = 0; pass < 3; ++pass)
        ASSERT_EQ(Load(saved, 97), 0);
    EXPECT_EQ(globals.GetGlobal(kGlobalFlags25), 0x25);
    // Without god_mode the bit is not taken away.
    gGodMode = 0;
    Save();
    EXPECT_EQ(globals.GetGlobal(kGlobalFlags25), 0x25);
}

TEST_F(StreamTest, AShortRecordFailsTheLoadAndLeavesTheClockUsable)
{
    globals.SetFunds(300);
    Bytes saved = Save();
    for (u32 size : {0u, 1u, 95u, 101u, kLedgerAt + 3, kRecordBytes - 1}) {
        SCOPED_TRACE(size);
        EXPECT_NE(Load(Bytes(saved.begin(), saved.begin() + size), 97), 0);
        EXPECT_NE(globals.IsPaused(), 0u);
        Run();
        globals.SetSpeed(0);
        Frame(0.05f);   // the clock still runs on whatever was read
        EXPECT_EQ(globals.GetTickCount(), 2u);
    }
}

} // namespace worldglobals_stream_test
