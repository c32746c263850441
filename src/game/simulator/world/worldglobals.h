// The simulation globals and the simulation clock of the running house.
//
// `WorldGlobals` holds the state of the house that is not an object: 48 signed 16-bit globals that the
// behaviour trees read and write by number (clock, date, speed, pause bits, selections, the money split into
// 16-bit halves), the household funds with a pending amount, a money ledger of the current day and five days
// of history, the simulation's own random-number state and the cursor of the object pass. There is one
// instance, made by the world manager and published through `gWorldGlobals`; it listens to broadcast
// messages. Its state is saved as the house's 'SIMI' record (`Stream`).
//
// The clock: the live-mode state calls `Update` once a frame and `RestoreFrameTime` after it. `Update` turns
// the engine's frame time (capped at 66.67 ms, times the speed multiplier) into whole simulation ticks of
// 42 ms, carrying the remainder and catching up at most 2520 ms; for the rest of the frame the engine's frame
// time reads the capped value. Each tick applies the pending funds, runs every scheduled object once in id
// order with the simulation's random state swapped in, and advances the game clock by two seconds (60
// seconds a minute, 60 minutes an hour, 24 hours a day, 30-day months), broadcasting 215 for a minute, 216
// for a day (instead of 215) and 217 when the time-of-day period changes. A pass that stops on an object's
// tree error resumes with that object at the next tick.
//
// Money is capped at 999999 wherever it is set and mirrored into globals 14 (total / 10000) and 13
// (total % 10000). Numbers that come from behaviour-tree operands (global numbers, ledger categories,
// history days) are checked: out of range, a read answers 0 and a write does nothing.
//
// The game registry and the game flow sit above this library; what the globals read of them (cheat bits,
// the god_mode option, the language index, the lot word) comes through `WorldGlobalsHooks`, which they
// register at start-up. Application thread only.
#pragma once

#include "base/e_types.h"
#include "simulator/core/messagelistener.h"
#include "simulator/core/reconblob.h"

class InfluenceSources;
class Person;
class WorldObjectImpl;

// What the globals read of the layers above them. A hook that is not registered answers 0.
struct WorldGlobalsHooks {
    u32 (*cheatBits)();         // the registry's cheat bits: global 46 their low half, global 47 their high half
    u32 (*godMode)();           // nonzero while the god_mode option is on
    s16 (*languageIndex)();     // the game's language index, kept in global 15
    s16 (*lotWord)();           // the game flow's lot word, taken into global 30 after a load
};

// Eight amounts a day, one per money category.
struct LedgerRecord {
    static constexpr u32 kCategoryCount = 8;
    s32 amounts[kCategoryCount];
};

// Numbers of the globals with a fixed meaning.
enum WorldGlobal : s32 {
    kGlobalHour             = 0,
    kGlobalDay              = 1,
    kGlobalPlayer1Selection = 3,
    kGlobalPeriod           = 4,    // 0 day, 1 dusk, 2 night, 3 dawn
    kGlobalMinute           = 5,
    kGlobalSecond           = 6,
    kGlobalMonth            = 7,
    kGlobalYear             = 8,
    kGlobalFamily           = 9,
    kGlobalLot              = 10,
    kGlobalSingleStep       = 11,
    kGlobal12               = 12,
    kGlobalFundsLow         = 13,   // total % 10000
    kGlobalFundsHigh        = 14,   // total / 10000
    kGlobalLanguage         = 15,
    kGlobalSpeed            = 16,   // -1 half, -2 five times, -3 thirty times, else normal
    kGlobalPauseBits        = 17,   // bit 0 paused by request, bit 1 kept across a load
    kGlobalSpeedAfterLoad   = 18,
    kGlobalMode             = 19,
    kGlobal20               = 20,
    kGlobalWorthUpdated     = 22,
    kGlobalFlags25          = 25,
    kGlobalIndoorArea       = 27,   // the lot's indoor room area in tiles (room scoring)
    kGlobalDaysElapsed      = 28,
    kGlobalDaysInMonth      = 29,
    kGlobalLotWord          = 30,
    kGlobalPlayer2Selection = 32,
    kGlobalValueBLow        = 33,
    kGlobalValueBHigh       = 34,
    kGlobalValueALow        = 35,
    kGlobalValueAHigh       = 36,
    kGlobalCountdown        = 37,   // seconds
    kGlobal39               = 39,
    kGlobal42               = 42,
    kGlobal43               = 43,
    kGlobal44               = 44,
    kGlobal45               = 45,
    kGlobalCheatsLow        = 46,
    kGlobalCheatsHigh       = 47,
    kGlobalCount            = 48,
};

