// The simulation clock: frame time into 42 ms ticks, the object pass, and the game clock's carries.
#include "worldglobals_fixture.h"
#include "../../support/recording_object.h"

namespace worldglobals_clock_test {

using ClockTest = WorldGlobalsTest;

TEST_F(ClockTest, AHundredMillisecondFrameAtNormalSpeedRunsOneTickAndCarriesTheRest)
{
    Run();
    ASSERT_EQ(globals.GetSpeed(), 0);
    Frame(0.1f);
    EXPECT_EQ(globals.GetTickCount(), 1u);
    EXPECT_EQ(globals.GetGlobal(kGlobalSecond), 2);
    // The frame is capped at 66.67 ms; one tick of 42 takes its share.
    EXPECT_NEAR(globals.GetAccumulator(), 24.67f, 1e-3f);
    EXPECT_FLOAT_EQ(globals.GetSpeedMultiplier(), 1.0f);
}

TEST_F(ClockTest, PausedUpdateRunsNoTickAndTheMultiplierReadsZero)
{
    ASSERT_NE(globals.IsPaused(), 0u);   // Init leaves the clock paused
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_EQ(globals.GetTickCount(), 0u);
    EXPECT_FLOAT_EQ(globals.GetAccumulator(), 0.0f);
    EXPECT_FLOAT_EQ(globals.GetSpeedMultiplier(), 0.0f);

    Run();
    globals.Pause();
    EXPECT_FLOAT_EQ(globals.GetSpeedMultiplier(), 0.0f);
    Frame(0.1f);
    EXPECT_EQ(globals.GetTickCount(), 0u);
}

TEST_F(ClockTest, EachSpeedScalesTheFrame)
{
    struct Case {
        s16 speed;
        f32 frame;         // seconds
        u32 ticks;
        f32 carried;       // ms
        f32 multiplier;
    };
    const Case cases[] = {
        {0, 0.05f, 1, 8.0f, 1.0f},
        {-1, 0.05f, 0, 25.0f, 0.5f},
        {-2, 0.05f, 5, 40.0f, 5.0f},
        {-3, 0.033f, 23, 24.0f, 30.0f},   // 990 ms: 23 ticks, 24 ms carry
        {2, 0.05f, 1, 8.0f, 1.0f},        // any other value is normal speed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        globals.Init();
        Run();
        globals.SetSpeed(c.speed);
        EXPECT_FLOAT_EQ(globals.GetSpeedMultiplier(), c.multiplier);
        Frame(c.frame);
        EXPECT_EQ(globals.GetTickCount(), c.ticks);
        EXPECT_NEAR(globals.GetAccumulator(), c.carried, 1e-2f);
    }
}

TEST_F(ClockTest, CatchUpIsCappedAndTheFrameTimeIsReplacedUntilRestored)
{
    Run();
    globals.SetSpeed(-3);
    // 30 x 66.67 ms = 2000 ms: below the cap; 42 x 47 = 1974 run, 26 carry.
    ESystem::sFrameTime = 0.2f;
    globals.Update();
    EXPECT_EQ(globals.GetTickCount(), 47u);
    EXPECT_NEAR(ESystem::sFrameTime, 0.06667f, 1e-5f);   // capped for the rest of the frame
    globals.RestoreFrameTime();
    EXPECT_FLOAT_EQ(ESystem::sFrameTime, 0.2f);
}

TEST_F(ClockTest, ARestoreWithNothingSavedLeavesTheFrameTimeAlone)
{
    // A frame whose Update did not run (the live-mode state held), or a second restore: the frame time
    // the engine measured stays, never the "nothing saved" mark.
    Run();
    ESystem::sFrameTime = 0.05f;
    globals.RestoreFrameTime();
    EXPECT_FLOAT_EQ(ESystem::sFrameTime, 0.05f);
    globals.Update();
    globals.RestoreFrameTime();
    ESystem::sFrameTime = 0.03f;
    globals.RestoreFrameTime();
    EXPECT_FLOAT_EQ(ESystem::sFrameTime, 0.03f);
}

TEST_F(ClockTest, AccumulatorAboveTheCapCutsTheFrameTime)
{
    Run();
    globals.SetSpeed(-3);
    // Two single-step frames keep 2000 - 42 ms each in the accumulator: the second reaches the cap.
    globals.SetGlobal(kGlobalSingleStep, 1);
    Frame(0.06667f);
    EXPECT_NEAR(globals.GetAccumulator(), 2000.1f - 42.0f, 0.1f);
    globals.SetGlobal(kGlobalSingleStep, 1);
    ESystem::sFrameTime = 0.06667f;
    globals.Update();
    // 1958 + 2000 exceeds 2520 by 1438 ms of game time, 47.9 ms of frame time at thirty times.
    EXPECT_NEAR(globals.GetAccumulator(), 2520.0f - 42.0f, 1e-2f);
    EXPECT_NEAR(ESystem::sFrameTime, (66.67f - 1438.1f / 30.0f) / 1000.0f, 1e-4f);
    globals.RestoreFrameTime();
}

TEST_F(ClockTest, SingleStepRunsOneTickAndClearsTheRequest)
{
    Run();
    globals.SetSpeed(-2);
    globals.SetGlobal(kGlobalSingleStep, 1);
    Frame(0.05f);   // 250 ms would be five ticks
    EXPECT_EQ(globals.GetTickCount(), 1u);
    EXPECT_EQ(globals.GetGlobal(kGlobalSingleStep), 0);
    EXPECT_NEAR(globals.GetAccumulator(), 208.0f, 1e-2f);   // the rest of the frame is kept
    Frame(0.05f);
    EXPECT_EQ(globals.GetTickCount(), 1u + 10u);            // 458 ms

}

TEST_F(ClockTest, PausingDuringATickDropsTheRestOfTheFrame)
{
    RecordingObject pauser;
    pauser.onTick = [this](WorldObjectImpl&, u32) -> u32 {
        globals.Pause();
        return 1;
    };
    Place(pauser, 1, 1 | 2);   // runs while restricted too
    Run();
    globals.SetSpeed(-2);
    Frame(0.05f);
    EXPECT_EQ(pauser.ticks.size(), 1u);
    EXPECT_FLOAT_EQ(globals.GetAccumulator(), 0.0f);
    EXPECT_FLOAT_EQ(globals.GetSpeedMultiplier(), 0.0f);
}

TEST_F(ClockTest, TheClockCarriesSecondsMinutesHoursDaysMonthsAndYears)
{
    struct Case {
        s16 hour, minute, second, day, month, year;
        s16 wantHour, wantMinute, wantSecond, wantDay, wantMonth, wantYear;
        u32 message;   // the broadcast of the tick, 0 for none
    };
    const Case cases[] = {
        {10, 5, 30, 3, 4, 2000, 10, 5, 32, 3, 4, 2000, 0},
        {10, 5, 58, 3, 4, 2000, 10, 6, 0, 3, 4, 2000, kMsgMinutePassed},
        {10, 59, 58, 3, 4, 2000, 11, 0, 0, 3, 4, 2000, kMsgMinutePassed},
        {23, 59, 58, 3, 4, 2000, 0, 0, 0, 4, 4, 2000, kMsgDayPassed},
        {23, 59, 58, 30, 4, 2000, 0, 0, 0, 1, 5, 2000, kMsgDayPassed},
        {23, 59, 58, 30, 12, 2000, 0, 0, 0, 1, 1, 2001, kMsgDayPassed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute << ":" << c.second << " " << c.day << "/"
                                        << c.month);
        globals.Init();
        Run();
        SetClock(c.hour, c.minute, c.second);
        globals.SetGlobal(kGlobalDay, c.day);
        globals.SetGlobal(kGlobalMonth, c.month);
        globals.SetGlobal(kGlobalYear, c.year);
        globals.SetGlobal(kGlobalDaysInMonth, 0);
        recorder.heard.clear();
        EXPECT_EQ(globals.WorldTick(), 1u);
        EXPECT_EQ(globals.GetGlobal(kGlobalHour), c.wantHour);
        EXPECT_EQ(globals.GetGlobal(kGlobalMinute), c.wantMinute);
        EXPECT_EQ(globals.GetGlobal(kGlobalSecond), c.wantSecond);
        EXPECT_EQ(globals.GetGlobal(kGlobalDay), c.wantDay);
        EXPECT_EQ(globals.GetGlobal(kGlobalMonth), c.wantMonth);
        EXPECT_EQ(globals.GetGlobal(kGlobalYear), c.wantYear);
        EXPECT_EQ(recorder.Count(kMsgMinutePassed), c.message == kMsgMinutePassed ? 1u : 0u);
        EXPECT_EQ(recorder.Count(kMsgDayPassed), c.message == kMsgDayPassed ? 1u : 0u);
        if (c.wantMonth != c.month) {
            EXPECT_EQ(globals.GetGlobal(kGlobalDaysInMonth), 30);
        }
    }
}

TEST_F(ClockTest, ANewDayRunsTheDailyUpdateShiftsTheLedgerAndCountsTheDay)
{
    RecordingObject object;
    Place(object, 1, 0);
    Run();
    for (s32 day = 0; day < 6; ++day) {
        globals.Spend(3, 100 + day);
        SetClock(23, 59, 58);
        globals.WorldTick();
    }
    EXPECT_EQ(object.dailyUpdates, 6u);   // the module's daily update reaches every object
    EXPECT_EQ(globals.GetDaysElapsed(), 6);
    LedgerRecord today{};
    globals.GetCurrentDayRecord(&today);
    EXPECT_EQ(today.amounts[3], 0);
    // Newest first; the oldest of the six days has fallen off.
    for (s32 k = 0; k < 5; ++k) {
        LedgerRecord day{};
        ASSERT_EQ(globals.GetHistoryRecord(k, &day), 1u);
        EXPECT_EQ(day.amounts[3], 105 - k) << k;
    }
}

TEST_F(ClockTest, ThePeriodFollowsTheHour)
{
    const s32 periodOfHour[24] = {2, 2, 2, 2, 2, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 2, 2, 2};
    for (s16 hour = 0; hour < 24; ++hour) {
        globals.SetGlobal(kGlobalHour, hour);
        EXPECT_EQ(globals.ComputePeriod(), periodOfHour[hour]) << hour;
    }
    const s32 starts[4] = {7, 18, 19, 6};
    const s32 ends[4] = {18, 19, 6, 7};
    for (s32 period = 0; period < 4; ++period) {
        EXPECT_EQ(globals.PeriodStartHour(period), starts[period]);
        EXPECT_EQ(globals.PeriodEndHour(period), ends[period]);
    }
    EXPECT_EQ(globals.PeriodStartHour(4), -1);
    EXPECT_EQ(globals.PeriodEndHour(-1), -1);
}

TEST_F(ClockTest, AnHourThatChangesThePeriodBroadcastsItAfterTheMinute)
{
    Run();
    SetClock(17, 59, 58);
    globals.SetPeriod(kPeriodDay);
    globals.WorldTick();
    EXPECT_EQ(globals.GetPeriod(), kPeriodDusk);
    EXPECT_EQ(recorder.Messages(), (std::vector<u32>{kMsgMinutePassed, kMsgPeriodChanged}));

    // An hour inside the same period sends no period message.
    recorder.heard.clear();
    SetClock(9, 59, 58);
    globals.SetPeriod(kPeriodDay);
    globals.WorldTick();
    EXPECT_EQ(recorder.Messages(), (std::vector<u32>{kMsgMinutePassed}));

    // SetHour: the hour, minute 0, 215 and the period check.
    recorder.heard.clear();
    globals.SetHour(6);
    EXPECT_EQ(globals.GetGlobal(kGlobalHour), 6);
    EXPECT_EQ(globals.GetGlobal(kGlobalMinute), 0);
    EXPECT_EQ(globals.GetPeriod(), kPeriodDawn);
    EXPECT_EQ(recorder.Messages(), (std::vector<u32>{kMsgMinutePassed, kMsgPeriodChanged}));
}

TEST_F(ClockTest, TheTargetTimeRunsTheClockFastOrSlowOneSecondATick)
{
    Run();
    SetClock(8, 0, 0);
    globals.SetTargetTime(8 * 3600 + 3);   // three seconds ahead
    EXPECT_EQ(globals.GetClockCorrection(), 3);
    for (int i = 0; i < 3; ++i)
        globals.WorldTick();
    EXPECT_EQ(globals.GetGlobal(kGlobalSecond), 9);   // 3 ticks of 3
    EXPECT_EQ(globals.GetClockCorrection(), 0);
    globals.WorldTick();
    EXPECT_EQ(globals.GetGlobal(kGlobalSecond), 11);

    globals.SetTargetTime(8 * 3600 + 11 - 2);   // two seconds behind
    globals.WorldTick();
    globals.WorldTick();
    EXPECT_EQ(globals.GetGlobal(kGlobalSecond), 13);   // 2 ticks of 1
    EXPECT_EQ(globals.GetClockCorrection(), 0);
}

TEST_F(ClockTest, TheCountdownFollowsTheFrameTime)
{
    Run();
    globals.SetGlobal(kGlobalCountdown, 2);
    for (int i = 0; i < 15; ++i)
        Frame(0.05f);   // 0.75 s
    EXPECT_EQ(globals.GetGlobal(kGlobalCountdown), 1);   // 2 - 0.75 truncated
    for (int i = 0; i < 30; ++i)
        Frame(0.05f);   // 2.25 s in all
    EXPECT_EQ(globals.GetGlobal(kGlobalCountdown), 0);
    // A paused clock does not count down.
    globals.SetGlobal(kGlobalCountdown, 5);
    globals.Pause();
    Frame(0.05f);
    EXPECT_EQ(globals.GetGlobal(kGlobalCountdown), 5);
}

// ---- the object pass ----

TEST_F(ClockTest, ThePassRunsScheduledObjectsInIdOrderWithTheTickCounter)
{
    std::vector<s16> order;
    RecordingObject a, b, c, unscheduled;
    for (RecordingObject* object : {&a, &b, &c, &unscheduled})
        object->onTick = [&order](WorldObjectImpl& self, u32) -> u32 {
            order.push_back(self.GetObjectId());
            return 1;
        };
    Place(c, 5);
    Place(a, 1);
    Place(b, 3);
    Place(unscheduled, 2, 0);
    // A completed tick works off the module's kill queue.
    WorldObjectImpl* doomed = new RecordingObject();
    Place(*doomed, 6, 0);
    module.QueueKill(6, 0);
    Run();
    EXPECT_EQ(globals.RunObjects(), 1u);
    EXPECT_EQ(order, (std::vector<s16>{1, 3, 5}));
    EXPECT_NE(module.GetObjectById(6), nullptr);   // a bare pass is not the tick
    EXPECT_EQ(globals.GetPassCursor(), 0u);
    EXPECT_EQ(a.ticks, (std::vector<u32>{0}));

    globals.WorldTick();
    globals.WorldTick();
    EXPECT_EQ(a.ticks, (std::vector<u32>{0, 0, 1}));
    EXPECT_EQ(module.GetObjectById(6), nullptr);   // completed: the queued kill ran
}

TEST_F(ClockTest, SleepingObjectsCountDownInsteadOfRunning)
{
    RecordingObject sleeper;
    Place(sleeper, 1);
    module.SetSleepTicks(1, 2);
    Run();
    globals.WorldTick();
    EXPECT_EQ(module.GetSleepTicks(1), 1);
    globals.WorldTick();
    EXPECT_EQ(module.GetSleepTicks(1), 0);
    EXPECT_TRUE(sleeper.ticks.empty());
    globals.WorldTick();
    EXPECT_EQ(sleeper.ticks.size(), 1u);
    // -1 (a fresh id's counter) runs as well.
    module.SetSleepTicks(1, -1);
    globals.WorldTick();
    EXPECT_EQ(sleeper.ticks.size(), 2u);
}

TEST_F(ClockTest, ATreeErrorInObjectSevenKeepsTheCursorThereAndTheNextTickResumesWithIt)
{
    RecordingObject objects[9];
    for (s16 id = 1; id <= 9; ++id)
        Place(objects[id - 1], id);
    objects[6].onTick = [](WorldObjectImpl& self, u32) -> u32 {
        self.SetErrorCode(12);
        return 1;
    };
    WorldObjectImpl* doomed = new RecordingObject();
    Place(*doomed, 10, 0);
    module.QueueKill(10, 0);
    Run();
    EXPECT_EQ(globals.WorldTick(), 0u);   // ended early: the clock does not advance
    EXPECT_EQ(globals.GetPassCursor(), 7u);
    EXPECT_EQ(objects[6].treeAssertReports, 1u);
    EXPECT_TRUE(objects[7].ticks.empty());
    EXPECT_EQ(globals.GetGlobal(kGlobalSecond), 0);
    EXPECT_NE(module.GetObjectById(10), nullptr);   // unfinished: the kill queue waits

    // The next tick starts at 7 (objects 1..6 do not run again); once the error is gone the pass finishes.
    objects[6].onTick = nullptr;
    objects[6].SetErrorCode(0);
    EXPECT_EQ(globals.WorldTick(), 1u);
    EXPECT_EQ(objects[0].ticks.size(), 1u);
    EXPECT_EQ(objects[6].ticks.size(), 2u);
    EXPECT_EQ(objects[8].ticks.size(), 1u);
    EXPECT_EQ(globals.GetPassCursor(), 0u);
    EXPECT_EQ(module.GetObjectById(10), nullptr);
}

TEST_F(ClockTest, MessageOneThirtyFiveForTheCursorsIdMovesItPast)
{
    RecordingObject objects[8];
    for (s16 id = 1; id <= 8; ++id)
        Place(objects[id - 1], id);
    objects[6].SetErrorCode(5);
    module.SetIdFlags(7, 4, 1);   // an assertion stands: the pass stops before running it
    Run();
    globals.WorldTick();
    ASSERT_EQ(globals.GetPassCursor(), 7u);
    EXPECT_TRUE(objects[6].ticks.empty());

    EXPECT_EQ(MessageListener::Broadcast(kMsgObjectRemoved, 6), 1u);
    EXPECT_EQ(globals.GetPassCursor(), 7u);   // another id: no move (but the message is still answered)
    MessageListener::Broadcast(kMsgObjectRemoved, 7);
    EXPECT_EQ(globals.GetPassCursor(), 8u);
    EXPECT_EQ(globals.HandleMessage(kMsgSpeedChanged, 8), 0u);

    globals.WorldTick();
    EXPECT_TRUE(objects[6].ticks.empty());
    EXPECT_EQ(objects[0].ticks.size(), 1u);   // the second pass began at 8
    EXPECT_EQ(objects[7].ticks.size(), 1u);
    EXPECT_EQ(globals.GetPassCursor(), 0u);
}

TEST_F(ClockTest, AnObjectRemovedDuringItsOwnTickDoesNotMakeThePassSkipTheNext)
{
    RecordingObject a, b, c;
    Place(a, 1);
    Place(b, 2);
    Place(c, 3);
    b.onTick = [](WorldObjectImpl& self, u32) -> u32 {
        MessageListener::Broadcast(kMsgObjectRemoved, u32(self.GetObjectId()));
        return 1;
    };
    Run();
    EXPECT_EQ(globals.RunObjects(), 1u);
    EXPECT_EQ(c.ticks.size(), 1u);
}

TEST_F(ClockTest, APendingAssertionWithoutATreeErrorIsClearedAndTheObjectRuns)
{
    RecordingObject object;
    Place(object, 1);
    module.SetIdFlags(1, 4, 1);
    Run();
    globals.WorldTick();
    EXPECT_EQ(module.TestIdFlags(1, 4), 0u);
    EXPECT_EQ(object.ticks.size(), 1u);
    EXPECT_EQ(object.treeAssertReports, 0u);
}

TEST_F(ClockTest, ATickThatReportsFailureEndsThePassAtOnce)
{
    RecordingObject a, b;
    Place(a, 1);
    Place(b, 2);
    a.onTick = [](WorldObjectImpl&, u32) -> u32 { return 0; };
    Run();
    EXPECT_EQ(globals.RunObjects(), 0u);
    EXPECT_TRUE(b.ticks.empty());
    EXPECT_EQ(a.treeAssertReports, 0u);
    EXPECT_EQ(globals.GetPassCursor(), 1u);

    // The next pass goes on with the object that failed.
    a.onTick = nullptr;
    EXPECT_EQ(globals.RunObjects(), 1u);
    EXPECT_EQ(a.ticks.size(), 2u);
    EXPECT_EQ(b.ticks.size(), 1u);
}

TEST_F(ClockTest, AnUnfinishedPassStopsTheMultiplierBetweenFrames)
{
    RecordingObject a;
    a.onTick = [](WorldObjectImpl&, u32) -> u32 { return 0; };
    Place(a, 1);
    Run();
    Frame(0.05f);
    EXPECT_EQ(globals.IsPassIncomplete(), 1u);
    EXPECT_EQ(globals.IsPassPending(), 1u);
    EXPECT_FLOAT_EQ(globals.GetSpeedMultiplier(), 0.0f);
    // Update still runs ticks (it is not paused) and the pass completes.
    a.onTick = nullptr;
    Frame(0.05f);
    EXPECT_EQ(globals.IsPassPending(), 0u);
    EXPECT_FLOAT_EQ(globals.GetSpeedMultiplier(), 1.0f);
}

TEST_F(ClockTest, TheInterruptFlagMakesAPassCount)
{
    RecordingObject a, b;
    Place(a, 1);
    Place(b, 2);
    a.onTick = [](WorldObjectImpl&, u32) -> u32 {
        TreeInterruptFlag = 1;
        return 0;
    };
    Run();
    EXPECT_EQ(globals.WorldTick(), 1u);   // ended early, but the interrupt counts it
    EXPECT_EQ(globals.GetTickCount(), 1u);
    EXPECT_EQ(globals.GetPassCursor(), 1u);

    // Restricted (paused) with the flag set: a finished pass counts too.
    a.onTick = nullptr;
    globals.Pause();
    EXPECT_EQ(globals.RunObjects(), 1u);
    TreeInterruptFlag = 0;
    EXPECT_EQ(globals.RunObjects(), 0u);
}

TEST_F(ClockTest, ARestrictedPassRunsOnlyObjectsThatRunWhileRestricted)
{
    struct Case {
        s16 mode;
        s16 lot;
        bool paused;
        bool restricted;
    };
    const Case cases[] = {
        {0, 0, false, false}, {0, 3, false, true}, {1, 3, false, false}, {1, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.lot << " " << c.paused);
        ObjectModuleImpl fresh;
        gObjectModule = &fresh;
        RecordingObject plain, always;
        ASSERT_EQ(fresh.AddObject(&plain, 1, 1), 1);
        ASSERT_EQ(fresh.AddObject(&always, 2, 1), 2);
        fresh.SetIdFlags(1, 1, 1);
        fresh.SetIdFlags(2, 1 | 2, 1);
        globals.Init();
        if (!c.paused)
            globals.Resume();
        globals.SetMode(c.mode);
        globals.SetGlobal(kGlobalLot, c.lot);
        EXPECT_EQ(globals.RunObjects(), c.restricted ? 0u : 1u);
        EXPECT_EQ(plain.ticks.size(), c.restricted ? 0u : 1u);
        EXPECT_EQ(always.ticks.size(), 1u);
    }
    gObjectModule = &module;
}

TEST_F(ClockTest, ThePassDrawsFromTheSimulationsOwnRandomSequence)
{
    std::vector<u32> drawn;
    RecordingObject object;
    object.onTick = [&drawn](WorldObjectImpl&, u32) -> u32 {
        drawn.push_back(Random::Next());
        return 1;
    };
    Place(object, 1);
    Random::SetSeed(0);   // the simulation state is taken from the general state at Init
    globals.Init();
    Run();
    Random::SetSeed(777);
    globals.WorldTick();
    EXPECT_EQ(Random::GetSeed(), 777u);   // the general state is put back
    globals.WorldTick();
    // From seed 0 the generator gives 0 and then 207868892, whatever the general state did in between.
    EXPECT_EQ(drawn, (std::vector<u32>{0u, 207868892u}));
}

// That each tick also ticks the passive-influence sources is shown with real radiators in
// navigation/influence_test.cpp.
TEST_F(ClockTest, EachTickAppliesThePendingFunds)
{
    Run();
    globals.SetFunds(500);
    EXPECT_EQ(globals.GetPendingFunds(), 500);
    globals.WorldTick();
    EXPECT_EQ(globals.GetFunds(), 500);
    EXPECT_EQ(globals.GetPendingFunds(), 0);
}

} // namespace worldglobals_clock_test
