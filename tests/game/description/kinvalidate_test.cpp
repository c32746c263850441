// Validation of a description against a small catalogue, with its reports, and the style fit-ups.
#include "description/kindescription.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/e_quickdata.h"
#include "description/kinparts.h"
#include "foundation/refstring.h"
#include "heap_test_support.h"
#include "kinparts_builders.h"
#include "kinparts_wardrobe.h"
#include "simulator/core/recon.h"
#include "stream_test_support.h"

namespace kinvalidate_test {

using namespace kinpartstest;

// Runs descriptions through Validate against a small female-only wardrobe and checks both the
// repaired fields and the text of the reports. The fixture installs the name hook, reads the
// wardrobe image and loads the female record before each test. Most tests start from a description
// named Ann Lee, damage it, and compare the whole captured log, so an unexpected second report
// fails them too. The fit-up test calls the style functions directly on one description, whose
// fields carry over from step to step.
class KinValidateTest : public testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        heaptest::GiveHeap(EHeap::GetVMHeap(), 1u << 20);
        KinDescriptionHooks hooks;
        // Stands in for the game's text lookup: the first-name key gives Pat and any other key
        // gives Doe, so a repaired name shows which key was asked for.
        hooks.uiString = [](const char* key, RefWString& out) {
            out = RefWString(std::string(key) == "default_player1_first_name" ? u"Pat" : u"Doe");
        };
        SetKinDescriptionHooks(hooks);
        const Gender female = Wardrobe();
        mData = new ERQuickData();
        streamtest::ByteStream stream(quicktest::Resource(CatalogueImage(&female, nullptr)));
        mData->Read(&stream, 0);
        mParts = new KinParts(mData);
        mParts->Load(0);
    }
    // mParts was built on mData, so it goes first and the data is released after it.
    void TearDown() override
    {
        delete mParts;
        mData->Release();
        SetKinDescriptionHooks({});
    }

    // Validates and answers the report lines.
    std::string Validate(KinDescription& d)
    {
        // The capture has to exist before Validate runs, or the reports would be missed. d is
        // taken by reference, so the caller sees the repairs.
        heaptest::LogCapture log;
        d.Validate(*mParts);
        return log.Text();
    }
    // Serializes a copy and cuts the buffer to the bytes written. Comparing two such buffers finds
    // a change in any field that is saved, without naming the fields.
    static std::vector<u8> Stored(KinDescription d)
    {
        std::vector<u8> buffer(512, 0);
        Recon recon;
        recon.Init(buffer.data(), u32(buffer.size()), Recon::kSave);
        d.Serialize(recon);
        buffer.resize(recon.GetPosition());
        return buffer;
    }
    static KinDescription Named()
    {
        KinDescription d;
        d.SetName(0, u"Ann");
        d.SetName(1, u"Lee");
        return d;
    }

    ERQuickData* mData = nullptr;
    KinParts*    mParts = nullptr;
};

TEST_F(KinValidateTest, AValidDescriptionChangesNothingAndReportsNothing)
{
    KinDescription valid = Named();
    valid.head = 1;
    valid.hat = 1;
    valid.hatStyle = 1;
    // A worn hat needs this flag; with hat 1 and the flag unset, Validate sets it and reports.
    valid.m_bHairBottomDisplayed = 1;
    valid.hairTexture = 1;
    valid.outerLayerTorso = 1;
    valid.outerLayerSleeveStyle = 2;
    // These values have to agree with outer part 1. It covers the torso, so the inner torso style
    // must be 1 and the middle torso takes a covered style, here 4, the counterpart of 1. Its
    // sleeve must be 2, the one sleeve this part has.
    valid.innerLayerTorsoStyle = 1;
    valid.midLayerTorso = 1;
    valid.midLayerTorsoStyle = 4;
    valid.midLayerTexture = 2;
    valid.shoes = 1;
    for (KinDescription d : {Named(), valid}) {
        const std::vector<u8> before = Stored(d);
        EXPECT_EQ(Validate(d), "");
        EXPECT_EQ(Stored(d), before);
    }
}

