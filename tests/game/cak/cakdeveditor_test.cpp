// The developer description editor: its mode from the developer options, the next entry of each mode with
// its wrap and countdown, the load at the countdown's end, saving a costume and a grandparent into their
// tables and files, and the page's lines.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "../support/ngh_test_support.h"
#include "../support/type_record.h"
#include "byte_builders.h"
#include "cak/cakdeveditor.h"
#include "cak/cakmode.h"
#include "cak/cakpreview.h"
#include "cak/cakscreen.h"
#include "cak_fixture.h"
#include "description/costumetable.h"
#include "description/descriptiontable.h"
#include "description/grandparenttable.h"
#include "../../support/scratch_folder.h"
#include "io/e_discstream.h"
#include "io/e_filesystem.h"
#include "resource/e_resourceloader.h"
#include "sdk_hostfile.h"
#include "simulator/core/nghresfile.h"
#include "simulator/objectdata/objectdatabase.h"
#include "tree_paths.h"

namespace cakdeveditor_test {

using caktest::CakFixture;
using caktest::CakPad;
using caktest::RecordingListener;

// The files the editor wrote, by path, as they were closed.
std::map<std::string, std::string> gFiles;

class WrittenFile : public streamtest::ByteStream {
public:
    explicit WrittenFile(std::string path) : mPath(std::move(path)) {}
    void Close() override
    {
        gFiles[mPath] = std::string(Data().begin(), Data().end());
        ByteStream::Close();
    }

private:
    std::string mPath;
};

EStream* OpenWrittenFile(u32, const char* path, const char* mode, u32, u32, u32)
{
    return std::strchr(mode, 'w') ? new WrittenFile(path) : nullptr;
}

std::vector<u32> gSounds;
GrandparentTable* gGrandparents = nullptr;
CostumeTable*     gCostumes = nullptr;
KinDescription    gNpc{};

std::string Narrow(const char16_t* name)
{
    std::string out;
    for (; *name; ++name)
        out.push_back(char(*name));
    return out;
}

void SetName(char16_t* out, const char* name)
{
    u32 i = 0;
    for (; name[i] && i + 1 < KinDescription::kNameUnits; ++i)
        out[i] = char16_t(name[i]);
    out[i] = 0;
}

class CakDevEditorTest : public CakFixture {
protected:
    void SetUp() override
    {
        CakFixture::SetUp();
        gFiles.clear();
        gSounds.clear();
        grandparents.BuildDefaults();
        costumes.BuildDefaults();
        gGrandparents = &grandparents;
        gCostumes = &costumes;
        gNpc = KinDescription::Create();
        SetName(gNpc.firstName, "Ann");
        SetName(gNpc.lastName, "Lee");
        CakDevServices services;
        services.grandparents = [] { return gGrandparents; };
        services.costumes = [] { return gCostumes; };
        services.playSound = [](u32 id) { gSounds.push_back(id); };
        CakDevEditor::SetServices(services);
        EnterCatalogue();
        ASSERT_NO_FATAL_FAILURE(LoadNeighborhood());
        gFileSystem.Init(kStreamKeyUnset);
        for (u32 i = 0; i < gFileSystem.GetOpenerCount(); ++i)
            kept.push_back(gFileSystem.GetOpener(i));
        for (const char* extension : {"txt", "bin", "tga", "tdf", "sdf"})
            gFileSystem.RegisterOpener(&OpenWrittenFile, kStreamKeyUnset, 2, kStreamKeyUnset, extension);
        // Neighbourhood files are written to the host's file service, and read from it as a development
        // disc kept on the host would have them.
        hostFolder = scratchdir::Make("cakdev_host");
        SubSetHostFileFolder(hostFolder);
        std::filesystem::create_directories(hostFolder + "/export");
        gFileSystem.RegisterOpener(&EHostStream::Open, kStreamKeyUnset, 1, kStreamKeyUnset, "ngh");
        pad.Connect();
        controller.GetWorking() = KinDescription::Create();
        dispatcher.SetEditRecord(&controller);
        dispatcher.AddListener(&heard);
        dispatcher.AddListener(&editor);
    }
    void TearDown() override
    {
        dispatcher.RemoveAllListeners();
        pad.Release();
        if (startedLoader)
            gResourceLoader->Stop();
        SubSetHostFileFolder("");
        gFileSystem.Shutdown();
        for (const EStreamOpener& o : kept)
            gFileSystem.RegisterOpener(o.factory, o.device, o.access, o.variant, o.extension);
        CakDevEditor::SetServices({});
        gNghResFile = nullptr;
        gObjectDatabase = nullptr;
        gGrandparents = nullptr;
        gCostumes = nullptr;
        CakFixture::TearDown();
    }
    // The neighbourhood file of the sample disc as its generator writes it ('User' records 1 to 4: its two
    // people and free play's copies of them), with records 3..12 written for Ann Lee of GUID 42, record 5
    // damaged, saved as the game keeps a neighbourhood that is not the disc's; the object database knows GUID 42.
    void LoadNeighborhood()
    {
        heaptest::GiveHeap(EHeap::GetVMHeap(), 2u << 20);
        std::string problem;
        const sampledisc::Bytes bytes = sampledisc::DefaultNeighborhood(treepaths::SampleDiscSources(), &problem);
        ASSERT_FALSE(bytes.empty()) << problem;
        gNghResFile = &file;
        gObjectDatabase = &database;
        std::vector<u8> part0(bytes.begin() + kNghPart0Offset, bytes.begin() + kNghPart0Offset + kNghPart0Size);
        std::vector<u8> part1(bytes.begin() + kNghPart1Offset, bytes.begin() + kNghPart1Offset + kNghPart1Size);
        ASSERT_EQ(file.LoadPart0(part0.data()), kNghOk);
        ASSERT_EQ(file.LoadPart1(part1.data()), kNghOk);
        ASSERT_EQ(CakDevEditor::NpcCount(), 4u) << "the sample's two people and free play's copies of them";
        for (u32 index = 3; index <= 12; ++index)
            ASSERT_TRUE(CakDevEditor::WriteNpcRecord(index, 42, gNpc));
        nghtest::AddChunks(file, {{nghtest::Tag("User"), 5, {1, 2, 3}}});   // a record that does not read
        // The sample's part 0 holds only empty chunks, which the file drops: the type attributes and each
        // house's globals and record, as a played neighbourhood has them, let it be saved and read again.
        nghtest::AddChunks(file, {{nghtest::Tag("TATT"), 1, nghtest::Pattern(16, 1)}});
        for (u32 house = 1; house <= NghResFile::kHouseCount; ++house) {
            file.SetCurrentHouse(house);
            nghtest::AddChunks(file, {{nghtest::Tag("SIMI"), 1, nghtest::Pattern(64, u8(house))},
                                      {nghtest::Tag("HOUS"), 1, nghtest::Pattern(32, u8(house))}});
        }
        file.SetCurrentHouse(1);
        ASSERT_EQ(file.SaveAll("Sample town", 0), kNghOk);
        for (u32 house = 1; house <= NghResFile::kHouseCount; ++house)
            ASSERT_EQ(file.SaveEmptyHouse(house), kNghOk) << "a card save holds every house";
        objmtest::TypeSpec ann;
        ann.typeId = 42;
        annType = ann.Record();
        database.AddType(annType.data(), "Ann", "file", nullptr, 1, nullptr);
        ASSERT_NE(database.FindTypeById(42), nullptr);
    }
    // A frame of the editor with these buttons of port 0 down (a button down this frame and not the last is
    // pressed).
    void Frame(u32 buttons, f32 dt = 0.1f)
    {
        pad.Frame(buttons, 0.0f, 0.0f);
        editor.Update(dt);
    }
    void Press(u32 buttons)
    {
        Frame(buttons);
        Frame(0);
    }
    std::vector<std::string> Page() const
    {
        char lines[3][CakDevEditor::kLineBytes];
        const u32 n = editor.PageLines(lines);
        return std::vector<std::string>(lines, lines + n);
    }

