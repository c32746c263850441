// The simulation globals: Init, the globals by number, speed and pause, funds, ledger and lot values.
#include "worldglobals_fixture.h"

#include <cstdint>
#include "../../support/recording_object.h"

namespace worldglobals_test {

using GlobalsTest = WorldGlobalsTest;

// The hook lambdas below read these when they are called, so a test changes what a hook reports by
// assigning here, without setting the hooks again. SetUp does not reset them: a test that depends
// on a value assigns it first.
u32 gCheatBits = 0;
u32 gGodMode = 0;

// The fixed answers are there to be recognised: the language index 3 comes back as kGlobalLanguage
// after Init. A test that wants these hooks sets them itself; the fixture's TearDown puts empty
// ones back.
WorldGlobalsHooks TestHooks()
{
    WorldGlobalsHooks hooks{};
    hooks.cheatBits = [] { return gCheatBits; };
    hooks.godMode = [] { return gGodMode; };
    hooks.languageIndex = []() -> s16 { return 3; };
    hooks.lotWord = []() -> s16 { return 12; };
    return hooks;
}

// SetUp has already called Init once, so this is a second Init over changed values: global 30 at
// 99 and funds of 1000 must both go back to 0. The hooks and the seed are set first because Init
// takes the language and the simulation's random state from them.
TEST_F(GlobalsTest, InitSetsTheStartingClockAndWords)
{
    WorldGlobals::SetHooks(TestHooks());
    Random::SetSeed(4242);
    DialogPrimitiveMode = 0;
    globals.SetGlobal(30, 99);
    globals.SetFunds(1000);
    globals.ApplyPendingFunds();
    globals.Init();

    struct Expect {
        s32 n;
        s16 value;
    };
    // Speed 0 with pause bits 1 is normal speed on a stopped clock, which is why the speed
    // multiplier is expected to be 0 further down and not 1.
    const Expect expected[] = {
        {kGlobalMonth, 6},   {kGlobalYear, 1997},         {kGlobalDay, 15},   {kGlobalHour, 1},
        {kGlobalPeriod, 2},  {kGlobalLanguage, 3},        {kGlobalSpeed, 0},  {kGlobalPauseBits, 1},
        {kGlobalSpeedAfterLoad, -1}, {kGlobal12, 4},      {kGlobal42, 255},   {kGlobal39, -1},
        {kGlobal20, 3},      {30, 0},                     {kGlobalMinute, 0},
    };
    for (const Expect& e : expected)
        EXPECT_EQ(globals.GetGlobal(e.n), e.value) << e.n;
    EXPECT_EQ(globals.GetFunds(), 0);
    EXPECT_EQ(globals.GetTotalFunds(), 0);
    EXPECT_EQ(globals.GetTickCount(), 0u);
    EXPECT_EQ(globals.GetValueC(), 3500u);
    EXPECT_EQ(globals.GetValueA(), 0u);
    EXPECT_EQ(globals.GetValueB(), 0u);
    EXPECT_EQ(globals.GetPassCursor(), 0u);
    EXPECT_NE(globals.IsPaused(), 0u);
    EXPECT_FLOAT_EQ(globals.GetSpeedMultiplier(), 0.0f);
    EXPECT_EQ(DialogPrimitiveMode, 4u);
    ASSERT_NE(globals.GetAuxObject(), nullptr);
    // The simulation's random state starts as the general one: the first draw of a tick shows it.
    RecordingObject object;
    u32 drawn = 0;
    // The draw is watched from inside an object's tick because the simulation's random state is in
    // place of the general one while the pass runs.
    object.onTick = [&drawn](WorldObjectImpl&, u32) -> u32 {
        drawn = Random::GetSeed();
        return 1;
    };
    Place(object, 1);
    // Init leaves the clock paused, so the object would not be ticked without this.
    Run();
    // Moves the general state away from 4242, so that a 4242 seen during the tick can only be the
    // copy Init took.
    Random::SetSeed(1);
    globals.WorldTick();
    EXPECT_EQ(drawn, 4242u);
}

TEST_F(GlobalsTest, TheAuxiliaryObjectIsMadeByInitAndDeletedWithTheGlobals)
{
    InfluenceSources* before = InfluenceSources::sInstance;
    {
        WorldGlobals* other = WorldGlobals::New();
        // Making the globals is not enough to have the auxiliary object: it stays null until Init,
        // so callers must not use it between the two.
        EXPECT_EQ(other->GetAuxObject(), nullptr);
        other->Init();
        EXPECT_NE(other->GetAuxObject(), nullptr);
        delete other;
    }
    EXPECT_EQ(InfluenceSources::sInstance, before);   // the fixture's globals made the first one
    EXPECT_EQ(InfluenceSources::sInstance, globals.GetAuxObject());
}

TEST_F(GlobalsTest, GlobalNumbersOutsideTheTableAreRefused)
{
    globals.SetGlobal(47, 5);   // the last one is writable by number
    const s32 outside[] = {-1, -32768, 48, 49, 1000, INT32_MIN, INT32_MAX};
    for (s32 n : outside) {
        SCOPED_TRACE(n);
        globals.SetGlobal(n, 1234);
        EXPECT_EQ(globals.GetGlobal(n), 0);
        // Starts as a non-null dummy that is not dereferenced, so the null check below proves that
        // a refused query clears the caller's pointer and does not just leave it alone.
        s16* address = reinterpret_cast<s16*>(std::uintptr_t(1));
        EXPECT_EQ(globals.GetGlobalAddress(n, &address), 0u);
        EXPECT_EQ(address, nullptr);
    }
    // No write landed anywhere else among the globals.
    for (s32 n = 0; n < 48; ++n) {
        // 46 and 47 are left out because reading them refreshes them from the cheat hook, so a
        // stray write would not show there.
        if (n != 46 && n != 47) {
            EXPECT_NE(globals.GetGlobal(n), 1234) << n;
        }
    }
}

TEST_F(GlobalsTest, TheAddressQueryRefusesTheReadOnlyGlobals)
{
    for (s32 n = 0; n < 48; ++n) {
        s16* address = nullptr;
        // Read-only holds for the address query alone: SetGlobal still takes number 47, as the
        // test above does.
        bool readOnly = n == 3 || n == 32 || n == 46 || n == 47;
        EXPECT_EQ(globals.GetGlobalAddress(n, &address), readOnly ? 0u : 1u) << n;
        if (!readOnly) {
            ASSERT_NE(address, nullptr);
            *address = s16(1000 + n);
            // Reading the value back by number shows that the address is that of the live global
            // and not of a copy.
            EXPECT_EQ(globals.GetGlobal(n), 1000 + n);
        }
    }
}

TEST_F(GlobalsTest, CheatGlobalsAreRefreshedFromTheRegistryWhenRead)
{
    WorldGlobals::SetHooks(TestHooks());
    // The 32 bits are split over two signed 16-bit globals: the low half 0xFFFF reads as -1 in 46,
    // the high half 0x0003 as 3 in 47.
    gCheatBits = 0x0003FFFF;
    EXPECT_EQ(globals.GetGlobal(46), s16(-1));
    EXPECT_EQ(globals.GetGlobal(47), 3);
    // Changed with no Init or SetGlobal in between, so the new values below can only come from the
    // read itself asking the hook.
    gCheatBits = 0x00000005;
    EXPECT_EQ(globals.GetGlobal(46), 5);
    EXPECT_EQ(globals.GetGlobal(47), 0);
    // Without a registry the bits read as 0.
    WorldGlobals::SetHooks(WorldGlobalsHooks{});
    EXPECT_EQ(globals.GetGlobal(46), 0);
}

TEST_F(GlobalsTest, SmallAccessorsReadTheirGlobals)
{
    globals.SetGlobal(kGlobal42, s16(0x2A5));   // bit 9 and low bits 0xA5
    EXPECT_EQ(globals.GetGlobal42Low(), 0xA5);
    EXPECT_EQ(globals.GetGlobal42Bit9(), 1);
    globals.SetGlobal(kGlobal42, 255);
    EXPECT_EQ(globals.GetGlobal42Bit9(), 0);
    globals.SetGlobal43(-7);
    globals.SetGlobal44(8);
    globals.SetGlobal45(9);
    EXPECT_EQ(globals.GetGlobal(43), -7);
    EXPECT_EQ(globals.GetGlobal(44), 8);
    EXPECT_EQ(globals.GetGlobal(45), 9);
    globals.SetMode(1);
    EXPECT_EQ(globals.GetGlobal(kGlobalMode), 1);
    EXPECT_EQ(globals.GetMode(), 1);
}

TEST_F(GlobalsTest, LotValuesAreMirroredIntoGlobals)
{
    // Each value is split in base 10000, which keeps both parts within a signed 16-bit global:
    // 1234567 gives 4567 in 33 and 123 in 34, and 98765 gives 8765 in 35 and 9 in 36. The getter
    // still answers the whole number.
    globals.SetValueB(1234567);
    globals.SetValueA(98765);
    EXPECT_EQ(globals.GetGlobal(33), 4567);
    EXPECT_EQ(globals.GetGlobal(34), 123);
    EXPECT_EQ(globals.GetGlobal(35), 8765);
    EXPECT_EQ(globals.GetGlobal(36), 9);
    globals.SetValueC(11);
    globals.SetValueD(22);
    EXPECT_EQ(globals.GetValueC(), 11u);
    EXPECT_EQ(globals.GetValueD(), 22u);
    EXPECT_EQ(globals.GetValueB(), 1234567u);
}

TEST_F(GlobalsTest, SpeedPauseAndResumeBroadcastAndResetTheAccumulator)
{
    Run();
    // A frame this short leaves time in the accumulator, so there is something for SetSpeed to
    // clear.
    Frame(0.03f);
    ASSERT_GT(globals.GetAccumulator(), 0.0f);
    // Speeds run from 0 down to -3, and the multiplier is looked up by speed, not computed from
    // it: -1 is half speed.
    globals.SetSpeed(-1);
    EXPECT_EQ(globals.GetSpeed(), -1);
    EXPECT_FLOAT_EQ(globals.GetAccumulator(), 0.0f);
    EXPECT_FLOAT_EQ(globals.GetSpeedMultiplier(), 0.5f);
    EXPECT_EQ(recorder.Count(kMsgSpeedChanged), 1u);

    globals.Pause();
    EXPECT_EQ(recorder.Count(kMsgSpeedChanged), 2u);
    EXPECT_EQ(globals.GetGlobal(kGlobalPauseBits), 1);
    globals.Pause();   // already paused: no second message
    EXPECT_EQ(recorder.Count(kMsgSpeedChanged), 2u);
    EXPECT_EQ(globals.IsPausedVirtual(), 1u);

    globals.Resume();
    EXPECT_EQ(recorder.Count(kMsgSpeedChanged), 3u);
    EXPECT_EQ(globals.IsPaused(), 0u);
    // The speed outlives a pause: Pause changes the pause bits and leaves the -1 set above, so
    // Resume has nothing to restore.
    EXPECT_FLOAT_EQ(globals.GetSpeedMultiplier(), 0.5f);
    globals.Resume();   // not paused: nothing to say
    EXPECT_EQ(recorder.Count(kMsgSpeedChanged), 3u);

    // Bit 1 of the pause bits holds the clock even after a resume.
    globals.SetGlobal(kGlobalPauseBits, 2);
    // Resume takes away bit 0 only. With the bits at 2 the clock stays stopped, and the multiplier
    // is 0 although the speed is still -1.
    globals.Resume();
    EXPECT_NE(globals.IsPaused(), 0u);
    EXPECT_EQ(globals.GetGlobal(kGlobalPauseBits), 2);
    EXPECT_FLOAT_EQ(globals.GetSpeedMultiplier(), 0.0f);
}

// ---- funds ----

TEST_F(GlobalsTest, PendingFundsEndAtTheCap)
{
    globals.SetFunds(999989);
    globals.ApplyPendingFunds();
    ASSERT_EQ(globals.GetFunds(), 999989);
    // 50 pending above the funds: SetFunds caps the pending amount already; a pending amount that got past
    // it (a loaded record) is capped when applied.
    globals.SetFunds(999989 + 50);
    // The cap is on the total, 999999, so of the 50 asked for only 999999 - 999989 = 10 become
    // pending.
    EXPECT_EQ(globals.GetPendingFunds(), 10);
    Run();
    // A tick moves the pending amount into the funds: 999989 + 10 = 999999.
    globals.WorldTick();
    EXPECT_EQ(globals.GetFunds(), 999999);
    EXPECT_EQ(globals.GetPendingFunds(), 0);
}

TEST_F(GlobalsTest, FundsOverTheCapLeaveTheFundsAndCapThePendingAmount)
{
    const Neighbor* listener = ListenOnLot();
    globals.SetFunds(999000);
    globals.ApplyPendingFunds();
    ASSERT_EQ(globals.GetFunds(), 999000);
    ASSERT_EQ(globals.GetPendingFunds(), 0);

    // The total is cut to 999999 and the funds stay as they are, so 999999 - 999000 = 999 goes to
    // pending. The two money globals show funds plus pending in base 10000, here 99 and 9999.
    globals.SetFunds(1000500);
    EXPECT_EQ(globals.GetFunds(), 999000);
    EXPECT_EQ(globals.GetPendingFunds(), 999);
    EXPECT_EQ(globals.GetGlobal(kGlobalFundsHigh), 99);
    EXPECT_EQ(globals.GetGlobal(kGlobalFundsLow), 9999);
    EXPECT_EQ(globals.GetTotalFunds(), 999999);
    size_t events = EventsOnLot().size();
    const u16 remaining = listener->GetWantsFears().GetEntry(0).GetCount();
    ASSERT_LT(remaining, kListenerCount);   // the rise above did reach the lot

    // Setting it again, or the capped total, changes nothing and passes no event.
    for (s32 total : {1000500, 999999}) {
        // Both totals come to the same capped 999999, so the pending amount does not rise, and it
        // takes a rise to pass events.
        globals.SetFunds(total);
        EXPECT_EQ(globals.GetFunds(), 999000);
        EXPECT_EQ(globals.GetPendingFunds(), 999);
        EXPECT_EQ(globals.GetGlobal(kGlobalFundsHigh), 99);
        EXPECT_EQ(globals.GetGlobal(kGlobalFundsLow), 9999);
        EXPECT_EQ(EventsOnLot().size(), events);
        EXPECT_EQ(listener->GetWantsFears().GetEntry(0).GetCount(), remaining);
    }
}

TEST_F(GlobalsTest, ARisingPendingAmountPassesTwoEventsToTheLot)
{
    const Neighbor* listener = ListenOnLot();
    // A reference, so each later check sees the live count, while the events vector is a copy that
    // has to be fetched again.
    const WantFear& want = listener->GetWantsFears().GetEntry(0);
    globals.SetFunds(123456);
    std::vector<WantFearEvent> events = EventsOnLot();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, 5764);
    EXPECT_EQ(events[1].kind, 47362);
    for (const WantFearEvent& event : events) {
        EXPECT_EQ(event.subject, 0);
        // The amount travels in hundreds, rounded down: 123456 gives 1234. After the spending and
        // the next rise, 124456 gives 1244.
        EXPECT_EQ(event.value, 1234);
    }
    EXPECT_EQ(want.GetCount(), kListenerCount - 1);   // the first event is the want's
    // Spending lowers the pending amount: no event.
    globals.Spend(0, 100);
    EXPECT_EQ(EventsOnLot().size(), 2u);
    EXPECT_EQ(want.GetCount(), kListenerCount - 1);
    EXPECT_EQ(globals.GetTotalFunds(), 123356);
    // Money coming in again raises it.
    globals.SetFunds(123456 + 1000);
    events = EventsOnLot();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2].kind, 5764);
    EXPECT_EQ(events[3].kind, 47362);
    EXPECT_EQ(events[3].value, 1244);
    EXPECT_EQ(want.GetCount(), kListenerCount - 2);
    // Without a neighbourhood the funds still change.
    gNeighborhood = nullptr;
    // The recording neighbourhood still exists but is no longer published, so its list stays at
    // four events while the total changes.
    globals.SetFunds(200000);
    EXPECT_EQ(globals.GetTotalFunds(), 200000);
    EXPECT_EQ(EventsOnLot().size(), 4u);
}

