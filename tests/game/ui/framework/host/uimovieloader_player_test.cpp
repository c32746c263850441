// The movie loader with the player itself: the sample disc's root movie, written from its source into a
// flash package as the disc's generator writes it, is asked for by the player's loader, served from the
// "flashes" set through the host's table, relocated with the host's shape records as its shapes' geometry,
// linked into level 0, and handed back at the player's shutdown, which frees its load slot.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Jot.h"
#include "graphics/e_rendercommand.h"
#include "graphics/e_renderdevice.h"
#include "data/e_rflash.h"
#include "data_bytes.h"
#include "heap_test_support.h"
#include "jot_movie_source.h"
#include "movie/JotLoadedFile.h"
#include "resource/e_resourcesets.h"
#include "sdk_memory.h"
#include "stream_test_support.h"
#include "ui/base/uiframework.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/host/uihostinstall.h"
#include "ui/framework/host/uimovieloader.h"
#include "ui/framework/targets/uilists.h"
#include "tree_paths.h"

namespace uimovieloader_player_test {

class MovieLoaderWithPlayerTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        heaptest::GiveHeap(EHeap::GetJotHeap(), 1u << 20);
        heaptest::GiveHeap(EHeap::GetVMHeap(), 1u << 20);
        ERFlash::InstallReader();
        gFlashSet.Init("flashes");
        JotViewer::SetPlayerEntries(JotPlayerEntries::Player());
        UIInstallFramework();
    }
    void TearDown() override
    {
        JotViewer::Destroy();
        UIDeleteLists();
        UIDeleteLocalizableHandlers();
        UIFrameworkHooks() = UIFramework{};
        gFlashSet.Shutdown();
    }
};

// The sample disc's root movie, written from its source as the disc's generator writes it, made resident in the
// "flashes" set.
struct SampleRoot {
    jotsource::Parsed     parsed;
    jotmovie::MovieFiles  files;
    u32                   id = EResourceNameToId("q7x_root");
};

void MakeSampleRoot(SampleRoot* root)
{
    std::ifstream file(treepaths::SampleDiscSources() + "/movies/q7x_root.txt");
    ASSERT_TRUE(file.good());
    std::stringstream text;
    text << file.rdbuf();
    std::string problem;
    ASSERT_TRUE(jotsource::Parse(text.str(), &root->parsed, &problem)) << problem;
    root->files = jotsource::WriteMovie(root->parsed.source);
    streamtest::ByteStream stream(datatest::FlashFile(datatest::BigArchive(
        {{"q7x_root.jot", root->files.image}, {"q7x_root.const", root->files.constFile},
         {"q7x_root.geo", jotsource::Geometry(root->parsed.source)}})));
    EResource* flash = gFlashSet.Create(&stream, stream.GetSize(), root->id);
    ASSERT_NE(flash, nullptr);
    gFlashSet.AddResource(flash, root->id);
}

TEST_F(MovieLoaderWithPlayerTest, TheSampleRootMovieIsServedRelocatedWithTheHostsShapesAndGivenBack)
{
    SampleRoot root;
    ASSERT_NO_FATAL_FAILURE(MakeSampleRoot(&root));
    const jotsource::Parsed& parsed = root.parsed;
    const jotmovie::MovieFiles& files = root.files;
    const u32 id = root.id;

    JotViewer* host = UIFrameworkCalls().startHost();
    ASSERT_NE(host, nullptr);
    host->LoadRootMovie("q7x_root", 0);   // the player asks for the files from its loader step
    EXPECT_EQ(UIMovieLoader::SlotsInUse(), 0u);
    JotUpdateLoader();
    ASSERT_EQ(UIMovieLoader::SlotsInUse(), 1u) << "served from the flashes set";
    EXPECT_FALSE(gFlashSet.IsLoaded(id)) << "the package is the loader's now";
    JotUpdateLoader();
    JotLoadedFile* record = JotLoadedFile::Lookup("data/flash/q7x_root");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetState(), JotLoadedFile::kLinked);
    ASSERT_NE(JotGetLevel(0), nullptr);

    // Every shape character's geometry word holds the console address of the host's record of that shape.
    const u32 handle = record->Handle();
    ASSERT_NE(UIMovieLoader::GetSlot(handle), nullptr);
    u32 shapes = 0;
    for (size_t i = 1; i < files.at.characters.size(); ++i) {
        if (parsed.source.movie.characters[i - 1].type != 1)
            continue;
        const u8* word = record->Image() + files.at.characters[i] + 0x18;
        const u32 geometry = u32(word[0]) << 24 | u32(word[1]) << 16 | u32(word[2]) << 8 | word[3];
        const UIShapeRecord* shape = UIMovieLoader::FindShape(handle, s32(i));
        ASSERT_NE(shape, nullptr) << "character " << i;
        EXPECT_EQ(geometry, ToAddr32(shape)) << "character " << i;
        EXPECT_EQ(shape->character, u32(i));
        ++shapes;
    }
    EXPECT_EQ(shapes, 5u) << "the title card's five shapes";
    record->Release();

    host->UnloadRootMovie();
    JotViewer::Destroy();   // the player's shutdown gives every movie back
    EXPECT_EQ(UIMovieLoader::SlotsInUse(), 0u);
}

