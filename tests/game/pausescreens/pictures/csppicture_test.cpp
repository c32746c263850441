// The career panel as a picture: the sample disc's career panel movie (tools/sample_disc/movies/q7x_csp.txt)
// served to the player as the root movie through the game's UI host with the text layout and drawing installed,
// the real panel answering its fields for a person at level 2 of a career, the frame drawn by the host through
// the console frame device and the substitute's pixel pipeline over the movie's stage colour; it matches the
// generator's picture (tools/reference_pause_career.py, scene "career-panel"): the panel and its texts in the
// sample disc's UI font as the source sizes and colours them.
#include "../../support/font_picture_fixture.h"
#include "../../support/movie_picture.h"

#include <memory>
#include <string>

#include "../../support/loaded_careers.h"
#include "../../support/registry_builders.h"
#include "../../support/type_record.h"
#include "data/e_quickdata.h"
#include "description/kindescription.h"
#include "disc_index_test_support.h"
#include "picture_compare.h"
#include "pausescreens/csptarget.h"
#include "registry/gameregistry.h"
#include "resource/e_resourceloader.h"
#include "sdk_picture.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/people/person.h"
#include "stream_test_support.h"
#include "sub_host.h"
#include "ui/framework/host/jotviewer.h"
#include "tree_paths.h"

namespace csppicture_test {

using careertest::Units;

// The person's career: level 2 of career 22 (tools/reference_pause_career.py's TEXTS).
std::vector<careertest::Career> Careers()
{
    careertest::Career career{22, {}};
    career.name = Units(u"Town Hall");
    for (const char16_t* title : {u"Junior Clerk", u"Records Keeper", u"Deputy Mayor"}) {
        careertest::Level level;
        level.words[17] = 210;
        level.words[18] = 9;
        level.words[19] = 17;
        level.texts[22] = Units(title);
        level.texts[23] = Units(title);
        level.texts[27] = Units(u"Keeps the town's papers in order.");
        career.levels.push_back(level);
    }
    return {career};
}

class Described : public DescriptionSource {
public:
    KinDescription* GetDescription() override { return &description; }
    KinDescription description{};
};

class CareerPanelPicture : public FontPictureFixture {
protected:
    void SetUp() override
    {
        FontPictureFixture::SetUp();
        ASSERT_EQ(gRenderer->InitGraphics(), 1);   // the screen's size, as the game's start-up sets it
        moviepicture::InstallHost();
        // The registry over a disc whose UI text holds the panel's strings; it starts the UI host.
        using registrytest::Strings;
        disctest::Archive archive;
        const auto pda = Strings("PDAStrings", {{"header_career", u"Career"}, {"career_rate", u" a day"}});
        const auto ui = Strings("NewUIStrings",
                                {{"money_less_than_1000", u"$<100s>"}, {"money_greater_than_999", u"$<1000s>,<100s>"}});
        archive.Add(EResourceNameToId(GameRegistry::kUITextName), registrytest::Resource({pda, ui}));
        disc.Put("DATA/INDEX.IND", disctest::IndexFile({{"quickdatas", archive.Table()}}));
        disc.Put("DATA/QUICKDAT.ARC", archive.bytes);
        SubConfig().discRoot = disc.Root();   // the console fixture named its own disc
        ERQuickData::InstallReader();
        ASSERT_TRUE(gResourceLoader->Start());
        gQuickDataSet.Init("quickdatas");
        registry = std::make_unique<GameRegistry>();
        registry->Init();
        gGameRegistry = registry.get();
        ASSERT_TRUE(careers.Load(Careers()));
        gObjectDatabase = &database;
        objmtest::TypeSpec spec{.typeId = 0x500, .kind = 2};
        record = spec.Record();
        database.AddType(record.data(), "person", "file", nullptr, 1, nullptr);
        ObjectType* type = database.FindTypeById(0x500);
        described.description.isMale = 1;
        type->SetDescriptionSource(&described);
        person = std::make_unique<Person>(type);
        person->SetPersonData(56, 22);
        person->SetPersonData(57, 1);
        registry->SetPlayerSelection(0, person.get());
    }
    void TearDown() override
    {
        panel.reset();
        if (registry)
            registry->SetPlayerSelection(0, nullptr);
        person.reset();
        gObjectDatabase = nullptr;
        careers.Unload();
        if (JotViewer* host = JotViewer::Get())
            host->UnloadRootMovie();
        if (registry)
            registry->Shutdown();
        registry.reset();
        gGameRegistry = nullptr;
        gQuickDataSet.Shutdown();
        moviepicture::RemoveHost();
        FontPictureFixture::TearDown();
    }

    streamtest::ScratchDisc          disc;
    std::unique_ptr<GameRegistry>    registry;
    careertest::LoadedCareers        careers;
    ObjectDatabase                   database;
    std::vector<u8>                  record;
    Described                        described;
    std::unique_ptr<Person>          person;
    std::unique_ptr<CSPTarget>       panel;
};

TEST_F(CareerPanelPicture, TheCareerTabOfAPersonAtLevelTwoMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    InstallUIFont();
    u32 stage = 0;
    ASSERT_NO_FATAL_FAILURE(
        moviepicture::ServeFile(treepaths::SampleDiscSources() + "/movies/q7x_csp.txt", "q7x_csp", &stage));
    JotViewer* host = JotViewer::Get();   // the registry started it
    ASSERT_NE(host, nullptr);
    panel = std::make_unique<CSPTarget>(0, 0);
    ASSERT_NO_FATAL_FAILURE(moviepicture::LoadAndDraw(host, "q7x_csp", stage, kWidth, kHeight));
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("career-panel-efb"), "career-panel"));
}

} // namespace csppicture_test