    GrandparentTable             grandparents;
    CostumeTable                 costumes;
    CakPad                       pad;
    CakEventDispatcher           dispatcher;
    CakEditController            controller;
    RecordingListener            heard;
    CakDevEditor                 editor;
    // The loader through which a neighbourhood file on the (host's) disc is read.
    void StartLoader()
    {
        if (!gResourceLoader->IsRunning())
            startedLoader = true;
        ASSERT_TRUE(gResourceLoader->Start());
    }
    std::string HostFile(const std::string& name) const
    {
        std::ifstream in(hostFolder + "/" + name, std::ios::binary);
        return in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())
                  : std::string("(not written)");
    }

    std::vector<EStreamOpener>   kept;
    std::string                  hostFolder;
    bool                         startedLoader = false;
    NghResFile                   file;
    ObjectDatabase               database;
    std::vector<u8>              annType;
};

TEST_F(CakDevEditorTest, TheFirstDeveloperOptionOnPicksTheModeAndSetModeTakesOnlyTheFour)
{
    EXPECT_EQ(CakDevEditor::ModeForOptions(1, 1, 1), CakDevEditor::kNpc);
    EXPECT_EQ(CakDevEditor::ModeForOptions(0, 1, 1), CakDevEditor::kGrandparent);
    EXPECT_EQ(CakDevEditor::ModeForOptions(0, 0, 1), CakDevEditor::kCostume);
    EXPECT_EQ(CakDevEditor::ModeForOptions(0, 0, 0), CakDevEditor::kOff);
    editor.SetMode(2);
    EXPECT_EQ(editor.GetIndex(), 52u);
    editor.SetMode(3);
    EXPECT_EQ(editor.GetIndex(), 162u);
    editor.SetMode(5);
    EXPECT_EQ(editor.GetMode(), CakDevEditor::kOff);
    Press(CakDevEditor::kLoadNextButton);
    EXPECT_EQ(editor.GetCountdown(), 0.0f) << "off: nothing";
}