TEST_F(GlobalsTest, NegativeTotalsSplitTowardZero)
{
    // Division truncates toward zero and the remainder keeps the sign: -12345 gives -1 and -2345,
    // and -1 * 10000 - 2345 is the total again. Rounding down would give -2 and 7655.
    globals.SetFunds(-12345);
    EXPECT_EQ(globals.GetGlobal(kGlobalFundsHigh), -1);
    EXPECT_EQ(globals.GetGlobal(kGlobalFundsLow), -2345);
    EXPECT_EQ(globals.GetTotalFunds(), -12345);
}

// ---- ledger ----

TEST_F(GlobalsTest, SpendingBooksTheAmountUnderItsCategory)
{
    globals.SetFunds(1000);
    globals.ApplyPendingFunds();
    globals.Spend(2, 300);
    globals.Spend(2, 50);
    globals.Spend(7, -20);   // money in
    // A positive amount is money out and a negative one money in: 1000 - 300 - 50 + 20 = 670. The
    // ledger keeps the sign and adds up repeated bookings, so category 2 holds 350.
    EXPECT_EQ(globals.GetTotalFunds(), 670);
    LedgerRecord today{};
    globals.GetCurrentDayRecord(&today);
    EXPECT_EQ(today.amounts[2], 350);
    EXPECT_EQ(today.amounts[7], -20);
    EXPECT_EQ(today.amounts[0], 0);
}

