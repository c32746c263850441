// The frame update: elapsed time turned into whole frames at the root movie's period, the input entries, the
// recording channel and the replay of recorded sessions, and the interval timers ticked by the frames; over
// movies written in the movie source and served to the player as its host serves them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotAnimation.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotPrimitive.h"
#include "JotTimers.h"
#include "JotObject/JotBuiltinObjects.h"
#include "JotObject/JotObject.h"
#include "jot_serving_host.h"
#include "jot_test_host.h"
#include "movie/JotLoadedFile.h"

namespace jotupdate_test {

using jotserve::RecordWord;
using jotserve::TheServed;

// A movie of ten empty frames at the frame rate (25: 40 ms a frame).
std::string Frames(int fps)
{
    std::string source = "stage 640 448 " + std::to_string(fps) + " 0xFF000000\nmovie\n";
    for (int i = 0; i < 10; ++i)
        source += "  frame\n  end\n";
    return source + "end\n";
}

JotTimelineInst* RootData() { return static_cast<JotTimelineInst*>(static_cast<JotCIH*>(JotGetLevel(0))->Data()); }

JotAnimationPoolData* Player() { return JotGetPlayerObject(); }

// Records as the recorder writes them, big-endian.
void PutWord(std::vector<u8>& out, u32 word)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(u8(word >> shift));
}
void InputRecord(std::vector<u8>& out, u32 clock, u32 word)
{
    PutWord(out, clock);
    PutWord(out, word);
}
void MovieRecord(std::vector<u8>& out, u32 clock, const char* path)
{
    PutWord(out, clock);
    out.push_back(6);
    out.insert(out.end(), path, path + std::strlen(path) + 1);
}
void FrameRecord(std::vector<u8>& out, u32 clock)
{
    PutWord(out, clock);
    out.push_back(3);
}

class FrameUpdate : public jottest::PlayerTest {
protected:
    void SetUp() override
    {
        jottest::PlayerTest::SetUp();
        jotserve::Install();
    }
    void TearDown() override
    {
        gJotTimerCall = nullptr;
        jottest::PlayerTest::TearDown();
    }
};

// ---- Frames from elapsed time -------------------------------------------------------------------------------------

TEST_F(FrameUpdate, UpdatesRunTheWholeFramesTheirTimeCoversAndKeepTheRest)
{
    struct Case {
        std::vector<u32> updates;
        std::vector<u32> frames;   // frames each update ran
        std::vector<u32> left;     // the accumulated time after each
    };
    const Case cases[] = {
        {{30, 30, 30}, {0, 1, 1}, {30, 20, 10}},
        {{125}, {3}, {5}},
        {{0, 40, 39, 1}, {0, 1, 0, 1}, {0, 0, 39, 0}},
    };
    for (const Case& c : cases) {
        jotserve::ServeSource("root", Frames(25));
        jotserve::LoadLevel("root");
        for (size_t i = 0; i < c.updates.size(); ++i) {
            const u32 before = JotGetClock();
            JotUpdate(c.updates[i]);
            EXPECT_EQ((JotGetClock() - before) / 40, c.frames[i]) << i;
            EXPECT_EQ(RootData()->accumulatedMs, c.left[i]) << i;
        }
        JotLoadMovie("", "_level0");
    }
}

TEST_F(FrameUpdate, WhileRecordingOneFrameAtMostRunsPerUpdateAndEachIsReported)
{
    jotserve::ServeSource("root", Frames(25));
    jotserve::LoadLevel("root");
    JotSetRecording(1);
    JotUpdate(125);
    EXPECT_EQ(JotGetClock(), 40u);
    EXPECT_EQ(RootData()->currentFrame, 1);
    EXPECT_EQ(RootData()->accumulatedMs, 85u);
    EXPECT_EQ(TheServed().texts, (std::vector<std::string>{"000040"}));
    ASSERT_EQ(TheServed().records.size(), 1u);
    EXPECT_EQ(TheServed().records[0], (std::vector<u8>{0, 0, 0, 40, 3}));
}