TEST_F(CakDevEditorTest, TheNextEntryWrapsRoundInEachMode)
{
    struct Case {
        s32 mode;
        std::vector<u32> indexes;   // after each press
    };
    const Case cases[] = {
        {CakDevEditor::kGrandparent, {0, 1}},
        {CakDevEditor::kCostume, {0, 1}},
    };
    for (const Case& c : cases) {
        editor.SetMode(c.mode);
        for (u32 expected : c.indexes) {
            Press(CakDevEditor::kLoadNextButton);
            EXPECT_EQ(editor.GetIndex(), expected) << "mode " << c.mode;
        }
    }
    // From the last entry of each mode.
    editor.SetMode(CakDevEditor::kGrandparent);
    for (u32 i = 0; i < 52; ++i)
        Press(CakDevEditor::kLoadNextButton);
    EXPECT_EQ(editor.GetIndex(), 51u);
    Press(CakDevEditor::kLoadNextButton);
    EXPECT_EQ(editor.GetIndex(), 0u) << "from grandparent 51 to 0";
    EXPECT_EQ(std::string(editor.GetFirstName()), "grandpa");
    editor.SetMode(CakDevEditor::kCostume);
    for (u32 i = 0; i < 163; ++i)
        Press(CakDevEditor::kLoadNextButton);
    EXPECT_EQ(editor.GetIndex(), 0u) << "from costume 161 to 0";
    editor.SetMode(CakDevEditor::kNpc);
    for (u32 i = 0; i < 4; ++i)
        Press(CakDevEditor::kLoadNextButton);
    EXPECT_EQ(editor.GetIndex(), 4u);
    EXPECT_TRUE(gSounds.empty());
    Press(CakDevEditor::kLoadNextButton);
    EXPECT_EQ(editor.GetIndex(), 4u) << "record 5 does not read: nothing changes";
    EXPECT_EQ(std::string(editor.GetFirstName()), "Ann");
    EXPECT_EQ(gSounds, std::vector<u32>{CakDevEditor::kSoundFailure});
}

