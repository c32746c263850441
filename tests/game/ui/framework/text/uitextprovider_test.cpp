// The UI's text fields as the host's text provider, through the real host and player: the sample disc's root
// movie, written from its source as the disc's generator writes it, is loaded on level 0, and its title card's
// caption field, in the font size and colour its source gives it, is laid out by the first frame drawn into a
// text record of the UI, whose line count and extent come back to the field; releasing the player's renders
// frees the record, the next frame makes it again, and unloading the movie frees it for good.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Jot.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotDisplayList.h"
#include "data/e_rflash.h"
#include "data_bytes.h"
#include "graphics/e_renderdevice.h"
#include "heap_test_support.h"
#include "jot_movie_source.h"
#include "resource/e_resourcesets.h"
#include "stream_test_support.h"
#include "ui/base/uidb.h"
#include "ui/base/uiframework.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/host/jotviewertext.h"
#include "ui/framework/host/uihostinstall.h"
#include "ui/framework/targets/uilists.h"
#include "ui/framework/text/uitextfields.h"
#include "ui/framework/text/uitextprovider.h"
#include "ui/framework/text/uitextrender.h"
#include "ui_test_font.h"
#include "tree_paths.h"

namespace uitextprovider_test {

class TextProviderTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        heaptest::GiveHeap(EHeap::GetJotHeap(), 1u << 20);
        heaptest::GiveHeap(EHeap::GetVMHeap(), 1u << 20);
        UIDB::Destroy();
        UIDB::Create();
        ERFlash::InstallReader();
        gFlashSet.Init("flashes");
        JotViewer::SetPlayerEntries(JotPlayerEntries::Player());
        UIInstallFramework();
        UIInstallTextProvider();
    }
    void TearDown() override
    {
        JotViewer::Destroy();
        UIRemoveTextProvider();
        UIDeleteLists();
        UIDeleteLocalizableHandlers();
        UIFrameworkHooks() = UIFramework{};
        gFlashSet.Shutdown();
        UIDB::Destroy();
    }

    // The sample root movie made resident in the "flashes" set, then loaded on level 0 through the host.
    JotViewer* LoadSampleRoot()
    {
        std::ifstream file(treepaths::SampleDiscSources() + "/movies/q7x_root.txt");
        EXPECT_TRUE(file.good());
        std::stringstream text;
        text << file.rdbuf();
        std::string problem;
        EXPECT_TRUE(jotsource::Parse(text.str(), &parsed, &problem)) << problem;
        files = jotsource::WriteMovie(parsed.source);
        streamtest::ByteStream stream(datatest::FlashFile(datatest::BigArchive(
            {{"q7x_root.jot", files.image}, {"q7x_root.const", files.constFile},
             {"q7x_root.geo", jotsource::Geometry(parsed.source)}})));
        const u32 id = EResourceNameToId("q7x_root");
        EResource* flash = gFlashSet.Create(&stream, stream.GetSize(), id);
        EXPECT_NE(flash, nullptr);
        if (!flash)
            return nullptr;
        gFlashSet.AddResource(flash, id);
        JotViewer* host = UIFrameworkCalls().startHost();
        if (host)
            host->LoadRootMovie("q7x_root", 1);
        return host;
    }

    // The first instance of that name below `under`.
    static JotCIH* Find(JotCIH* under, const char* name)
    {
        JotCharacterInst* data = under ? under->Data() : nullptr;
        JotDisplayList* list = data ? data->DisplayList() : nullptr;
        if (!list || !list->State())
            return nullptr;
        for (JotCIH* i = list->State()->First(); i; i = i->Next()) {
            if (i->Name() == JotNativeString(name))
                return i;
            if (JotCIH* found = Find(i, name))
                return found;
        }
        return nullptr;
    }

    jotsource::Parsed    parsed;
    jotmovie::MovieFiles files;
    UITestFont           font;
    ERenderDevice        device;
};