TEST_F(FrameUpdate, AZeroFramePeriodIsReadAsOneMillisecondWithOneDiagnostic)
{
    jotmovie::Movie movie;
    movie.framePeriod = 0;
    movie.frames = {{}, {}, {}, {}, {}};
    jotserve::Serve("root", movie);
    jotserve::LoadLevel("root");
    JotUpdate(3);
    EXPECT_EQ(JotGetClock(), 3u);
    JotUpdate(2);
    EXPECT_EQ(JotGetClock(), 5u);
    EXPECT_EQ(TheServed().traces.size(), 1u);
}

TEST_F(FrameUpdate, WithNoMovieAnUpdateRunsTheLoaderAndDropsTheInput)
{
    jotserve::ServeSource("root", Frames(25));
    JotLoadMovie("root", "_level0");
    JotInputEvent(15, 0, 2);
    EXPECT_EQ(Player()->InputCount(), 1u);
    JotUpdate(100);
    EXPECT_EQ(TheServed().waiting.size(), 1u);   // the loader asked the host for the movie
    EXPECT_EQ(Player()->InputCount(), 0u);
    EXPECT_EQ(JotGetClock(), 0u);
    jotserve::DeliverAll();
    JotUpdate(100);   // linked and shown: its first frame ran, the time waits for the next update
    EXPECT_EQ(RootData()->currentFrame, 0);
    EXPECT_EQ(JotGetClock(), 0u);
    JotUpdate(40);
    EXPECT_EQ(RootData()->currentFrame, 1);
}