TEST_F(CakDevEditorTest, TheCountdownRestartsForTheNextEntryIgnoresSavesAndLoadsAtItsEnd)
{
    editor.SetMode(CakDevEditor::kNpc);
    EXPECT_EQ(Page(), (std::vector<std::string>{"No NPC loaded", "R1=Load Next, R2=Save", "L2 + R2: Saves All NPCs"}));
    Press(CakDevEditor::kLoadNextButton);
    EXPECT_EQ(editor.GetIndex(), 1u);
    EXPECT_NEAR(editor.GetCountdown(), 3.0f - 0.1f, 1e-5f) << "3 s, less the frame after the press";
    Press(CakDevEditor::kLoadNextButton);
    Press(CakDevEditor::kLoadNextButton);
    EXPECT_EQ(editor.GetIndex(), 3u);
    EXPECT_NEAR(editor.GetCountdown(), 2.9f, 1e-5f) << "started again";
    Press(CakDevEditor::kSaveButton);
    EXPECT_TRUE(gSounds.empty()) << "no save while counting down";
    EXPECT_EQ(Page(), (std::vector<std::string>{"Loading in 2.70 seconds:", "NPC Ann Lee (3 of 12)", "guid: 42 (0x2A)"}));
    heard.heard.clear();
    for (int i = 0; i < 40 && editor.GetCountdown() > 0.0f; ++i)
        Frame(0);
    EXPECT_EQ(editor.GetCountdown(), 0.0f);
    ASSERT_EQ(heard.heard.size(), 1u);
    EXPECT_EQ(heard.heard[0].type, kCakEventInitKin);
    EXPECT_EQ(gSounds, std::vector<u32>{CakDevEditor::kSoundSuccess});
    EXPECT_EQ(Page()[0], "Press R2 to save:");

    // A record that no longer reads at the countdown's end: the failure sound.
    nghtest::AddChunks(file, {{nghtest::Tag("User"), 3, {1, 2, 3}}});
    EXPECT_FALSE(editor.LoadCurrent());
}

TEST_F(CakDevEditorTest, SavingACostumeStoresItAndWritesTheTable)
{
    editor.SetMode(CakDevEditor::kCostume);
    for (u32 i = 0; i <= 100; ++i)
        Press(CakDevEditor::kLoadNextButton);
    ASSERT_EQ(editor.GetIndex(), 100u);
    for (int i = 0; i < 31; ++i)
        Frame(0);
    controller.GetWorking().hat = 3;
    gSounds.clear();
    Press(CakDevEditor::kSaveButton);
    EXPECT_EQ(gSounds, std::vector<u32>{CakDevEditor::kSoundSuccess});
    EXPECT_EQ(costumes.Get(0, 19)->hat, 3) << "female entry 19";
    ASSERT_EQ(gFiles.count("costumes.bin"), 1u);
    CostumeTable reread;
    const std::string& bytes = gFiles["costumes.bin"];
    ASSERT_TRUE(reread.ReadBlob(reinterpret_cast<const u8*>(bytes.data()), u32(bytes.size())));
    EXPECT_EQ(reread.Get(0, 19)->hat, 3);

    gSounds.clear();
    Frame(CakDevEditor::kSaveAllButton);
    Frame(CakDevEditor::kSaveAllButton | CakDevEditor::kSaveButton);
    EXPECT_EQ(gSounds, std::vector<u32>{CakDevEditor::kSoundFailure}) << "no batch save of costumes";
}

