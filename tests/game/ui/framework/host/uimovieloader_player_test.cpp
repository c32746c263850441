// The movie loader with the player itself: the sample disc's root movie, written from its source into a
// flash package as the disc's generator writes it, is asked for by the player's loader, served from the
// "flashes" set through the host's table, relocated with the host's shape records as its shapes' geometry,
// linked into level 0, and handed back at the player's shutdown, which frees its load slot.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Jot.h"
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

TEST_F(MovieLoaderWithPlayerTest, TheSampleRootMovieIsServedRelocatedWithTheHostsShapesAndGivenBack)
{
    std::ifstream file(std::string(SAMPLE_DISC_SOURCES) + "/movies/q7x_root.txt");
    ASSERT_TRUE(file.good());
    std::stringstream text;
    text << file.rdbuf();
    jotsource::Parsed parsed;
    std::string problem;
    ASSERT_TRUE(jotsource::Parse(text.str(), &parsed, &problem)) << problem;
    const jotmovie::MovieFiles files = jotsource::WriteMovie(parsed.source);
    streamtest::ByteStream stream(datatest::FlashFile(datatest::BigArchive(
        {{"q7x_root.jot", files.image}, {"q7x_root.const", files.constFile},
         {"q7x_root.geo", jotsource::Geometry(parsed.source)}})));
    const u32 id = EResourceNameToId("q7x_root");
    EResource* flash = gFlashSet.Create(&stream, stream.GetSize(), id);
    ASSERT_NE(flash, nullptr);
    gFlashSet.AddResource(flash, id);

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
    EXPECT_EQ(shapes, 3u) << "the title card's three shapes";
    record->Release();

    host->UnloadRootMovie();
    JotViewer::Destroy();   // the player's shutdown gives every movie back
    EXPECT_EQ(UIMovieLoader::SlotsInUse(), 0u);
}

} // namespace uimovieloader_player_test