TEST_F(GlobalsTest, SpendingUnderAnUnknownCategoryTakesTheMoneyButBooksNothing)
{
    globals.SetFunds(1000);
    globals.ApplyPendingFunds();
    const s32 outside[] = {-1, 8, 9, 100, INT32_MIN};
    // Valid categories are 0 to 7. Each of the five calls still takes its 10, which leaves 950.
    for (s32 category : outside)
        globals.Spend(category, 10);
    EXPECT_EQ(globals.GetTotalFunds(), 950);
    LedgerRecord record{};
    globals.GetCurrentDayRecord(&record);
    for (s32 amount : record.amounts)
        EXPECT_EQ(amount, 0);
    // The past days are checked as well, since a category outside the record could otherwise land
    // in a neighbouring one.
    for (s32 k = 0; k < 5; ++k) {
        globals.GetHistoryRecord(k, &record);
        for (s32 amount : record.amounts)
            EXPECT_EQ(amount, 0);
    }
}

TEST_F(GlobalsTest, HistoryDaysOutsideTheFiveAreRefused)
{
    globals.Spend(1, 5);
    Run();
    // One tick from here passes midnight, which closes today's record and makes it history day 0,
    // the newest.
    SetClock(23, 59, 58);
    globals.WorldTick();
    LedgerRecord record{};
    ASSERT_EQ(globals.GetHistoryRecord(0, &record), 1u);
    EXPECT_EQ(record.amounts[1], 5);
    for (s32 day : {-1, 5, 6, INT32_MAX, INT32_MIN}) {
        // A planted value: finding 0 afterwards shows that a refused query clears the caller's
        // record instead of leaving old amounts in it.
        record.amounts[1] = 77;
        EXPECT_EQ(globals.GetHistoryRecord(day, &record), 0u) << day;
        EXPECT_EQ(record.amounts[1], 0) << day;
    }
}