TEST_F(CakDevEditorTest, SavingAGrandparentClearsItsPagesTakesTheNamesAndWritesTheTable)
{
    editor.SetMode(CakDevEditor::kGrandparent);
    for (u32 i = 0; i <= 29; ++i)
        Press(CakDevEditor::kLoadNextButton);
    ASSERT_EQ(editor.GetIndex(), 29u);
    EXPECT_EQ(std::string(editor.GetFirstName()), "grandma");
    EXPECT_EQ(Page()[1], "grandma 3 (of 26)");
    for (int i = 0; i < 31; ++i)
        Frame(0);
    KinDescription& working = controller.GetWorking();
    working.bakedPages = 0xF;
    working.hat = 4;
    EXPECT_FALSE(editor.Save()) << "without a preview there is no portrait";
    const KinDescription& stored = *grandparents.Get(0, 3)->description;
    EXPECT_EQ(stored.hat, 4) << "grandmother 3";
    EXPECT_EQ(stored.bakedPages, 0u);
    EXPECT_EQ(Narrow(stored.firstName), "grandma");
    EXPECT_EQ(Narrow(stored.lastName), "3");
    EXPECT_EQ(gFiles.count("grandparents.bin"), 1u) << "the table is written all the same";
}

// The editor screen as the preview sees it: one preview shown, nothing else.
class ScreenDouble : public CakScreen {
public:
    bool IsMirrorShown() const override { return false; }
    bool IsGeneticsShown() const override { return false; }
    u32  GetShownPreviews() const override { return 1; }
    bool HasDescriptionEditor() const override { return true; }
};

// The editor with the preview of the person being edited, which renders the portraits.
class CakDevEditorNpcSave : public CakDevEditorTest {
protected:
    void SetUp() override
    {
        CakDevEditorTest::SetUp();
        dispatcher.SetModeOwner(&screen);
        dispatcher.SetPreviewScene(mode.get());
        dispatcher.SetPlayerObject(&layer, 0);
        dispatcher.AddListener(&controller);
        dispatcher.AddListener(preview.get());
        dispatcher.SetPreview(preview.get());
    }
    void TearDown() override
    {
        dispatcher.RemoveAllListeners();
        dispatcher.SetPreview(nullptr);
        dispatcher.SetPreviewScene(nullptr);
        preview.reset();
        mode.reset();
        CakDevEditorTest::TearDown();
    }
    // NPC record `index` loaded and shown: next entry until it is the index, then the countdown run out.
    void LoadNpc(u32 index)
    {
        editor.SetMode(CakDevEditor::kNpc);
        while (editor.GetIndex() != index)
            Press(CakDevEditor::kLoadNextButton);
        for (int i = 0; i < 40 && editor.GetCountdown() > 0.0f; ++i)
            Frame(0);
        gSounds.clear();
        gFiles.clear();
    }
    std::string File(const std::string& path) const
    {
        const auto found = gFiles.find(path);
        return found == gFiles.end() ? std::string("(not written)") : found->second;
    }

    ScreenDouble                        screen;
    std::unique_ptr<CakLightRigDefault> mode = std::make_unique<CakLightRigDefault>();
    std::unique_ptr<CakPreviewScene>    preview = std::make_unique<CakPreviewScene>();
    u32                                 layer = kNoFocus;
};