// Time-of-day periods (global 4).
enum DayPeriod : s32 { kPeriodDay = 0, kPeriodDusk = 1, kPeriodNight = 2, kPeriodDawn = 3 };

class WorldGlobals : public MessageListener {
public:
    static constexpr s32 kFundsCap        = 999999;
    static constexpr f32 kTickMs          = 42.0f;
    static constexpr f32 kMaxFrameMs      = 66.67f;
    static constexpr f32 kMaxAccumulatorMs = 2520.0f;
    static constexpr u32 kHistoryDays     = 5;
    static constexpr u32 kSaveVersion     = 97;
    static constexpr s16 kLookupErrorCode = 67;

    WorldGlobals();
    ~WorldGlobals() override;                             // deletes the auxiliary object

    static WorldGlobals* New();
    static void SetHooks(const WorldGlobalsHooks& hooks);
    // Sets tree error 67 on the object, naming the table and the id, and has the object report it.
    static void ReportLookupError(WorldObjectImpl* object, const char* tableName, s32 id);
    static void ReportActorLookupError(WorldObjectImpl* object, const Person* actor, s32 tableId, s32 index);

    virtual f32  GetSpeedMultiplier() const;
    virtual void Init();
    virtual void Update();                                // once a frame in live mode
    virtual u32  GetGlobalAddress(s32 n, s16** out);      // 0 (out null) outside 0..47 and for 3, 32, 46, 47
    virtual s16  GetGlobal(s32 n);                        // 0 outside 0..47; 46 and 47 refreshed first
    virtual void SetGlobal(s32 n, s16 value);             // nothing outside 0..47
    virtual void SetSpeed(s16 speed);
    virtual s16  GetSpeed() const;
    virtual void Pause();
    virtual void Resume();
    virtual u32  IsPausedVirtual() const;
    virtual u32  IsPassPending() const;                   // the last pass is unfinished and no Update runs
    virtual u32  IsPaused() const;                        // loading, or any pause bit
    virtual u32  IsPassIncomplete() const;
    virtual s16  GetMode() const;
    virtual void SetMode(s16 mode);
    u32          HandleMessage(u32 message, u32 argument) override;   // 135 moves the pass cursor past the id
    virtual void Stream(Recon& stream, u32 version);      // the 'SIMI' record
    virtual s32  GetTotalFunds() const;                   // funds plus pending funds
    virtual void Spend(s32 category, s32 amount);         // the ledger only for categories 0..7
    virtual void GetCurrentDayRecord(LedgerRecord* out) const;
    virtual u32  GetHistoryRecord(s32 day, LedgerRecord* out) const;  // day 0 newest; 0 (out zeroed) outside 0..4
    virtual void SumRecentLedger(LedgerRecord* out) const;            // today plus the two newest days
    virtual s16  GetDaysElapsed() const;
    virtual void SetFunds(s32 total);
    void         StoreFunds(s32 total);                   // base funds := total (capped), nothing pending, no events
    virtual void ClearLedger();
    virtual void SetHour(s16 hour);
    virtual u32  GetTickCount() const;
    virtual s16  GetPeriod() const;
    virtual s32  PeriodStartHour(s32 period) const;       // -1 for an unknown period
    virtual s32  PeriodEndHour(s32 period) const;
    virtual void SetPeriod(s16 period);
    virtual u32  GetValueC() const;
    virtual void SetValueC(u32 value);
    virtual u32  GetValueA() const;
    virtual void SetValueA(u32 value);                    // also globals 35 and 36
    virtual u32  GetValueB() const;
    virtual void SetValueB(u32 value);                    // also globals 33 and 34
    virtual u32  GetValueD() const;
    virtual void SetValueD(u32 value);
    virtual void RestoreFrameTime();                      // puts back the frame time Update saved; else nothing
    virtual s32  GetGlobal42Low() const;                  // low 9 bits
    virtual s32  GetGlobal42Bit9() const;
    virtual void SetGlobal43(s16 value);
    virtual void SetGlobal44(s16 value);
    virtual void SetGlobal45(s16 value);
    virtual void SetTargetTime(s32 secondsOfDay);         // runs the clock fast or slow until it shows that time
    virtual void ApplyPendingFunds();
    virtual s32  ComputePeriod() const;                   // the period of the hour in global 0
    virtual InfluenceSources* GetAuxObject() const;       // the passive-influence source set