TEST_F(KinValidateTest, RangesAreRepairedWithTheirReports)
{
    // Each row does one kind of damage and gives the exact log. The repairs differ: a head morph
    // of 7.5 becomes 3.0, but a torso morph of 2.5 and an arms morph of -0.1 become 1.0. An eyes
    // morph of 2.9 is in range and stays. Not-a-number compares false with any bound, so a plain
    // range test would let it through.
    struct Case {
        const char* name;
        void (*damage)(KinDescription&);
        bool (*repaired)(const KinDescription&);
        const char* report;
    } cases[] = {
        {"body type", [](KinDescription& d) { d.bodyType = 3; }, [](const KinDescription& d) { return d.bodyType == 0; },
         "bad body type  Ann Lee\n"},
        {"skin", [](KinDescription& d) { d.skinColor = 11; }, [](const KinDescription& d) { return d.skinColor == 0; },
         "bad skin color  Ann Lee\n"},
        {"tattoo", [](KinDescription& d) { d.tattoos[1] = 200; },
         [](const KinDescription& d) { return d.tattoos[1] == 0; }, "bad tattoo index  Ann Lee\n"},
        {"tattoo count", [](KinDescription& d) { d.tattoos[2] = 1; },
         [](const KinDescription& d) { return d.tattoos[2] == 0; }, "bad tattoo index  Ann Lee\n"},
        {"head morph", [](KinDescription& d) { d.morphHead = 7.5f; },
         [](const KinDescription& d) { return d.morphHead == 3.0f; }, "bad morphHead value  Ann Lee\n"},
        {"arms morph", [](KinDescription& d) { d.morphArms = -0.1f; },
         [](const KinDescription& d) { return d.morphArms == 1.0f; }, "bad morphArms value  Ann Lee\n"},
        {"torso morph", [](KinDescription& d) { d.morphTorso = 2.5f; },
         [](const KinDescription& d) { return d.morphTorso == 1.0f; }, "bad morphTorso value  Ann Lee\n"},
        {"eyes morph", [](KinDescription& d) { d.morphEyes = 2.9f; },
         [](const KinDescription& d) { return d.morphEyes == 2.9f; }, ""},
        {"chin morph not a number", [](KinDescription& d) { d.morphChin = std::nanf(""); },
         [](const KinDescription& d) { return d.morphChin == 1.0f; }, "bad morphChin value  Ann Lee\n"},
        {"personality", [](KinDescription& d) { d.personality[4] = 12; },
         [](const KinDescription& d) {
             // Entries 0 and 2 are checked although only entry 4 was damaged. The next row sets
             // entry 0 to 0 beside a bad 11 in entry 2, and entry 0 comes back as 8 under a single
             // report.
             return d.personality[0] == 8 && d.personality[2] == 3 && d.personality[4] == 6;
         },
         "personality values out of range  Ann Lee\n"},
        {"personality 11", [](KinDescription& d) { d.personality[2] = 11; d.personality[0] = 0; },
         [](const KinDescription& d) { return d.personality[0] == 8 && d.personality[2] == 3; },
         "personality values out of range  Ann Lee\n"},
        {"aspiration", [](KinDescription& d) { d.aspiration = 12; },
         [](const KinDescription& d) { return d.aspiration == 0; }, "bad aspiration value  Ann Lee\n"},
        {"hat style", [](KinDescription& d) { d.hat = 1; d.m_bHairBottomDisplayed = 1; d.hatStyle = 6; },
         [](const KinDescription& d) { return d.hat == 1 && d.hatStyle == 0; }, "bad Hat style index 6  Ann Lee\n"},
        {"outer sleeve 1", [](KinDescription& d) { d.outerLayerTorso = 1; d.innerLayerTorsoStyle = 1; d.outerLayerSleeveStyle = 1; },
         [](const KinDescription& d) { return d.outerLayerSleeveStyle == 3; },
         "bad outerLayerTorso sleeve style index  Ann Lee\n"},
        {"head index", [](KinDescription& d) { d.head = 2; }, [](const KinDescription& d) { return d.head == 0; },
         "bad Head index 2  Ann Lee\n"},
        {"boot top", [](KinDescription& d) { d.bootTopDisplayed = 1; },
         [](const KinDescription& d) { return d.bootTopDisplayed == 0; },
         "boot top displayed flag incorrectly set  Ann Lee\n"},
    };
    for (const Case& c : cases) {
        KinDescription d = Named();
        c.damage(d);
        EXPECT_EQ(Validate(d), c.report) << c.name;
        EXPECT_TRUE(c.repaired(d)) << c.name;
    }
}