TEST_F(CakDevEditorNpcSave, SavingAnNpcWritesItsRecordItsTextItsThumbnailsAndItsPages)
{
    LoadNpc(3);
    ASSERT_EQ(Narrow(controller.GetWorking().firstName), "Ann") << "the record went to the editor";
    controller.GetWorking().aspiration = 7;
    Press(CakDevEditor::kSaveButton);
    EXPECT_EQ(gSounds, std::vector<u32>{CakDevEditor::kSoundSuccess});

    // The record, read back from the neighbourhood file.
    u32 guid = 0;
    KinDescription stored{};
    ASSERT_TRUE(CakDevEditor::ReadNpcRecord(3, &guid, &stored));
    EXPECT_EQ(guid, 42u);
    EXPECT_EQ(stored.aspiration, 7);
    EXPECT_EQ(Narrow(stored.firstName), "Ann");
    EXPECT_EQ(Narrow(stored.lastName), "Lee");
    EXPECT_EQ(CakDevEditor::NpcCount(), 12u) << "no record added";

    // The files, under the export folder (the writer keeps names in lower case).
    EXPECT_EQ(File("export/npcdesc_0000002a_ann_lee.txt"), "GUID 0x0000002a\n");
    for (const char* thumbnail : {"export/npc_bigthumb_ann_lee", "export/npc_thumb_ann_lee"}) {
        SCOPED_TRACE(thumbnail);
        EXPECT_EQ(gFiles.count(std::string(thumbnail) + ".tga"), 1u);
        EXPECT_EQ(gFiles.count(std::string(thumbnail) + ".sdf"), 1u);
        const std::string tdf = File(std::string(thumbnail) + ".tdf");
        EXPECT_NE(tdf.find("Mitchell"), std::string::npos) << tdf;
        EXPECT_NE(tdf.find("Clamp"), std::string::npos) << tdf;
    }
    EXPECT_NE(File("export/npc_bigthumb_ann_lee.tdf").find("NGC:Width=64"), std::string::npos);
    EXPECT_NE(File("export/npc_thumb_ann_lee.tdf").find("NGC:Width=32"), std::string::npos);
    EXPECT_EQ(File("export/npc_thumb_ann_lee.tga"), File("export/npc_bigthumb_ann_lee.tga")) << "the same picture";
    // The four baked pages, named from the GUID, as images with their descriptions.
    for (const char* page : {"af_cul", "af_cur", "af_cll", "af_clr"})
        for (const char* extension : {".tga", ".tdf"})
            EXPECT_EQ(gFiles.count(std::string("export/") + page + "_0000002a_npc" + extension), 1u) << page << extension;
    EXPECT_EQ(gFiles.size(), 1u + 2 * 3 + 4 * 2) << "nothing else";
    // The whole neighbourhood as the disc holds it; the live neighbourhood, a card save, is not a file.
    EXPECT_EQ(HostFile("export/new-default.ngh").size(), size_t(NghResFile::GetSaveSize()));
}

// Names come from the characters: what is not a letter, digit, '_' or '-' becomes '_', so that a name can
// reach neither another folder nor a path outside the export folder.
TEST_F(CakDevEditorNpcSave, AnNpcsNameCannotLeaveTheExportFolder)
{
    KinDescription odd = gNpc;
    SetName(odd.firstName, "../../Ev il");
    SetName(odd.lastName, "x/y\\z");
    ASSERT_TRUE(CakDevEditor::WriteNpcRecord(4, 42, odd));
    LoadNpc(4);
    ASSERT_EQ(std::string(editor.GetFirstName()), "../../Ev il");
    EXPECT_TRUE(editor.Save());
    EXPECT_EQ(File("export/npcdesc_0000002a_______ev_il_x_y_z.txt"), "GUID 0x0000002a\n");
    EXPECT_EQ(gFiles.count("export/npc_bigthumb_______ev_il_x_y_z.tga"), 1u);
    for (const auto& [path, bytes] : gFiles)
        EXPECT_EQ(path.rfind("export/", 0), 0u) << path;
}

// Every chunk of a file object, of every list and every house (houses read in as needed), in list order.
std::vector<nghtest::Chunk> AllChunks(NghResFile& ngh)
{
    std::vector<nghtest::Chunk> out;
    auto take = [&](u32 type) {
        for (s32 i = 1; ResourceBlob* blob = ngh.GetResourceAt(type, i, nullptr); ++i) {
            s16 id = 0;
            ngh.GetResourceId(blob, id);
            out.push_back({type, u16(id), nghtest::Bytes(blob->data, blob->data + blob->size)});
        }
    };
    for (u32 type : {nghtest::Tag("TATT"), nghtest::Tag("NGBH"), nghtest::Tag("NBRS"), nghtest::Tag("FAMI"),
                     nghtest::Tag("User"), nghtest::Tag("thmb")})
        take(type);
    for (u32 house = 1; house <= NghResFile::kHouseCount; ++house) {
        EXPECT_EQ(ngh.LoadHouseContents(house), kNghOk) << house;
        ngh.SetCurrentHouse(house);
        for (u32 type : {nghtest::Tag("SIMI"), nghtest::Tag("HOUS"), nghtest::Tag("Arry"), nghtest::Tag("objt"),
                         nghtest::Tag("ObjM"), nghtest::Tag("DUMP")})
            take(type);
    }
    ngh.SetCurrentHouse(1);
    return out;
}

