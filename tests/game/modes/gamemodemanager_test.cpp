// The game-mode manager: setting modes, re-entering the current one, updates without a current mode and
// tearing the modes down.
#include "modes_fixture.h"

namespace gamemodemanager_test {

// A mode that writes each call it receives, with its id, to a shared log.
class LoggingMode : public GameMode {
public:
    LoggingMode(u32 id, std::vector<std::string>& log) : GameMode(id), log(log) {}
    // The manager owns the modes through unique_ptr, so this line enters the log at the moment the
    // manager lets a mode go, which lets a test check when and how often each one is deleted.
    ~LoggingMode() override { Write("delete"); }
    void Enter(s32 with) override { Write("enter " + std::to_string(with)); }
    void Update(f32) override { Write("update"); }
    void Draw(ERenderDevice*) override { Write("draw"); }
    void Exit(s32 next) override { Write("exit " + std::to_string(next)); }
    void Write(const std::string& call) { log.push_back(std::to_string(id) + " " + call); }
    // Held by reference: the log has to outlive the modes, since even their destructors write to
    // it.
    std::vector<std::string>& log;
};

class GameModeManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        gGameRegistry = &gTheGameRegistry;
        manager.AddMode(std::make_unique<LoggingMode>(2, log));
        manager.AddMode(std::make_unique<LoggingMode>(1, log));
        manager.AddMode(std::make_unique<LoggingMode>(1, log));   // a second mode of an id is never found
    }
    void TearDown() override
    {
        // The modes go first, while the registry pointer is still set. The two words are cleared
        // by hand because gTheGameRegistry outlives the fixture and would carry them into the next
        // test.
        manager.DestroyModes();
        gTheGameRegistry.SetCurrentModeWord(0);
        gTheGameRegistry.SetDebugHookWord(0);
        gGameRegistry = nullptr;
    }
    std::vector<std::string> log;
    // Declared after the log so that it is destroyed before it; a mode still held at that point
    // can then write its delete line.
    GameModeManager manager;
};

TEST_F(GameModeManagerTest, SettingAModeExitsTheCurrentOneWithTheNewIdThenEntersTheNewOne)
{
    EXPECT_TRUE(manager.SetMode(1));
    EXPECT_TRUE(manager.SetMode(2));
    // The first SetMode has nothing to exit, so it logs only an enter. Enter receives the mode's
    // own id, while Exit receives the id of the mode that follows: 1 is told 2.
    EXPECT_EQ(log, (std::vector<std::string>{"1 enter 1", "1 exit 2", "2 enter 2"}));
    EXPECT_EQ(manager.GetCurrent(), manager.FindMode(2));
    EXPECT_EQ(gTheGameRegistry.GetCurrentModeWord(), 2u);
    EXPECT_EQ(manager.GetCurrent()->owner, &manager);
}

TEST_F(GameModeManagerTest, AnUnknownIdKeepsTheCurrentModeRunning)
{
    manager.SetMode(1);
    log.clear();
    for (u32 id : {0u, 3u, 0xFFFFFFFFu})
        EXPECT_FALSE(manager.SetMode(id)) << id;
    // The update is the proof that mode 1 is still current: a failed SetMode that had already
    // exited it would leave an exit line, or no update line, in the log.
    manager.Update(0.05f);
    EXPECT_EQ(log, (std::vector<std::string>{"1 update"}));
    EXPECT_EQ(gTheGameRegistry.GetCurrentModeWord(), 1u);
}

TEST_F(GameModeManagerTest, SettingTheCurrentModeAgainExitsAndReEntersIt)
{
    manager.SetMode(2);
    log.clear();
    EXPECT_TRUE(manager.SetMode(2));
    EXPECT_EQ(log, (std::vector<std::string>{"2 exit 2", "2 enter 2"}));
}

TEST_F(GameModeManagerTest, WithoutACurrentModeUpdateDrawAndTheFrontEndSwitchDoNothing)
{
    gTheGameRegistry.SetDebugHookWord(1);   // the debug hook runs, and still no mode is touched
    manager.Update(0.05f);
    manager.Draw(nullptr);
    manager.SwitchToFrontEnd();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(manager.GetCurrent(), nullptr);
}

TEST_F(GameModeManagerTest, TheFrontEndSwitchSetsModeTwoOnceAModeIsCurrent)
{
    manager.SetMode(1);
    // Needs the SetMode above, because without a current mode the switch is ignored.
    manager.SwitchToFrontEnd();
    EXPECT_EQ(manager.GetCurrent(), manager.FindMode(2));
    EXPECT_EQ(log.back(), "2 enter 2");
}

TEST_F(GameModeManagerTest, DestroyingTheModesExitsTheCurrentWithZeroAndDeletesEachOnce)
{
    manager.SetMode(1);
    log.clear();
    manager.DestroyModes();
    // The exit comes before the first delete, so the current mode is still alive when it is
    // called, and 0 stands for no next mode. The deletes follow the order of adding (2, 1, 1) and
    // include the duplicate that FindMode never returns.
    EXPECT_EQ(log, (std::vector<std::string>{"1 exit 0", "2 delete", "1 delete", "1 delete"}));
    EXPECT_EQ(manager.GetCurrent(), nullptr);
    EXPECT_EQ(manager.GetModeCount(), 0u);
    manager.Update(0.05f);   // nothing left to run
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(GameModeManagerTest, ResettingTheRegistryExitsAndForgetsTheCurrentModeButKeepsTheModes)
{
    manager.SetMode(2);
    log.clear();
    gGameRegistry = nullptr;   // no registry: the lot data and the simulator are not touched
    manager.ResetRegistry();
    gGameRegistry = &gTheGameRegistry;
    // A single exit and no delete line: the modes stay owned by the manager, and the count of 3
    // below includes the duplicate id.
    EXPECT_EQ(log, (std::vector<std::string>{"2 exit 0"}));
    EXPECT_EQ(manager.GetCurrent(), nullptr);
    EXPECT_EQ(manager.GetModeCount(), 3u);
}

} // namespace gamemodemanager_test