TEST_F(KinValidateTest, TheHairIsCheckedOnTheCategoryTakenBeforeTheHatCheck)
{
    KinDescription d = Named();
    // The hat check turns the hair bottom flag on, but the hair check still uses the hair top
    // category chosen before. With the flag set the hair top has no model, so a second report
    // follows and hairTexture goes from 1 to 0.
    d.hat = 1;
    d.hairTexture = 1;
    const std::string log = Validate(d);
    EXPECT_EQ(d.m_bHairBottomDisplayed, 1u);
    EXPECT_EQ(log, "m_bHairBottomDisplayed incorrectly set  Ann Lee\nHair-Top model is missing  Ann Lee\n");
    EXPECT_EQ(d.hairTexture, 0) << "the hair top has no model with the flag set: reset";
}

TEST_F(KinValidateTest, TheInnerTorsoStyleIsDerivedFromTheOuterLayer)
{
    for (s8 outer : {0, 1}) {
        KinDescription d = Named();
        d.outerLayerTorso = outer;
        // Sleeve style 2 is the one outer part 1 has, so the log holds just the inner torso
        // report. Style 2 is wrong for both outer parts and becomes 0 uncovered and 1 covered.
        d.outerLayerSleeveStyle = 2;
        d.innerLayerTorsoStyle = 2;
        EXPECT_EQ(Validate(d), "Invalid innerLayerTorsoStyle  Ann Lee\n") << int(outer);
        EXPECT_EQ(d.innerLayerTorsoStyle, outer) << "covered: the half torso";
    }
    KinDescription d = Named();
    d.innerLayerTorsoStyle = -1;
    EXPECT_EQ(Validate(d), "Invalid innerLayerTorsoStyle  Ann Lee\n");
    EXPECT_EQ(d.innerLayerTorsoStyle, 0);
}

TEST_F(KinValidateTest, AMiddleTextureOutsideTheListBecomesZeroAndTheIndexStays)
{
    KinDescription d = Named();
    d.midLayerTorso = 1;
    d.midLayerTexture = 9;
    EXPECT_EQ(Validate(d), "bad midLayerTorso texture index  Ann Lee\n");
    EXPECT_EQ(d.midLayerTorso, 1);
    EXPECT_EQ(d.midLayerTexture, 0);

    // A part without a texture list resets the layer's styles but keeps the index.
    d.midLayerTorso = 2;
    d.midLayerSleeveStyle = 1;
    d.midLayerCollarStyle = 1;
    EXPECT_EQ(Validate(d), "midLayerTorso texture list size is 0  Ann Lee\n");
    EXPECT_EQ(d.midLayerTorso, 2);
    EXPECT_EQ(d.midLayerSleeveStyle, 3);
    EXPECT_EQ(d.midLayerCollarStyle, 0);
}

TEST_F(KinValidateTest, NamesWithoutTerminatorTakeTheDefaultText)
{
    KinDescription d = Named();
    // Fills the whole array, terminator included. The report still shows the x letters, so it is
    // written before the default name replaces them. The last name has 31 letters and a terminator
    // at index 31, so it is valid and stays.
    for (char16_t& unit : d.firstName)
        unit = u'x';
    for (u32 i = 0; i < 31; ++i)
        d.lastName[i] = u'y';
    d.lastName[31] = 0;
    EXPECT_EQ(Validate(d), "first name is not null-terminated  xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx " +
                               std::string(31, 'y') + "\n");
    EXPECT_EQ(std::u16string(d.firstName), u"Pat");
    EXPECT_EQ(std::u16string(d.lastName), std::u16string(31, u'y'));
}

TEST_F(KinValidateTest, WithoutTheGenderRecordTheOutfitResetsToPartZero)
{
    KinDescription d = Named();
    // SetUp loaded the female record, so the resets below depend on Validate going by the
    // description's own gender.
    d.isMale = 1;   // the wardrobe has no male record
    d.hair = 3;
    d.hat = 1;
    d.shoes = 2;
    d.lowerBody = 1;
    d.outerLayerTorso = 1;
    d.midLayerTorso = 1;
    d.innerLayerTorso = 1;
    d.tattoos[0] = 1;
    d.tattoos[1] = 0;
    const std::string log = Validate(d);
    // With no parts at all even index 0 is not below the count, so it is reported as bad while the
    // field stays 0. The log holds more than this line, hence a search and not a full comparison.
    EXPECT_NE(log.find("bad Head index 0"), std::string::npos);
    for (s32 index : {s32(d.hair), s32(d.hat), s32(d.shoes), s32(d.lowerBody), s32(d.outerLayerTorso),
                      s32(d.midLayerTorso), s32(d.innerLayerTorso), s32(d.tattoos[0]), s32(d.tattoos[1])})
        EXPECT_EQ(index, 0);
}