// The host sets its camera up from the size of the movie on the first level: its stage, once it is shown.
TEST_F(FrameUpdate, TheMovieSizeIsTheStageOfTheMovieShownOnTheFirstLevel)
{
    jotserve::ServeSource("root", "stage 320 200 25 0xFF000000\nmovie\n  frame\n  end\nend\n");
    JotLoadMovie("root", "_level0");
    s32 width = -1, height = -1;
    JotGetMovieSize(&width, &height);
    EXPECT_EQ(width, 0) << "nothing is shown before the loader serves the movie";
    EXPECT_EQ(height, 0);
    JotUpdate(0);
    jotserve::DeliverAll();
    JotUpdate(0);
    JotGetMovieSize(&width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    jotserve::ServeSource("other", Frames(25));
    jotserve::LoadLevel("other", 1);
    JotGetMovieSize(&width, nullptr);
    EXPECT_EQ(width, 320) << "only the first level's movie counts";
}

void UnloadLevelZero(JotValue* function, JotValue*, JotValue* const*, u32)
{
    (void)function;
    JotLoadMovie("", "_level0");
}

TEST_F(FrameUpdate, AFrameThatUnloadsTheRootMovieEndsTheLoop)
{
    jotserve::ServeSource("root", Frames(25));
    jotserve::LoadLevel("root");
    gJotTimerCall = UnloadLevelZero;
    Player()->Timers().Set(JotGetGlobalFunction(kJotGlobalIsNaN), nullptr, 1.0f, nullptr, 0);
    EXPECT_EQ(JotAdvanceFrames(120), 1);
    EXPECT_EQ(JotGetClock(), 40u);   // one frame of the three
    EXPECT_EQ(static_cast<JotCIH*>(JotGetLevel(0))->GetType(), u32(kJotTypeLevelPlaceholder));
    EXPECT_EQ(JotAdvanceFrames(40), 0);
}

TEST_F(FrameUpdate, MoreLoadedFilesThanTheOldFixedPinArrayAreAllPinnedAndRequested)
{
    std::vector<JotLoadedFile*> loads;
    for (int i = 0; i < 130; ++i) {
        JotLoadedFile* record = nullptr;
        JotGetLoadedFile(&record, ("movie" + std::to_string(i)).c_str());
        loads.push_back(record);
    }
    EXPECT_EQ(JotLoadedFile::ListCount(), 130u);
    JotUpdate(16);
    EXPECT_EQ(TheServed().waiting.size(), 130u);
    for (auto& [name, record] : TheServed().waiting)
        record->Release();   // the host gives up the requests
    TheServed().waiting.clear();
    for (JotLoadedFile* record : loads)
        JotIsFileLinked(record);
}

// ---- Input ------------------------------------------------------------------------------------------------------

TEST_F(FrameUpdate, InputEventsQueueTheirWordOnceAndAFullQueueDropsSilently)
{
    JotInputEvent(15, 1, 4);
    JotInputEvent(15, 1, 4);
    ASSERT_EQ(Player()->InputCount(), 1u);
    EXPECT_EQ(Player()->InputWord(0), 0x001E0411u);
    for (int code = 0; code < 100; ++code)
        JotInputEvent(code, 0, 2);
    EXPECT_EQ(Player()->InputCount(), u32(kJotDefaultParams.word[kJotParamInputQueue]));
    EXPECT_EQ(Player()->InputWord(1), JotInputEventWord(0, 0, 2));
    JotClearInput();
    EXPECT_EQ(Player()->InputCount(), 0u);
}

TEST_F(FrameUpdate, AnalogSamplesKeepTheirStickAndQueueTheirWord)
{
    struct Case {
        u32   code;
        int   stick;   // -1: kept by neither
    };
    const Case cases[] = {{502, 1}, {501, 0}, {7, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const JotAnimationPoolData::Stick before[2] = {Player()->GetStick(0), Player()->GetStick(1)};
        const JotAnalogSample sample = {0.25f, -0.5f, 3, {0, 0, 0}, c.code};
        JotInputAnalog(&sample);
        ASSERT_GE(Player()->InputCount(), 1u);
        EXPECT_EQ(Player()->InputWord(Player()->InputCount() - 1), (c.code << 17) | (3u << 2) | 1u);
        for (int s = 0; s < 2; ++s) {
            const JotAnimationPoolData::Stick& now = Player()->GetStick(u32(s));
            if (s == c.stick) {
                EXPECT_EQ(now.x, 0.25f);
                EXPECT_EQ(now.y, -0.5f);
                EXPECT_EQ(now.source, 3u);
            } else {
                EXPECT_EQ(now.x, before[s].x);
                EXPECT_EQ(now.source, before[s].source);
            }
        }
    }
}

// ---- Recording and replay ---------------------------------------------------------------------------------------

TEST_F(FrameUpdate, ARecordingSendsInputMoviesAndFramesAsBigEndianRecords)
{
    jotserve::ServeSource("root", Frames(25));
    JotSetRecording(1);
    jotserve::LoadLevel("root");
    JotUpdate(40);
    JotInputEvent(15, 1, 4);
    ASSERT_EQ(TheServed().records.size(), 3u);
    const std::vector<u8> movie = {0, 0, 0, 0, 6, 'r', 'o', 'o', 't', 0};
    EXPECT_EQ(TheServed().records[0], movie);
    EXPECT_EQ(TheServed().records[1], (std::vector<u8>{0, 0, 0, 40, 3}));
    EXPECT_EQ(TheServed().records[2], (std::vector<u8>{0, 0, 0, 40, 0x00, 0x1E, 0x04, 0x11}));
}

TEST_F(FrameUpdate, AReplayFeedsItsInputAtTheRecordedClocksOneMillisecondAnUpdate)
{
    jotserve::ServeSource("root", Frames(1));   // frames of a second: no frame takes the input meanwhile
    jotserve::LoadLevel("root");
    const u32 a = JotInputEventWord(10, 0, 2), b = JotInputEventWord(11, 0, 2), c = JotInputEventWord(12, 1, 2);
    std::vector<u8> session;
    InputRecord(session, 0, a);
    MovieRecord(session, 1, "root");
    FrameRecord(session, 2);
    InputRecord(session, 3, b);
    InputRecord(session, 3, c);
    InputRecord(session, 5, a);
    JotSetReplay(session.data(), int(session.size()));
    EXPECT_EQ(JotIsReplaying(), 1);

    // The input count after each update: the records due by that update's replay clock are queued.
    const u32 counts[] = {1, 1, 1, 3, 3};
    for (u32 update = 0; update < 5; ++update) {
        JotInputEvent(20, 0, 2);   // the host's own input is ignored meanwhile
        JotClearInput();           // and so is its clear
        JotUpdate(16);
        EXPECT_EQ(Player()->InputCount(), counts[update]) << update;
    }
    EXPECT_EQ(Player()->InputWord(0), a);
    EXPECT_EQ(Player()->InputWord(1), b);
    EXPECT_EQ(Player()->InputWord(2), c);
    EXPECT_EQ(TheServed().texts, (std::vector<std::string>{"000002"}));
    EXPECT_EQ(JotGetClock(), 0u);   // 5 replay milliseconds make no frame of a second
    EXPECT_EQ(RootData()->accumulatedMs, 5u);
    JotUpdate(16);   // the last record, then the end
    EXPECT_EQ(Player()->InputCount(), 4u);
    EXPECT_EQ(JotIsReplaying(), 0);
    JotInputEvent(20, 0, 2);
    EXPECT_EQ(Player()->InputCount(), 5u);
}

TEST_F(FrameUpdate, ARecordCutByTheEndOfTheBytesEndsTheReplay)
{
    jotserve::ServeSource("root", Frames(25));
    jotserve::LoadLevel("root");
    std::vector<u8> whole;
    InputRecord(whole, 0, JotInputEventWord(10, 0, 2));
    std::vector<u8> path;
    MovieRecord(path, 0, "root");
    struct Case {
        const char*     what;
        std::vector<u8> bytes;
        u32             queued;
    };
    const Case cases[] = {
        {"an input record cut after its kind byte", std::vector<u8>(whole.begin(), whole.begin() + 5), 0},
        {"a clock alone", std::vector<u8>(whole.begin(), whole.begin() + 4), 0},
        {"a movie path without its end", std::vector<u8>(path.begin(), path.end() - 1), 0},
        {"a whole record then a cut one", [&] {
             std::vector<u8> b = whole;
             b.insert(b.end(), whole.begin(), whole.begin() + 6);
             return b;
         }(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JotClearInput();
        std::vector<u8> bytes = c.bytes;   // nothing past them is readable: the reader must stay inside
        JotSetReplay(bytes.data(), int(bytes.size()));
        JotUpdate(16);
        EXPECT_EQ(JotIsReplaying(), 0);
        EXPECT_EQ(Player()->InputCount(), c.queued);
    }
}

TEST_F(FrameUpdate, AResetEndsAReplayAndTheHostsInputCountsAgain)
{
    std::vector<u8> session;
    InputRecord(session, 100, JotInputEventWord(10, 0, 2));
    JotSetReplay(session.data(), int(session.size()));
    JotUpdate(16);
    EXPECT_EQ(JotIsReplaying(), 1);
    JotReset();
    EXPECT_EQ(JotIsReplaying(), 0);
    JotInputEvent(15, 1, 4);
    EXPECT_EQ(Player()->InputCount(), 1u);
}

// ---- Interval timers through the frame update --------------------------------------------------------------------

std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// A native that notes the frame it was called in and its arguments (the first on top).
JotValue* Note(JotValue*, int argc)
{
    std::string call = std::to_string(RootData()->currentFrame);
    for (int i = 0; i < argc; ++i) {
        JotNativeString text;
        JotNativeArgument(i)->toString(text);
        call += std::string(" ") + text.c_str();
    }
    Calls().push_back(call);
    return nullptr;
}

// Calls setInterval or clearInterval with the values (first argument first) through the interpreter.
JotValue* CallGlobal(JotGlobalFunctionIndex which, std::vector<JotValue*> arguments)
{
    JotActionInterpreter* interpreter = JotGetInterpreter();
    for (size_t i = arguments.size(); i > 0; --i)
        interpreter->Push(arguments[i - 1]);
    interpreter->callFunction(nullptr, JotGetGlobalFunction(which), u32(arguments.size()));
    JotValue* result = interpreter->Values().Top();
    result->AddRef(JOT_HERE);
    interpreter->Values().Pop();
    result->Release(JOT_HERE);
    return result;
}

TEST_F(FrameUpdate, SetIntervalGivesTheFirstFreeIdsAndClearIntervalFreesThem)
{
    JotNativeFunction* note = JotNativeFunction::Create(Note);
    EXPECT_EQ(CallGlobal(kJotGlobalSetInterval, {note, JotInteger::Create(100)})->toInteger(), 0);
    EXPECT_EQ(CallGlobal(kJotGlobalSetInterval, {note, JotInteger::Create(100)})->toInteger(), 1);
    EXPECT_TRUE(CallGlobal(kJotGlobalClearInterval, {JotInteger::Create(0)})->IsUndefined());
    EXPECT_EQ(Player()->Timers().ActiveCount(), 1u);
    EXPECT_EQ(CallGlobal(kJotGlobalSetInterval, {note, JotInteger::Create(100)})->toInteger(), 0);
    // An undefined first argument and a method found nowhere make no timer and answer 0.
    EXPECT_EQ(CallGlobal(kJotGlobalSetInterval, {JotUndefined(), JotInteger::Create(5)})->toInteger(), 0);
    JotObject* object = JotObject::Create(kJotTypeObject, 4);
    EXPECT_EQ(CallGlobal(kJotGlobalSetInterval, {object, JotCreateString("nowhere"), JotInteger::Create(5)})
                  ->toInteger(),
              0);
    EXPECT_EQ(Player()->Timers().ActiveCount(), 2u);
    // Clearing an id that is not in use, or with no argument, changes nothing.
    CallGlobal(kJotGlobalClearInterval, {JotInteger::Create(40)});
    CallGlobal(kJotGlobalClearInterval, {});
    EXPECT_EQ(Player()->Timers().ActiveCount(), 2u);
}

TEST_F(FrameUpdate, ATimerOf50MsFiresInTheFramesItComesDueWithItsArgumentsFirstFirst)
{
    jotserve::ServeSource("root", Frames(25));
    jotserve::LoadLevel("root");
    JotNativeFunction* note = JotNativeFunction::Create(Note);
    // More than six extra arguments keep the first six.
    std::vector<JotValue*> arguments = {note, JotInteger::Create(50)};
    for (int i = 1; i <= 8; ++i)
        arguments.push_back(JotInteger::Create(i));
    EXPECT_EQ(CallGlobal(kJotGlobalSetInterval, arguments)->toInteger(), 0);
    Calls().clear();
    for (int update = 0; update < 6; ++update)
        JotUpdate(40);
    // Timers tick before the levels advance: the call in the update that takes frame 1 to 2 notes 1.
    // Left after each frame: 10, -30 (due), 20-40=-20 (due), 30-40=-10 (due), 40-40=0, -40 (due).
    const std::vector<std::string> expected = {"1 1 2 3 4 5 6", "2 1 2 3 4 5 6", "3 1 2 3 4 5 6",
                                               "5 1 2 3 4 5 6"};
    EXPECT_EQ(Calls(), expected);
}

TEST_F(FrameUpdate, TheMethodFormCallsTheMemberOfItsObject)
{
    jotserve::ServeSource("root", Frames(25));
    jotserve::LoadLevel("root");
    JotObject* object = JotObject::Create(kJotTypeObject, 4);
    object->AddRef(JOT_HERE);
    JotObjectSetMember(object, "tick", JotNativeFunction::Create(Note));
    EXPECT_EQ(CallGlobal(kJotGlobalSetInterval,
                         {object, JotCreateString("tick"), JotInteger::Create(30), JotCreateString("x")})
                  ->toInteger(),
              0);
    Calls().clear();
    JotUpdate(40);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"0 x"}));
    object->Release(JOT_HERE);
}

}   // namespace jotupdate_test