    u32     WorldTick();                                  // one simulation tick; the object pass's result
    u32     RunObjects();                                 // the object pass; 1 when the tick counts

    u32     GetPassCursor() const { return mPassCursor; }
    s32     GetFunds() const { return mFunds; }
    s32     GetPendingFunds() const { return mPendingFunds; }
    f32     GetAccumulator() const { return mAccumulator; }
    s32     GetClockCorrection() const { return mClockCorrection; }

private:
    void    MirrorFunds(s32 total);          // globals 14 and 13: total / 10000 and total % 10000
    void    RecomputeSpeedMultiplier();
    void    CheckPeriod();                                // after the hour changed
    void    RefreshValueGlobals();                        // globals 33..36 from values B and A
    void    RefreshCheatGlobals();                        // globals 46 and 47 from the registry
    void    RunCountdown();
    void    ShiftLedgerDay();
    static void StreamLedgerRecord(Recon& stream, LedgerRecord& record);

    s16     mGlobals[kGlobalCount] = {};
    s32     mFunds = 0;
    s32     mPendingFunds = 0;
    u32     mTickCounter = 0;
    s32     mClockCorrection = 0;                         // ticks still to run fast (> 0) or slow (< 0)
    u32     mValueC = 0;
    u32     mValueB = 0;
    u32     mValueA = 0;
    u32     mSimRandomState = 0;
    u32     mValueD = 0;
    u32     mLoading = 0;
    u32     mPassIncomplete = 0;
    f32     mAccumulator = 0.0f;                          // milliseconds
    f32     mSavedFrameTime = -1.0f;                      // seconds; -1 when none
    f32     mSpeedMultiplier = 0.0f;
    f32     mCountdownElapsed = 0.0f;                     // seconds
    f32     mCountdownStart = 0.0f;
    LedgerRecord mHistory[kHistoryDays] = {};             // newest first
    LedgerRecord mCurrentDay = {};
    InfluenceSources* mAux = nullptr;
    u32     mPassCursor = 0;                              // the id the pass goes on with; 0: no pass under way
    u32     mInUpdate = 0;
};

extern WorldGlobals* gWorldGlobals;

// Set by primitives; while it is set, an object pass of the simulation clock reports itself complete.
extern u32 TreeInterruptFlag;
// Shared by the generic-call and dialog primitives; the simulation globals' initialisation sets it to 4.
extern u32 DialogPrimitiveMode;

// The resource type of the house's globals record.
constexpr u32 kWorldGlobalsTypeId = MakeResType("SIMI");

// The globals as a resource of the house file ('SIMI'): what the world manager saves and loads through the
// Recon blob helpers.
class WorldGlobalsRecord : public ReconStreamable {
public:
    explicit WorldGlobalsRecord(WorldGlobals& globals) : mGlobals(globals) {}
    void    Stream(Recon& recon, u32 version) override;
    u32     GetTypeId() const override;

private:
    WorldGlobals& mGlobals;
};