TEST_F(TextProviderTest, TheTitleCardsCaptionIsLaidOutIntoAUITextRecordAndFreedWithItsRender)
{
    JotViewer* host = LoadSampleRoot();
    ASSERT_NE(host, nullptr);
    ASSERT_NE(JotGetLevel(0), nullptr);
    JotCIH* caption = Find(static_cast<JotCIH*>(JotGetLevel(0)), "caption");
    ASSERT_NE(caption, nullptr);
    ASSERT_EQ(caption->GetType(), u32(kJotTypeTextField));
    const JotTextFieldInst* field = static_cast<const JotTextFieldInst*>(caption->Data());
    // What the source gives the caption, as the player read it from the written character.
    EXPECT_EQ(field->font, -1);                   // no font character of the movie's: the UI font
    EXPECT_EQ(field->alignment, 0);
    EXPECT_EQ(field->textColour, 0xFFF0C040u);
    EXPECT_EQ(field->fontHeight, 10.0f);
    const u32 before = UITextRecordsInUse();

    host->Render(&device);
    EXPECT_EQ(UITextRecordsInUse(), before + 1);
    const UITextRecord* record = static_cast<const UITextRecord*>(field->render);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->inUse, 1u);
    ASSERT_NE(record->source, nullptr);
    EXPECT_STREQ(record->source, "Sample lot");   // the initial text the bound variable took
    EXPECT_EQ(record->bounds[0], 52.0f);
    EXPECT_EQ(record->bounds[3], 50.0f);
    EXPECT_EQ(record->size, 10.0f);
    EXPECT_EQ(record->colour, 0xF0C040u);
    ASSERT_NE(record->layout, nullptr);
    EXPECT_EQ(field->maxScroll, 1);               // one line
    EXPECT_FLOAT_EQ(field->textWidth, record->layout->GetWidth() / kUIStageWidth);   // stage fractions
    EXPECT_FLOAT_EQ(field->textHeight, record->layout->GetHeight() / kUIStageHeight);
    EXPECT_EQ(field->change, 1u);

    host->Render(&device);                        // laid out once
    EXPECT_EQ(field->render, record);
    EXPECT_EQ(UITextRecordsInUse(), before + 1);

    JotReleaseTextRenders();
    EXPECT_EQ(field->render, nullptr);
    EXPECT_EQ(UITextRecordsInUse(), before);
    host->Render(&device);
    EXPECT_NE(field->render, nullptr);
    EXPECT_EQ(UITextRecordsInUse(), before + 1);

    host->UnloadRootMovie();
    JotViewer::Destroy();                         // the field's teardown frees its record
    EXPECT_EQ(UITextRecordsInUse(), before);
}

TEST_F(TextProviderTest, WithoutAProviderAFieldGetsNoRender)
{
    UIRemoveTextProvider();
    EXPECT_EQ(JotViewerGetTextProvider().create, nullptr);
    JotViewer* host = LoadSampleRoot();
    ASSERT_NE(host, nullptr);
    JotCIH* caption = Find(static_cast<JotCIH*>(JotGetLevel(0)), "caption");
    ASSERT_NE(caption, nullptr);
    const u32 before = UITextRecordsInUse();
    host->Render(&device);
    EXPECT_EQ(static_cast<const JotTextFieldInst*>(caption->Data())->render, nullptr);
    EXPECT_EQ(UITextRecordsInUse(), before);
    host->UnloadRootMovie();
}

// The layout and the drawing are two installs behind the host's one provider: either order leaves both, and
// removing the provider removes both.
TEST_F(TextProviderTest, TheLayoutAndTheDrawingInstallBesideEachOtherInEitherOrder)
{
    UIInstallTextDrawing();   // after the layout (SetUp)
    EXPECT_NE(JotViewerGetTextProvider().create, nullptr);
    EXPECT_NE(JotViewerGetTextProvider().render, nullptr);
    UIRemoveTextProvider();
    EXPECT_EQ(JotViewerGetTextProvider().render, nullptr);
    UIInstallTextDrawing();   // before the layout
    UIInstallTextProvider();
    EXPECT_NE(JotViewerGetTextProvider().create, nullptr);
    EXPECT_NE(JotViewerGetTextProvider().destroy, nullptr);
    EXPECT_NE(JotViewerGetTextProvider().render, nullptr);
}

}   // namespace uitextprovider_test