// A device that keeps every triangle strip drawn through it.
class StripDevice : public ERenderDevice {
public:
    void DrawVertexStrip(const void* vertices, u32 count) override
    {
        const ERenderVertex* v = static_cast<const ERenderVertex*>(vertices);
        strips.emplace_back(v, v + count);
    }
    std::vector<std::vector<ERenderVertex>> strips;
};

// The game's start-up asks for the root movie's ready signal, which the player runs (push, getVariable and
// setMember): the load waits through the frame steps that serve the files, link the movie and run its first
// frame's script, which writes the signal (the fatal line would stop the game otherwise). The frame then draws
// the title card's shapes through the frame's device, each fill's triangles at the card's place on the stage
// in the fill's colour, and further frame steps change nothing of it.
TEST_F(MovieLoaderWithPlayerTest, TheSampleRootMovieLoadsAndItsTitleCardIsDrawnThroughTheFramesDevice)
{
    SampleRoot root;
    ASSERT_NO_FATAL_FAILURE(MakeSampleRoot(&root));
    JotViewer* host = UIFrameworkCalls().startHost();
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(JotViewer::GetPlayerEntries().runsReadySignal());
    host->LoadRootMovie("q7x_root", 1);
    EXPECT_EQ(host->movieLoaded, 1u);
    ASSERT_NE(JotGetLevel(0), nullptr) << "linked and shown once the load has waited for the signal";
    StripDevice atLoad;
    host->Render(&atLoad);
    EXPECT_EQ(atLoad.strips.size(), 14u);
    host->Update();
    host->Update();

    StripDevice device;
    host->Render(&device);
    EXPECT_EQ(host->GetRenderDevice(), &device);
    // The card: the panel (one fill), the edge (two), the mark (four), two triangles a fill.
    ASSERT_EQ(device.strips.size(), 14u);
    for (const std::vector<ERenderVertex>& strip : device.strips)
        ASSERT_EQ(strip.size(), 3u);
    struct Corner {
        size_t strip, corner;
        f32    x, y;
        u32    r, g, b, a;
    };
    // The title card sits at (24, 24): the panel's fill 0xE0182848 from (0, 0) to (240, 56), the first edge
    // fill 0xFFF0C040 along its foot, the mark's white bar from (52, 20) and its grey bar from (52, 32) to
    // (168, 36).
    const Corner corners[] = {
        {0, 0, 24, 24, 0x18, 0x28, 0x48, 0xE0},    {0, 1, 264, 24, 0x18, 0x28, 0x48, 0xE0},
        {1, 2, 24, 80, 0x18, 0x28, 0x48, 0xE0},    {2, 0, 24, 76, 0xF0, 0xC0, 0x40, 0xFF},
        {2, 1, 264, 76, 0xF0, 0xC0, 0x40, 0xFF},   {10, 0, 76, 44, 0xFF, 0xFF, 0xFF, 0xFF},
        {12, 1, 192, 56, 0xB0, 0xB8, 0xC8, 0xFF},  {13, 2, 76, 60, 0xB0, 0xB8, 0xC8, 0xFF},
    };
    for (const Corner& c : corners) {
        const ERenderVertex& v = device.strips[c.strip][c.corner];
        EXPECT_FLOAT_EQ(v.position[0], c.x) << "strip " << c.strip << " corner " << c.corner;
        EXPECT_FLOAT_EQ(v.position[1], c.y) << "strip " << c.strip << " corner " << c.corner;
        EXPECT_EQ(v.position[2], 0.0f);
        EXPECT_EQ((std::vector<u32>{v.colour[0], v.colour[1], v.colour[2], v.colour[3]}),
                  (std::vector<u32>{c.r, c.g, c.b, c.a}))
            << "strip " << c.strip << " corner " << c.corner;
    }

    host->UnloadRootMovie();
}

// A root movie the disc's set does not hold is never loaded, so nothing could signal: the load goes on at once
// (the loader logs the missing package) rather than stepping the player 10,000 times and stopping the game.
TEST_F(MovieLoaderWithPlayerTest, ARootMovieTheSetDoesNotHoldIsNotWaitedFor)
{
    JotViewer* host = UIFrameworkCalls().startHost();
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(JotViewer::GetPlayerEntries().runsReadySignal());
    host->LoadRootMovie("q7x_root", 1);   // waiting would end in the fatal stop after 10,000 steps
    EXPECT_EQ(host->movieLoaded, 1u);
    host->UnloadRootMovie();
}

} // namespace uimovieloader_player_test
