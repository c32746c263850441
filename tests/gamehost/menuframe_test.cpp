// The main menu as `make run` shows it on its road to the lot: a run on the virtual clock replaying the
// project's recorded input (gamelog::ToTheLot) with the development menu offered is in the main menu's
// gameplay state between the menu's movie loading and the recording's first press there, and a frame dumped
// through the rasteriser then matches, in two parts, the pictures the generator draws from the sample disc's
// readable sources (tools/reference_menu.py): the menu's card with its three entries, their texts drawn in the
// UI font from the glyph source, and the gold bar behind story, the choice the menu starts on
// ("sample-main-menu-shown"), and the development hint in the top-left
// corner ("sample-main-menu-hint-shown"), drawn in the default font by the menu's render callback.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "frame_dump.h"
#include "game_log.h"
#include "picture_compare.h"
#include "program_run.h"
#include "sdk_picture.h"

namespace menuframe_test {

using framedump::DumpedFrame;
using programtest::Outcome;

// The main menu (state 7) is entered at game frame 383 of this run and opens its screen at once; the root
// movie loads the menu's movie a frame later. The recording presses Y (the development menu) at frame 420. The
// dump counts the frames shown from 0, one behind the game's count; the frame compared lies between the two.
constexpr int kMainMenu = 7;
constexpr int kMenuFrame = 410;
constexpr int kFirstPress = 420;
constexpr int kRunFrames = kMenuFrame + 3;
// The frame's parts the generator draws (tools/reference_menu.py: MENU_BOX and HINT_BOX).
constexpr u32 kMenuLeft = 160, kMenuTop = 192, kMenuRight = 480, kMenuBottom = 352;
constexpr u32 kHintLeft = 0, kHintTop = 0, kHintRight = 256, kHintBottom = 25;

// One run, shared by the suite's cases.
class MenuFrame : public ::testing::Test {
protected:
    static void TearDownTestSuite() { sRun.Forget(); }

    static const Outcome& Run()
    {
        return sRun.Get([](const std::string& dump, const std::string& cards) {
            return framedump::RasterRunArgs(dump, cards, kRunFrames, framedump::FrameList({kMenuFrame}),
                                            gamelog::ToTheLot());
        });
    }
    static std::string Dump() { return sRun.Dump(); }

    // The run ended by itself in the main menu, its movie loaded before the frame compared.
    static void ExpectInTheMainMenu(const Outcome& run)
    {
        ASSERT_TRUE(run.exited) << run.out;
        ASSERT_EQ(run.code, 0) << run.out;
        const auto entries = gamelog::StateEntries(run.out);
        ASSERT_FALSE(entries.empty()) << run.out;
        EXPECT_EQ(entries.back().first, kMainMenu) << run.out;
        EXPECT_LT(entries.back().second, kMenuFrame) << run.out;
        const size_t loadedAt = run.out.find("\nJotTrace: main menu movie loaded\n");
        ASSERT_NE(loadedAt, std::string::npos) << run.out;
        const size_t frameLine = run.out.rfind("\nframe ", loadedAt);
        ASSERT_NE(frameLine, std::string::npos) << run.out;
        EXPECT_LT(std::atoi(run.out.c_str() + frameLine + 7), kMenuFrame) << "the movie loads before the frame";
        static_assert(kRunFrames < kFirstPress, "the run ends before the recording's first press in the menu");
    }

    static inline framedump::SharedRun sRun{"/tmp/menu-frame-test-XXXXXX"};
};

TEST_F(MenuFrame, TheMenuAndItsDevelopmentHintMatchTheReferencePictures)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    const Outcome& run = Run();
    ExpectInTheMainMenu(run);
    const Picture frame = ReadPicture(DumpedFrame(Dump(), kMenuFrame));
    ASSERT_FALSE(frame.Empty()) << "frame " << kMenuFrame << " was not dumped";
    const struct {
        const char* name;
        u32         left, top, right, bottom;
    } parts[] = {{"sample-main-menu", kMenuLeft, kMenuTop, kMenuRight, kMenuBottom},
                 {"sample-main-menu-hint", kHintLeft, kHintTop, kHintRight, kHintBottom}};
    for (const auto& part : parts) {
        SCOPED_TRACE(part.name);
        const Picture picture = frame.Crop(part.left, part.top, part.right, part.bottom);
        ASSERT_FALSE(picture.Empty()) << "the frame does not hold the part";
        EXPECT_TRUE(PicturesMatch(picture, ReferencePicture(std::string(part.name) + "-shown"), part.name));
    }
}

} // namespace menuframe_test