// The sample disc's neighbourhood file, read and written whole in the disc's order, is the same file: the
// same bytes, and read again, the same chunks (its family's house among them).
TEST_F(CakDevEditorTest, TheSampleNeighborhoodWrittenWholeReadsBackChunkForChunk)
{
    std::string problem;
    const sampledisc::Bytes bytes = sampledisc::DefaultNeighborhood(treepaths::SampleDiscSources(), &problem);
    ASSERT_FALSE(bytes.empty()) << problem;
    std::ofstream(hostFolder + "/export/sample.ngh", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_NO_FATAL_FAILURE(StartLoader());
    NghResFile sample;
    ASSERT_EQ(sample.ReadFromFile("export/sample.ngh"), 0) << sample.GetReadProblem();
    ASSERT_EQ(sample.WriteDiscFile("export/copy.ngh"), kNghOk);
    EXPECT_TRUE(HostFile("export/copy.ngh") == std::string(bytes.begin(), bytes.end())) << "the same bytes";
    NghResFile copy;
    ASSERT_EQ(copy.ReadFromFile("export/copy.ngh"), 0) << copy.GetReadProblem();
    const std::vector<nghtest::Chunk> chunks = AllChunks(sample);
    EXPECT_EQ(AllChunks(copy), chunks);
    EXPECT_EQ(copy.CountResources(nghtest::Tag("User")), 4) << "the sample's two people and free play's copies";
    size_t houseChunks = 0;
    for (const nghtest::Chunk& chunk : chunks)
        houseChunks += chunk.type == nghtest::Tag("objt") || chunk.type == nghtest::Tag("Arry") ? 1 : 0;
    EXPECT_GT(houseChunks, 0u) << "the family's house went with it";
}

// With the live neighbourhood file in the export folder, an NPC save writes "new-default.ngh" whole and
// replaces the live file with it through a file beside it; the live file read again holds the record.
TEST_F(CakDevEditorNpcSave, SavingAnNpcReplacesTheLiveNeighborhoodFileWithTheNewOne)
{
    ASSERT_NO_FATAL_FAILURE(StartLoader());
    ASSERT_EQ(file.WriteDiscFile("export/default.ngh"), kNghOk);
    ASSERT_EQ(file.ReadFromFile("export/default.ngh"), 0) << file.GetReadProblem();
    const std::string before = HostFile("export/default.ngh");
    LoadNpc(3);
    controller.GetWorking().aspiration = 7;
    Press(CakDevEditor::kSaveButton);
    EXPECT_EQ(gSounds, std::vector<u32>{CakDevEditor::kSoundSuccess});

    const std::string written = HostFile("export/new-default.ngh");
    EXPECT_EQ(written.size(), size_t(NghResFile::GetSaveSize()));
    EXPECT_TRUE(HostFile("export/default.ngh") == written) << "the live file is the new one";
    EXPECT_FALSE(HostFile("export/default.ngh") == before);
    EXPECT_FALSE(std::filesystem::exists(hostFolder + "/export/default.ngh.tmp")) << "renamed, not left";

    NghResFile reread;
    ASSERT_EQ(reread.ReadFromFile("export/default.ngh"), 0);
    gNghResFile = &reread;
    u32 guid = 0;
    KinDescription stored{};
    ASSERT_TRUE(CakDevEditor::ReadNpcRecord(3, &guid, &stored));
    EXPECT_EQ(guid, 42u);
    EXPECT_EQ(stored.aspiration, 7);
    EXPECT_EQ(CakDevEditor::NpcCount(), 12u);
    gNghResFile = &file;
}

// A save that cannot write the new file, or the copy beside the live file, answers false and leaves the live
// file byte for byte as it was.
TEST_F(CakDevEditorNpcSave, AFailedWriteLeavesTheLiveNeighborhoodFileAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(StartLoader());
    ASSERT_EQ(file.WriteDiscFile("export/default.ngh"), kNghOk);
    ASSERT_EQ(file.ReadFromFile("export/default.ngh"), 0) << file.GetReadProblem();
    const std::string before = HostFile("export/default.ngh");
    for (const char* blocked : {"export/new-default.ngh", "export/default.ngh.tmp"}) {
        SCOPED_TRACE(blocked);
        // A folder where the file should go: the host writes no file there.
        std::filesystem::remove(hostFolder + "/export/new-default.ngh");
        std::filesystem::create_directories(hostFolder + "/" + blocked);
        LoadNpc(3);
        controller.GetWorking().aspiration = 5;
        Press(CakDevEditor::kSaveButton);
        EXPECT_EQ(gSounds, std::vector<u32>{CakDevEditor::kSoundFailure});
        EXPECT_TRUE(HostFile("export/default.ngh") == before) << "the live file untouched";
        std::filesystem::remove_all(hostFolder + "/" + blocked);
    }
}

// Every NPC record that reads gets its files (record 5 does not read); none is written back. Without a
// preview nothing is saved.
TEST_F(CakDevEditorNpcSave, SavingAllNpcsWritesTheFilesOfEveryRecordThatReads)
{
    LoadNpc(1);
    controller.GetWorking().aspiration = 9;
    Frame(CakDevEditor::kSaveAllButton);
    Frame(CakDevEditor::kSaveAllButton | CakDevEditor::kSaveButton);
    EXPECT_EQ(gSounds, std::vector<u32>{CakDevEditor::kSoundSuccess});
    EXPECT_EQ(File("export/npcdesc_00a1f001_ada_sample.txt"), "GUID 0x00a1f001\n");
    EXPECT_EQ(File("export/npcdesc_00a1f002_ben_sample.txt"), "GUID 0x00a1f002\n");
    EXPECT_EQ(gFiles.count("export/am_cul_00a1f002_npc.tga"), 1u) << "Ben's pages";
    EXPECT_EQ(gFiles.count("export/af_clr_0000002a_npc.tga"), 1u) << "Ann's pages";
    EXPECT_EQ(editor.GetIndex(), 12u) << "the last record";
    u32 guid = 0;
    KinDescription stored{};
    ASSERT_TRUE(CakDevEditor::ReadNpcRecord(1, &guid, &stored));
    EXPECT_EQ(guid, 0x00A1F001u);
    EXPECT_NE(stored.aspiration, 9) << "not written back";

    dispatcher.SetPreview(nullptr);
    EXPECT_FALSE(editor.SaveAllNpcs());
}

TEST_F(CakDevEditorTest, ThePageSaysWhatIsLoadedInEachMode)
{
    editor.SetMode(CakDevEditor::kGrandparent);
    EXPECT_EQ(Page(), (std::vector<std::string>{"No Grandparent loaded", "R1=Load Next, R2=Save",
                                                "L2 + R2: Saves All Grandparents"}));
    editor.SetMode(CakDevEditor::kCostume);
    EXPECT_EQ(Page(), (std::vector<std::string>{"No costume loaded", "R1=Load Next, R2=Save",
                                                "L2 + R2: Saves All Costumes"}));
    Press(CakDevEditor::kLoadNextButton);
    EXPECT_EQ(Page()[1].substr(Page()[1].size() - 10), "(0 of 162)");
    dispatcher.SetEditRecord(nullptr);
    EXPECT_EQ(Page(), std::vector<std::string>{"No Kin description"});
}

} // namespace cakdeveditor_test
