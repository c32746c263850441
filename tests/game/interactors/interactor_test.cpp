// The cursor tools' base: the cursor record, the pick radius through a real lot camera, the analog words of
// the base command operations, the highlight reset on real lot instances, the debug names of the commands
// and the target position.
#include <gtest/gtest.h>

#include <cstring>

#include "camera/lotcamera.h"
#include "camera/lotcameratuning.h"
#include "characters/kininstance.h"
#include "interactor_fixture.h"
#include "interactors/interactor.h"
#include "simulator/action.h"

namespace interactor_test {

using interactor_fixture::PlainTool;

// The tool base is tested directly through PlainTool, which fills in the pure operations with
// empty bodies, so the results come from the base's own state: cursor position, analog words, idle
// flags and time, and the pending target. Most tests call one operation and read public fields
// back. The others check what the base does to outside objects, a lot camera it reads its zoom
// from and the model instances whose cursor flags it clears.
TEST(InteractorBase, ANewToolReportsAZeroCursorRecordAndItsExtraWordsOnceSet)
{
    PlainTool tool;
    // Starts at 9 so that a field GetCursorState leaves unwritten would show up.
    CursorRecord record{9.0f, 9.0f, 9.0f, 9.0f};
    tool.GetCursorState(&record);
    EXPECT_EQ(record.x, 0.0f);
    EXPECT_EQ(record.y, 0.0f);
    EXPECT_EQ(record.aux0, 0.0f);
    EXPECT_EQ(record.aux1, 0.0f);

    tool.position[0] = 3.5f;
    tool.position[1] = 7.25f;
    tool.position[2] = 2.0f;
    tool.SetCursorExtra(0.5f, 3.0f);
    tool.GetCursorState(&record);
    EXPECT_EQ(record.x, 3.5f);
    EXPECT_EQ(record.y, 7.25f);
    EXPECT_EQ(record.aux0, 0.5f);
    EXPECT_EQ(record.aux1, 3.0f);
}

TEST(InteractorBase, ThePickRadiusFollowsTheZoomOfThePlayersCamera)
{
    // The tuning is shared by whatever uses player 0, so it is copied here and put back at the
    // end.
    const LotCameraTuning saved = LotCameraTuning::ForPlayer(0);
    struct Case {
        f32 fraction;
        f32 radius;
    };
    // The radius runs linearly from 0.35 to 1 with the zoom fraction: 0.35 + 0.65 * 0.2 = 0.48,
    // and 0.35 + 0.65 * 0.5 = 0.675.
    const Case cases[] = {{0.0f, 0.35f}, {0.2f, 0.48f}, {0.5f, 0.675f}, {1.0f, 1.0f}};
    PlainTool tool;
    EXPECT_EQ(tool.GetCursorRadius(), 0.0f) << "no camera";
    for (const Case& c : cases) {
        LotCamera camera(0);
        const LotCameraTuning& tuning = LotCameraTuning::ForPlayer(0);
        // The zoom is worked out from the tuning's own limits, so the cases hold whatever those
        // limits are.
        camera.SetZoom(tuning.minZoom + c.fraction * (tuning.maxZoom - tuning.minZoom));
        ASSERT_NEAR(camera.GetZoomFraction(), c.fraction, 1e-6f);
        tool.SetCamera(&camera);
        EXPECT_EQ(tool.GetCamera(), &camera);
        EXPECT_NEAR(tool.GetCursorRadius(), c.radius, 1e-6f) << "zoom fraction " << c.fraction;
        // The camera is local to the loop body, so the tool has to let go of it before it is
        // destroyed.
        tool.SetCamera(nullptr);
    }
    EXPECT_EQ(tool.GetCursorRadius(), 0.0f);
    LotCameraTuning::ForPlayer(0) = saved;
}

TEST(InteractorBase, TheBaseStickOperationsFillAndClearThePairsOfAnalogWords)
{
    PlainTool tool;
    // One stick axis fills two words with the same value: X fills words 0 and 1, Y fills words 2
    // and 3.
    tool.OnAnalog(EICMD_CURSOR_TRANSLATE_X, 0.4f);
    EXPECT_EQ(tool.analog[0], 0.4f);
    EXPECT_EQ(tool.analog[1], 0.4f);
    EXPECT_EQ(tool.analog[2], 0.0f);
    tool.OnAnalog(EICMD_CURSOR_TRANSLATE_Y, -0.7f);
    EXPECT_EQ(tool.analog[2], -0.7f);
    EXPECT_EQ(tool.analog[3], -0.7f);
    tool.OnAnalog(EICMD_CAMERA_TRANSLATE_X, 0.9f);   // not the base's
    // A press carries a value too, but the base takes stick values from OnAnalog alone, so word 0
    // keeps 0.4.
    tool.OnCommandPressed(EICMD_CURSOR_TRANSLATE_X, 0.9f);
    EXPECT_EQ(tool.analog[0], 0.4f);

    tool.OnCommandReleased(EICMD_CURSOR_TRANSLATE_Y);
    EXPECT_EQ(tool.analog[2], 0.0f);
    EXPECT_EQ(tool.analog[3], 0.0f);
    EXPECT_EQ(tool.analog[0], 0.4f) << "the first pair stays";
    // Releasing a command that is not a cursor axis leaves the words alone.
    tool.OnCommandReleased(EICMD_CANCEL);
    EXPECT_EQ(tool.analog[0], 0.4f);
    tool.OnCommandReleased(EICMD_CURSOR_TRANSLATE_X);
    EXPECT_EQ(tool.analog[0], 0.0f);
    EXPECT_EQ(tool.analog[1], 0.0f);
}

TEST(InteractorBase, ResetAxesZeroesTheWordsAndMarksBothPairsIdleAndActivityClearsTheIdleTime)
{
    PlainTool tool;
    tool.OnAnalog(EICMD_CURSOR_TRANSLATE_X, 0.8f);
    tool.OnAnalog(EICMD_CURSOR_TRANSLATE_Y, 0.8f);
    tool.ResetAxes();
    for (f32 word : tool.analog)
        EXPECT_EQ(word, 0.0f);
    EXPECT_EQ(tool.cursorAxesIdle, 1u);
    EXPECT_EQ(tool.cameraAxesIdle, 1u);
    // The words change at once, but the idle flags are brought up to date by UpdateAxesIdle, so a
    // tool has to call that before it reads them.
    tool.OnAnalog(EICMD_CURSOR_TRANSLATE_X, 0.3f);
    EXPECT_EQ(tool.analog[0], 0.3f) << "the next analog command refills them";
    tool.UpdateAxesIdle();
    EXPECT_EQ(tool.cursorAxesIdle, 0u);
    EXPECT_EQ(tool.cameraAxesIdle, 1u);

    tool.AddIdleTime(0.5f);
    tool.AddIdleTime(0.25f);
    EXPECT_EQ(tool.idleTime, 0.75f);
    tool.OnInputActivity();
    EXPECT_EQ(tool.idleTime, 0.0f);
}

TEST(InteractorBase, TheHighlightResetClearsOnlyThePlayersBitsOnEveryModel)
{
    struct Case {
        u32 player;
        u32 after;
    };
    // Player 0 owns bits 0x5, so 0xFF becomes 0xFA; player 1 owns 0x28, so 0xFF becomes 0xD7. A
    // player outside these two owns none and changes nothing. Bits of the other player must
    // survive, as both can highlight the same model.
    const Case cases[] = {{0, 0xFFu & ~0x5u}, {1, 0xFFu & ~0x28u}, {2, 0xFFu}};
    for (const Case& c : cases) {
        IKinInstance first;
        IKinInstance second;
        first.SetCursorFlags(0xFF);
        second.SetCursorFlags(0xFF);
        PlainTool tool;
        tool.player = c.player;
        // The null between the two models has to be skipped without ending the walk, which the
        // check on `second` shows.
        tool.UpdateHighlights({&first, nullptr, &second});
        EXPECT_EQ(first.GetCursorFlags(), c.after) << "player " << c.player;
        EXPECT_EQ(second.GetCursorFlags(), c.after) << "player " << c.player;
    }
}

TEST(InteractorBase, CommandsHaveTheirDebugNames)
{
    struct Case {
        s32 command;
        const char* name;
    };
    // Numbers without a command, such as 2, 3 and 13, share one fallback text, while -1 has a name
    // of its own.
    const Case cases[] = {
        {-1, "InteractorInputManager::EICMD_INVALID"},
        {0, "InteractorInputManager::EICMD_ACCEPT_1"},
        {1, "InteractorInputManager::EICMD_ACCEPT_2"},
        {2, "InteractorInputManager::unknown cmd"},
        {3, "InteractorInputManager::unknown cmd"},
        {4, "InteractorInputManager::EICMD_CANCEL"},
        {5, "InteractorInputManager::EICMD_CURSOR_ROTATE_CW"},
        {6, "InteractorInputManager::EICMD_CURSOR_ROTATE_CCW"},
        {7, "InteractorInputManager::EICMD_CURSOR_TRANSLATE_X"},
        {8, "InteractorInputManager::EICMD_CURSOR_TRANSLATE_Y"},
        {9, "InteractorInputManager::EICMD_CAMERA_ROTATE_CW"},
        {10, "InteractorInputManager::EICMD_CAMERA_ROTATE_CCW"},
        {11, "InteractorInputManager::EICMD_CAMERA_TRANSLATE_X"},
        {12, "InteractorInputManager::EICMD_CAMERA_TRANSLATE_Y"},
        {13, "InteractorInputManager::unknown cmd"},
        {15, "InteractorInputManager::unknown cmd"},
        {19, "InteractorInputManager::unknown cmd"},
        {20, "InteractorInputManager::unknown cmd"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(Interactor::CommandName(c.command), c.name) << c.command;
}

TEST(InteractorBase, TheSecondTargetPositionBeforeTheToolsFrameIsTheOneKept)
{
    PlainTool tool;
    EXPECT_EQ(tool.targetPending, 0u);
    const f32 first[3] = {1.0f, 2.0f, 3.0f};
    const f32 second[3] = {4.5f, 5.5f, 0.0f};
    tool.SetTargetPosition(first);
    tool.SetTargetPosition(second);
    // The word is a flag and not a count: two calls still leave 1.
    EXPECT_EQ(tool.targetPending, 1u);
    // A bytewise comparison of the three floats, which is fine as the values are copied and not
    // computed.
    EXPECT_EQ(std::memcmp(tool.targetPosition, second, sizeof(second)), 0);
    EXPECT_EQ(tool.position[0], 0.0f) << "the cursor itself waits for the tool";
}

TEST(InteractorBase, TheBaseRefusesAChosenActionAndKeepsItsDrawFlag)
{
    PlainTool tool;
    Action action;
    // The base returns false; a tool that can take an action has to override this.
    EXPECT_FALSE(tool.SubmitAction(action));
    tool.SetDrawFlag(3);
    EXPECT_EQ(tool.GetDrawFlag(), 3u);
}

}  // namespace interactor_test