TEST_F(GlobalsTest, TheRecentSumIsTodayAndTheTwoNewestDays)
{
    Run();
    for (s32 day = 0; day < 4; ++day) {
        // The four days book 1000, 2000, 3000 and 4000, all different, so the sum tells which days
        // were counted.
        globals.Spend(4, 1000 * (day + 1));
        SetClock(23, 59, 58);
        globals.WorldTick();
    }
    globals.Spend(4, 7);
    LedgerRecord sum{};
    globals.SumRecentLedger(&sum);
    // Today's 7 plus history days 0 and 1, 4000 and 3000, make 7007; the 2000 and 1000 of the
    // older days stay out.
    EXPECT_EQ(sum.amounts[4], 7 + 4000 + 3000);
    EXPECT_EQ(sum.amounts[0], 0);

    // Clears today, the past days and the count of elapsed days together.
    globals.ClearLedger();
    EXPECT_EQ(globals.GetDaysElapsed(), 0);
    globals.SumRecentLedger(&sum);
    EXPECT_EQ(sum.amounts[4], 0);
    LedgerRecord oldest{};
    globals.GetHistoryRecord(4, &oldest);
    EXPECT_EQ(oldest.amounts[4], 0);
}

// ---- lookup errors ----

TEST_F(GlobalsTest, ALookupErrorSetsTreeErrorSixtySevenOnTheObjectAndReportsIt)
{
    module.Init();   // the module's start-up lets the interpreter mark objects for the scheduler
    RecordingObject object;
    // The object needs an id in the module, because the scheduler's mark checked below is kept by
    // id.
    module.AddObject(&object, 1, 1);
    // The flag is program-wide and SetUp does not clear it, so it is cleared here to tie the 1
    // below to this call.
    TreeErrorFlag = 0;
    WorldGlobals::ReportLookupError(&object, "glob", 9);
    EXPECT_EQ(object.GetErrorCode(), 67);
    EXPECT_EQ(object.treeErrorReports, 1u);
    // Reported in the common way: the program-wide flag, the object's flag and the scheduler's mark.
    EXPECT_EQ(TreeErrorFlag, 1u);
    EXPECT_TRUE(object.TestFlags(0x100));
    EXPECT_EQ(module.TestIdFlags(1, 4), 1u);
    WorldGlobals::ReportLookupError(nullptr, "misc", 1);   // nothing to report on
}

} // namespace worldglobals_test