TEST_F(KinValidateTest, FitUpsTryTheirStylesInOrder)
{
    KinDescription d = Named();
    // Outer part 1 has only the rolled-up sleeve, part 2 none, so 3, 2, 0 end at 2 and at 0.
    d.outerLayerTorso = 1;
    d.FitOuterSleeveStyle(*mParts);
    EXPECT_EQ(d.outerLayerSleeveStyle, 2);
    d.outerLayerTorso = 2;
    d.FitOuterSleeveStyle(*mParts);
    EXPECT_EQ(d.outerLayerSleeveStyle, 0);

    // Middle part 1 has torso styles 0..2 only.
    d.midLayerTorso = 1;
    // Under cover the styles are 3 to 5, and part 1 has none of them, so the result is 0 and the
    // style ends at 4. Uncovered, style 0 has model 0xE00 and is taken.
    EXPECT_EQ(d.FitMidTorsoStyle(*mParts, 1), 0u);
    EXPECT_EQ(d.midLayerTorsoStyle, 4);
    EXPECT_EQ(d.FitMidTorsoStyle(*mParts, 0), 0xE00u);
    EXPECT_EQ(d.midLayerTorsoStyle, 0);

    // Covering adds 3 to styles 0 to 2 and uncovering takes 3 off styles 3 to 5: 1 becomes 4, and
    // 5 becomes 2. A style already on the right side stays, and so do 6 and -1, which lie outside
    // both groups.
    struct Adjust {
        u32 covered;
        s32 from, to;
    } adjust[] = {{1, 1, 4}, {1, 0, 3}, {1, 4, 4}, {0, 5, 2}, {0, 1, 1}, {1, 6, 6}, {0, -1, -1}};
    for (const Adjust& a : adjust) {
        d.midLayerTorsoStyle = a.from;
        d.AdjustMidTorsoForCover(a.covered);
        EXPECT_EQ(d.midLayerTorsoStyle, a.to) << a.covered << " " << a.from;
    }

    // Shoes 1 have a boot top, which long trousers cover.
    d.shoes = 1;
    d.lowerBodyStyle = 0;
    EXPECT_FALSE(d.BootTopShouldShow(*mParts));
    d.lowerBodyStyle = 2;
    EXPECT_TRUE(d.BootTopShouldShow(*mParts));
    EXPECT_EQ(d.bootTopDisplayed, 0u) << "the probe leaves the flag";
    d.shoes = 0;
    EXPECT_FALSE(d.BootTopShouldShow(*mParts));

    // The hat of part 1 has styles 0 and 1.
    d.hat = 1;
    d.hatStyle = 3;
    EXPECT_EQ(d.FitHatStyle(*mParts), 0xB00u);
    EXPECT_EQ(d.hatStyle, 0);
    d.FitLowerBodyStyle(*mParts);
    EXPECT_EQ(d.lowerBodyStyle, 0);

    d.outerLayerTorso = 1;
    EXPECT_TRUE(d.OuterCoversTorso(*mParts));
    // Outer part 1 covers the torso, so the requested style 2 is stored as 2 + 3 = 5.
    d.SetMidTorsoStyle(*mParts, 2);
    EXPECT_EQ(d.midLayerTorsoStyle, 5);
    d.UpdateInnerTorsoStyle(*mParts);
    EXPECT_EQ(d.innerLayerTorsoStyle, 1);
    d.outerLayerTorso = 0;
    EXPECT_FALSE(d.OuterCoversTorso(*mParts));
}

TEST_F(KinValidateTest, AReportCarriesTheNamesAndIsCutToItsBound)
{
    KinDescription d = Named();
    heaptest::LogCapture log;
    // The message is cut to 1023 characters before the names are added, so even a 2000-character
    // message keeps its name suffix and line end.
    d.Report(std::string(2000, 'm').c_str());
    EXPECT_EQ(log.Text(), std::string(1023, 'm') + "  Ann Lee\n");
}

} // namespace kinvalidate_test
