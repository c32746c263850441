// Tab 0 of the sample family's inventory as `make run INPUT=pda_inventory` shows it (tools/sample_disc/
// pda_inventory_input.txt): X at 580 opens the handheld, X at 640 asks for the inventory, whose screen fills the
// page's cells as the page first shows; A at 700 chooses the first cell. In between, inside the page's screen,
// the frame matches the generator's picture of the page: its title, the count texts of the family's first three
// objects and their cells, each showing its object's catalogue icon (tools/reference_inventory.py, scene
// "pda-inventory-tab0").
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "frame_dump.h"
#include "game_log.h"
#include "picture_compare.h"
#include "program_run.h"
#include "sdk_picture.h"

namespace inventoryframe_test {

using framedump::DumpedFrame;

// The recording's frames of live play, after the lot's arrival shot.
constexpr int kMadeAt = gamelog::AfterShot(640);
constexpr int kChoosePress = gamelog::AfterShot(700);
constexpr int kTabFrame = gamelog::AfterShot(690);   // the dump runs one frame behind the game's count
constexpr int kRunFrames = kTabFrame + 3;
// The frame's pixels compared (tools/reference_inventory.py's CROP): inside the page's screen, cells included.
constexpr u32 kLeft = 58, kTop = 149, kRight = 206, kBottom = 345;

framedump::SharedRun gRun("/tmp/inventory-frame-test-XXXXXX");

TEST(InventoryFrame, TabZeroOfTheFamilysInventoryMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    const programtest::Outcome& run = gRun.Get([](const std::string& dump, const std::string& cards) {
        std::vector<std::string> args =
            framedump::RasterRunArgs(dump, cards, kRunFrames, framedump::FrameList({kMadeAt - 20, kTabFrame}),
                                     gamelog::Replaying("pda_inventory"));
        args.insert(args.end(), {"--", "-lot", "1"});
        return args;
    });
    struct Forget {
        ~Forget() { gRun.Forget(); }   // the scratch folder goes however the case ends
    } forget;
    ASSERT_TRUE(run.exited) << run.out;
    ASSERT_EQ(run.code, 0) << run.out;
    std::smatch made;
    ASSERT_TRUE(std::regex_search(run.out, made, std::regex("game: screen INVTarget made at frame ([0-9]+)\n")))
        << run.out;
    EXPECT_EQ(std::stoi(made[1]), kMadeAt);
    EXPECT_EQ(run.out.find("game: screen INVTarget destroyed"), std::string::npos) << "still open at the end";
    static_assert(kTabFrame < kChoosePress, "nothing is chosen yet");

    const Picture frame = ReadPicture(DumpedFrame(gRun.Dump(), kTabFrame));
    ASSERT_FALSE(frame.Empty()) << "the frame was not dumped";
    const Picture page = frame.Crop(kLeft, kTop, kRight, kBottom);
    EXPECT_TRUE(PicturesMatch(page, ReferencePicture("pda-inventory-tab0-shown"), "pda-inventory-tab0"));
    // Before X asks for the inventory the handheld's main menu shows there.
    const Picture before = ReadPicture(DumpedFrame(gRun.Dump(), kMadeAt - 20));
    ASSERT_FALSE(before.Empty());
    EXPECT_FALSE(PicturesMatch(before.Crop(kLeft, kTop, kRight, kBottom), ReferencePicture("pda-inventory-tab0-shown"),
                               "pda-inventory-tab0-before"))
        << "the picture holds the inventory's page";
}

} // namespace inventoryframe_test
