// The character description record: defaults and the two resets, per-category access, the hair category,
// body-type morphs, baked page names, and the stored form in both layouts and both versions.
#include "description/kindescription.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/refstring.h"
#include "heap_test_support.h"
#include "resource/e_resource.h"
#include "simulator/core/recon.h"

namespace kindescription_test {

using Bytes = std::vector<u8>;

// Copies exactly `count` units and does not stop at a terminator. Expected values with a zero
// inside therefore need an explicit length too, as in u16string(u"Doe\0", 4).
std::u16string Units(const char16_t* units, u32 count) { return std::u16string(units, units + count); }

// The default names come from the registry's UI texts; here from a table that answers the key's own text.
void UIString(const char* key, RefWString& out)
{
    // Any other key leaves `out` as the caller passed it. The first name has 46 units, more than
    // the field holds, so it exercises the cut, while the short last name exercises the zero fill.
    const std::string k = key;
    if (k == "default_player1_first_name")
        out = RefWString(u"Firstname-that-is-longer-than-thirty-one-units");
    else if (k == "default_player1_last_name")
        out = RefWString(u"Doe");
}

// Installs the name hook around each test and carries descriptions through a Recon stream in both
// directions. The hooks are global state, so TearDown puts empty ones back and later tests do not
// see these names.
class KinDescriptionTest : public testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        KinDescriptionHooks hooks;
        hooks.uiString = &UIString;
        SetKinDescriptionHooks(hooks);
    }
    void TearDown() override { SetKinDescriptionHooks({}); }

    // Takes the description by value because Serialize serves both saving and loading and so works
    // on a mutable object. The buffer is far larger than a record, and its 0xEE fill makes bytes
    // that were skipped in the stream stand out.
    static Bytes Save(KinDescription d, bool packed = false)
    {
        Bytes buffer(1024, 0xEE);
        Recon recon;
        recon.Init(buffer.data(), u32(buffer.size()), Recon::kSave);
        if (packed)
            recon.EnablePacking();
        d.Serialize(recon);
        EXPECT_EQ(recon.GetError(), 0);
        // A packed stream may end in the middle of a byte. Aligning first makes the position cover
        // that last partial byte, so the resize does not cut it off.
        recon.AlignToByte();
        buffer.resize(recon.GetPosition());
        return buffer;
    }
    // The description starts from its defaults, so a field the stream does not carry keeps its
    // default. `consumed` is where reading stopped, which may be before the end of the bytes, and
    // `error` lets a test look at a failed read without this helper failing it.
    static KinDescription Load(Bytes bytes, u32* consumed = nullptr, bool packed = false, s32* error = nullptr)
    {
        KinDescription d;
        Recon recon;
        recon.Init(bytes.data(), u32(bytes.size()), Recon::kLoad);
        if (packed)
            recon.EnablePacking();
        d.Serialize(recon);
        if (consumed)
            *consumed = recon.GetPosition();
        if (error)
            *error = recon.GetError();
        return d;
    }
};

TEST_F(KinDescriptionTest, CreateGivesTheDefaultsOfEveryField)
{
    const KinDescription d = KinDescription::Create();
    EXPECT_EQ(d.magic, 0xFEED);
    EXPECT_EQ(d.version, 2);
    EXPECT_EQ(d.isMale, 0u);
    EXPECT_EQ(d.innerLayerSleeveStyle, 3);
    EXPECT_EQ(d.midLayerSleeveStyle, 3);
    EXPECT_EQ(d.outerLayerSleeveStyle, 3);
    const f32 morphs[8] = {d.morphTorso, d.morphArms, d.morphLegs, d.morphHead,
                           d.morphEyes,  d.morphNose, d.morphLips, d.morphChin};
    // The head morph is the odd one out with 3; the other seven start at 1. The sleeve styles
    // likewise start at 3 and not 0, so zeroing a record does not give the defaults.
    EXPECT_EQ(std::vector<f32>(morphs, morphs + 8), (std::vector<f32>{1, 1, 1, 3, 1, 1, 1, 1}));
    EXPECT_EQ(Bytes(d.personality, d.personality + 5), (Bytes{8, 3, 3, 5, 6}));
    EXPECT_EQ(d.aspiration, 0);
    EXPECT_EQ(d.hair, 0);
    EXPECT_EQ(d.hatStyle, 0);
    EXPECT_EQ(d.bakedPages, 0u);
    // The UI text cut to 31 units and terminated, the rest of the field 0.
    EXPECT_EQ(Units(d.firstName, 31), u"Firstname-that-is-longer-than-t");
    EXPECT_EQ(d.firstName[31], 0);
    EXPECT_EQ(Units(d.lastName, 4), std::u16string(u"Doe\0", 4));
    for (u32 i = 3; i < KinDescription::kNameUnits; ++i)
        ASSERT_EQ(d.lastName[i], 0) << i;
}

TEST_F(KinDescriptionTest, WithoutTheRegistryTheDefaultNamesAreEmpty)
{
    // The hooks must be cleared before the description is constructed, since the constructor is
    // what asks for the default names.
    SetKinDescriptionHooks({});
    const KinDescription d;
    for (u32 i = 0; i < KinDescription::kNameUnits; ++i) {
        ASSERT_EQ(d.firstName[i], 0) << i;
        ASSERT_EQ(d.lastName[i], 0) << i;
    }
}

// A description with every personal and clothing field away from its default.
KinDescription Dressed()
{
    KinDescription d;
    d.SetName(0, u"Ann");
    d.SetName(1, u"Lee");
    d.isMale = 1;
    d.bodyType = 2;
    d.skinColor = 4;
    d.head = 3;
    d.facialFeature = 2;
    d.tattoos[0] = 1;
    d.tattoos[2] = 2;
    d.morphTorso = 1.5f;
    d.morphChin = 2.5f;
    d.personality[1] = 9;
    d.aspiration = 7;
    d.glasses = 1;
    d.glassesTexture = 1;
    d.hair = 4;
    d.hairTexture = 2;
    d.hairStyle = 2;
    d.m_bHairBottomDisplayed = 1;
    d.innerLayerTorso = 2;
    d.innerLayerSleeveStyle = 1;
    d.midLayerTorso = 5;
    d.midLayerTorsoStyle = 4;
    d.midLayerCollarStyle = 1;
    d.outerLayerTorso = 3;
    // The field is a signed byte, so 130 becomes 130 - 256 = -126. The bits are kept: it is stored
    // as 0x82.
    d.outerLayerCollarStyle = 130;
    d.outerLayerSleeveStyle = 2;
    d.lowerBody = 6;
    d.lowerBodyStyle = 3;
    d.shoes = 2;
    d.bootTopDisplayed = 1;
    d.hat = 2;
    d.hatStyle = -3;
    d.belt = 1;
    d.musicPlayerDisplayed = 1;
    d.earBudsDisplayed = 1;
    d.vestScarf = 2;
    d.armAccessory = 1;
    d.armAccessoryStyle = 2;
    d.necklaceEarring = 3;
    d.necklaceTexture = 1;
    d.bakedPages = 1;
    return d;
}

// Reset(1) keeps names, gender, body, face, morphs, personality and aspiration. Starting from
// Dressed matters, because a value that equals its default could not show whether it was kept or
// reset.
TEST_F(KinDescriptionTest, KeepPersonalKeepsThePersonAndDropsTheOutfit)
{
    KinDescription d = Dressed();
    d.Reset(1);
    EXPECT_EQ(Units(d.firstName, 4), std::u16string(u"Ann\0", 4));
    EXPECT_EQ(Units(d.lastName, 4), std::u16string(u"Lee\0", 4));
    EXPECT_EQ(d.isMale, 1u);
    EXPECT_EQ(d.bodyType, 2);
    EXPECT_EQ(d.skinColor, 4);
    EXPECT_EQ(d.head, 3);
    EXPECT_EQ(d.facialFeature, 2);
    EXPECT_EQ(Bytes(d.tattoos, d.tattoos + 3), (Bytes{1, 0, 2}));
    EXPECT_EQ(d.morphTorso, 1.5f);
    EXPECT_EQ(d.morphChin, 2.5f);
    EXPECT_EQ(d.personality[1], 9);
    EXPECT_EQ(d.aspiration, 7);
    // Every clothing field and the baked pages back to their defaults.
    KinDescription fresh;
    // Reset(0) gives the full defaults, without the part that Reset(1) keeps.
    fresh.Reset(0);
    // Each row pairs the value after the reset with the expected one. The casts bring the unsigned
    // flags to the array's s32, since braces do not allow a narrowing conversion. The two sleeve
    // styles expect 3, the rest of the literals 0.
    const s32 clothing[][2] = {
        {d.glasses, fresh.glasses},         {d.glassesTexture, 0},          {d.hair, 0},
        {d.hairTexture, 0},                 {d.hairStyle, 0},               {s32(d.m_bHairBottomDisplayed), 0},
        {d.innerLayerTorso, 0},             {d.innerLayerSleeveStyle, 3},   {d.midLayerTorso, 0},
        {d.midLayerTorsoStyle, 0},          {d.midLayerCollarStyle, 0},     {d.outerLayerTorso, 0},
        {d.outerLayerCollarStyle, 0},       {d.outerLayerSleeveStyle, 3},   {d.lowerBody, 0},
        {d.lowerBodyStyle, 0},              {d.shoes, 0},                   {s32(d.bootTopDisplayed), 0},
        {d.hat, 0},                         {d.hatStyle, 0},                {d.belt, 0},
        {s32(d.musicPlayerDisplayed), 0},   {s32(d.earBudsDisplayed), 0},   {d.vestScarf, 0},
        {d.armAccessory, 0},                {d.armAccessoryStyle, 0},       {d.necklaceEarring, 0},
        {d.necklaceTexture, 0},             {s32(d.bakedPages), 0},
    };
    // The message counts pairs from 0, reading the table row by row: a failure at 7 is the inner
    // layer's sleeve style.
    for (size_t i = 0; i < std::size(clothing); ++i)
        EXPECT_EQ(clothing[i][0], clothing[i][1]) << "clothing field " << i;
}

TEST_F(KinDescriptionTest, InitNakedBaseDressesTheBareSkinPartsOfTheGender)
{
    // Bare skin is made of ordinary part indices that depend on the gender: shoes 9, inner layer 3
    // and lower body 8 for a male, and 4, 4 and 7 for a female.
    struct Case {
        u32 male;
        s8  shoes, inner, lower;
    } cases[] = {{1, 9, 3, 8}, {0, 4, 4, 7}};
    for (const Case& c : cases) {
        // Begins dressed, with head 3 and chin morph 2.5, so the last two checks show that the
        // personal fields are reset as well before the bare parts are set.
        KinDescription d = Dressed();
        d.InitNakedBase(c.male);
        EXPECT_EQ(d.isMale, c.male);
        EXPECT_EQ(d.shoes, c.shoes) << c.male;
        EXPECT_EQ(d.innerLayerTorso, c.inner) << c.male;
        EXPECT_EQ(d.lowerBody, c.lower) << c.male;
        EXPECT_EQ(d.head, 0) << "full defaults first";
        EXPECT_EQ(d.morphChin, 1.0f);
    }
}

TEST_F(KinDescriptionTest, CategoriesShareTheirPartFields)
{
    KinDescription d;
    d.hair = 6;
    d.hairTexture = 2;
    d.hairStyle = 1;
    d.necklaceTexture = 5;
    // Categories 2 to 6 all read the one `hair` field, so setting the part of one of them changes
    // what the others report. Which of them is in use is decided separately by GetHairCategory.
    for (u32 category : {2u, 3u, 4u, 5u, 6u})
        EXPECT_EQ(d.GetPartIndex(category), 6) << category;
    EXPECT_EQ(d.GetPartTexture(3), 2);
    d.hair = -2;
    EXPECT_EQ(d.GetPartIndex(6), -2) << "sign-extended";
    EXPECT_EQ(d.GetPartIndex(26), 0);

    // Outside 0..25, and textures of Head and Facial-Feature, are ignored.
    const Bytes before = Save(d);
    d.SetPartIndex(26, 9);
    d.SetPartTexture(18, 4);
    d.SetPartTexture(1, 4);
    EXPECT_EQ(Save(d), before);
    EXPECT_EQ(d.GetPartTexture(18), 0);
    // 0x1FF keeps its low byte 0xFF, which a signed 8-bit field reads as -1. An index above 127
    // therefore comes back negative.
    d.SetPartIndex(15, 0x1FF);
    EXPECT_EQ(d.lowerBody, -1) << "the low 8 bits";

    const KinPartStyle necklace = d.GetPartStyle(20);
    EXPECT_EQ(necklace.textureIndex, 5);
    EXPECT_EQ(necklace.style, 0);
    EXPECT_EQ(necklace.second, 0);
    EXPECT_EQ(necklace.third, 0);
}

TEST_F(KinDescriptionTest, StyleTuplesFollowTheCategoryTable)
{
    KinDescription d = Dressed();
    // A tuple gathers up to three style values of one category. For category 10 Dressed sets style
    // 4 and collar 1, and the third value 3 is the middle layer's sleeve style, which Dressed
    // leaves at its default. Values a category does not use read 0.
    struct Case {
        u32 category;
        s32 texture, style, second, third;
    } cases[] = {
        {2, 2, 2, 1, 0},   {8, 0, 0, 1, 0},     {10, 0, 4, 1, 3},   {13, 0, 0, -126, 2},
        {15, 0, 3, 0, 0},  {17, 0, 1, 0, 0},    {19, 0, -3, 0, 0},  {21, 0, 2, 0, 0},
        {24, 0, 1, 1, 0},  {1, 0, 0, 0, 0},
    };
    d.outerLayerCollarStyle = -126;
    for (const Case& c : cases) {
        const KinPartStyle s = d.GetPartStyle(c.category);
        // The texture index is unsigned while the table holds s32, so the cast keeps both sides of
        // the comparison unsigned.
        EXPECT_EQ(s.textureIndex, u8(c.texture)) << c.category;
        EXPECT_EQ(s.style, c.style) << c.category;
        EXPECT_EQ(s.second, c.second) << c.category;
        EXPECT_EQ(s.third, c.third) << c.category;
    }
}

TEST_F(KinDescriptionTest, HairCategoryFollowsTheBottomFlagThenTheStyle)
{
    // The bottom flag wins over the style: bottom 1 with style 2 gives category 3, not 5. Without
    // the flag, styles 0 to 3 give 2, 4, 5 and 6, and a style outside that range, such as 7 or -1,
    // falls back to 2. Category 3 is reached here through the flag alone.
    struct Case {
        u32 bottom;
        s32 style;
        u32 category;
    } cases[] = {{1, 2, 3}, {1, 0, 3}, {0, 0, 2}, {0, 1, 4}, {0, 2, 5}, {0, 3, 6}, {0, 7, 2}, {0, -1, 2}};
    for (const Case& c : cases) {
        KinDescription d;
        d.m_bHairBottomDisplayed = c.bottom;
        d.hairStyle = c.style;
        EXPECT_EQ(d.GetHairCategory(), c.category) << c.bottom << " " << c.style;
    }
}

TEST_F(KinDescriptionTest, BodyTypeMorphsByTypeAndGender)
{
    // Types 0 to 2 each write all three morphs, with different numbers for the two genders except
    // at type 0, which sets 1 throughout. A type above 2 writes nothing.
    struct Case {
        u8  type;
        u32 male;
        f32 torso, arms, legs;
    } cases[] = {
        {0, 0, 1.0f, 1.0f, 1.0f}, {0, 1, 1.0f, 1.0f, 1.0f}, {1, 0, 1.6f, 1.6f, 1.3f},
        {1, 1, 1.6f, 1.0f, 1.0f}, {2, 0, 1.3f, 0.8f, 0.5f}, {2, 1, 0.5f, 0.8f, 0.8f},
        {3, 0, 0.25f, 0.5f, 0.75f}, {0xFF, 1, 0.25f, 0.5f, 0.75f},   // unchanged
    };
    for (const Case& c : cases) {
        KinDescription d;
        d.bodyType = c.type;
        d.isMale = c.male;
        // The starting values differ from every table entry of their own column, so an unchanged
        // morph cannot be mistaken for one that was written.
        d.morphTorso = 0.25f;
        d.morphArms = 0.5f;
        d.morphLegs = 0.75f;
        d.ApplyBodyTypeMorphs();
        EXPECT_EQ(d.morphTorso, c.torso) << int(c.type) << " " << c.male;
        EXPECT_EQ(d.morphArms, c.arms) << int(c.type) << " " << c.male;
        EXPECT_EQ(d.morphLegs, c.legs) << int(c.type) << " " << c.male;
    }
}

TEST_F(KinDescriptionTest, PageTextureNamesByGenderAndKind)
{
    // The prefix follows the gender, am for 1 and af for 0. Kinds 0 to 3 give cul, cur, cll and
    // clr; a kind outside that range, here 7 and -1, is treated as 0.
    struct Case {
        u32         male;
        s32         kind;
        const char* name;
    } cases[] = {
        {1, 2, "am_cll_joe_doe"}, {0, 7, "af_cul_joe_doe"}, {1, 0, "am_cul_joe_doe"},
        {0, 1, "af_cur_joe_doe"}, {1, 3, "am_clr_joe_doe"}, {0, -1, "af_cul_joe_doe"},
    };
    for (const Case& c : cases) {
        KinDescription d;
        d.isMale = c.male;
        char name[64];
        d.GetPageTextureName(c.kind, "joe_doe", name, sizeof name);
        EXPECT_STREQ(name, c.name);
        // The id is made from the full name, so code that loads by id and code that loads by name
        // reach the same texture.
        EXPECT_EQ(d.GetPageTextureId(c.kind, "joe_doe"), EResourceNameToId(c.name));
    }
    KinDescription d;
    // Five bytes leave room for four characters and the terminator, so "af_cul_joe_doe" becomes
    // "af_c". The capacity passed in includes the terminator.
    char small[5];
    d.GetPageTextureName(0, "joe_doe", small, sizeof small);
    EXPECT_STREQ(small, "af_c") << "cut to the capacity and terminated";
}

// Pins the byte positions of the stored form, which a save and load test cannot do: if both
// directions moved together, the round trip would still pass while records already stored would be
// misread.
TEST_F(KinDescriptionTest, AVersionTwoRecordIs218BytesAtTheFixedPositions)
{
    KinDescription d;
    d.skinColor = 7;
    d.outerLayerCollarStyle = 130;
    d.hatStyle = -3;
    d.morphChin = 2.5f;
    const Bytes bytes = Save(d);
    ASSERT_EQ(bytes.size(), 218u);
    EXPECT_EQ(bytes[0], 0xED);
    EXPECT_EQ(bytes[1], 0xFE);
    EXPECT_EQ(bytes[2], 2);
    // The magic takes 2 bytes, the version 1 and the two names 64 each, so the fields after the
    // names start at 131. The signed styles appear as two's complement, 130 as 0x82 and -3 as
    // 0xFD.
    EXPECT_EQ(bytes[133], 0x07);
    EXPECT_EQ(bytes[153], 0x82);
    EXPECT_EQ(bytes[164], 0xFD);
    // 2.5f is 0x40200000, stored with the low byte first. The float starts at 203, an odd offset,
    // so it is not aligned and must not be read through a float pointer.
    EXPECT_EQ(Bytes(bytes.begin() + 203, bytes.begin() + 207), (Bytes{0x00, 0x00, 0x20, 0x40}));

    u32 consumed = 0;
    const KinDescription back = Load(bytes, &consumed);
    EXPECT_EQ(consumed, 218u);
    EXPECT_EQ(back.outerLayerCollarStyle, -126);
    EXPECT_EQ(back.hatStyle, -3);
    EXPECT_EQ(back.skinColor, 7);
    EXPECT_EQ(back.morphChin, 2.5f);
}

// Saving the loaded record again and comparing bytes covers all stored fields at once. The single
// checks below are still needed: a field left out of both saving and loading would give equal
// bytes and yet be lost.
TEST_F(KinDescriptionTest, EveryFieldComesBackInThePlainAndThePackedStream)
{
    KinDescription d = Dressed();
    d.outerLayerCollarStyle = 2;
    for (bool packed : {false, true}) {
        const Bytes bytes = Save(d, packed);
        const KinDescription back = Load(bytes, nullptr, packed);
        EXPECT_EQ(Save(back, packed), bytes) << packed;
        EXPECT_EQ(Units(back.firstName, 4), std::u16string(u"Ann\0", 4));
        EXPECT_EQ(back.hatStyle, -3);
        EXPECT_EQ(back.morphChin, 2.5f);
        EXPECT_EQ(back.armAccessoryStyle, 2);
        EXPECT_EQ(back.earBudsDisplayed, 1u);
    }
    // Flags are carried as 0 or 1.
    d.bootTopDisplayed = 7;
    // The flag field can hold any number in memory, but the stream reduces it to whether it is
    // set, so 7 comes back as 1.
    EXPECT_EQ(Load(Save(d)).bootTopDisplayed, 1u);
}

TEST_F(KinDescriptionTest, AVersionOneRecordHasNoArmAccessoryStyleAndIsWrittenBackWithout)
{
    // The version field itself selects the stored form: with 1 the record is one byte shorter, 217
    // against 218. It survives loading, so a record read as version 1 is saved as version 1 again.
    KinDescription d = Dressed();
    d.version = 1;
    const Bytes bytes = Save(d);
    ASSERT_EQ(bytes.size(), 217u);
    Bytes withTail = bytes;
    // The extra byte equals the arm accessory style that Dressed sets. A loader that took it for
    // that field would return 2 where 0 is expected, and would consume 218 bytes.
    withTail.push_back(0x02);   // a byte after the record is not read
    u32 consumed = 0;
    const KinDescription back = Load(withTail, &consumed);
    EXPECT_EQ(consumed, 217u);
    EXPECT_EQ(back.version, 1);
    EXPECT_EQ(back.armAccessoryStyle, 0);
    EXPECT_EQ(Save(back).size(), 217u);
}

TEST_F(KinDescriptionTest, AStreamWithoutMagicIsTheOldLayout)
{
    // 'A' then 31 units of the first name, 32 of the last, the gender, then 25 bytes, 13 floats, 23 bytes.
    Bytes bytes = {'A', 0, 'n', 0, 'n', 0};
    bytes.resize(64, 0);
    const Bytes last = {'L', 0, 'e', 0, 'e', 0};
    bytes.insert(bytes.end(), last.begin(), last.end());
    bytes.resize(128, 0);
    bytes.push_back(1);
    // The gender is the single byte at 128. After it come 25 + 52 + 23 = 100 bytes, which makes
    // 229. The 0x55 fill would show up in skinColor or the morphs if these bytes were taken into
    // the fields instead of being passed over.
    bytes.resize(bytes.size() + 25 + 13 * 4 + 23, 0x55);
    ASSERT_EQ(bytes.size(), 229u);
    // A byte past the record, so that `consumed` can show that reading stops at 229 and does not
    // run to the end of the stream.
    bytes.push_back(0x99);
    u32 consumed = 0;
    const KinDescription d = Load(bytes, &consumed);
    EXPECT_EQ(consumed, 229u);
    EXPECT_EQ(d.firstName[0], u'A');
    EXPECT_EQ(Units(d.firstName, 4), std::u16string(u"Ann\0", 4));
    EXPECT_EQ(Units(d.lastName, 4), std::u16string(u"Lee\0", 4));
    EXPECT_EQ(d.isMale, 1u);
    // Magic and version are those of the current form after loading, so saving the description
    // next writes a version 2 record.
    EXPECT_EQ(d.magic, 0xFEED);
    EXPECT_EQ(d.version, 2);
    EXPECT_EQ(d.skinColor, 0) << "every other field keeps its default";
    EXPECT_EQ(d.morphHead, 3.0f);
    EXPECT_EQ(d.innerLayerSleeveStyle, 3);
    EXPECT_EQ(d.personality[0], 8);
}

TEST_F(KinDescriptionTest, AShortStreamReadsZerosAndReportsTheError)
{
    Bytes bytes = Save(Dressed());
    // Byte 100 lies inside the last name, which spans bytes 67 to 130. Magic and version are still
    // read, so the record counts as the current layout, and everything from the cut onwards reads
    // as zeros. The chin morph becomes 0, neither the saved 2.5 nor the default 1.
    bytes.resize(100);
    s32 error = 0;
    const KinDescription d = Load(bytes, nullptr, false, &error);
    EXPECT_EQ(error, kReconErrorShort);
    EXPECT_EQ(d.morphChin, 0.0f) << "the values past the end read as zeros, validation repairs them";
}

TEST_F(KinDescriptionTest, NamesAreSetCutAndReadBack)
{
    KinDescription d;
    // The text has 36 units. The field keeps 31 of them, the alphabet and "01234", since the last
    // unit is reserved for the terminator.
    d.SetName(1, RefWString(u"abcdefghijklmnopqrstuvwxyz0123456789"));
    RefWString out;
    d.GetName(1, out);
    EXPECT_EQ(std::u16string(out.CStr()), u"abcdefghijklmnopqrstuvwxyz01234");
    // An unterminated field reads its 32 units.
    for (char16_t& unit : d.firstName)
        unit = u'x';
    d.GetName(0, out);
    EXPECT_EQ(std::u16string(out.CStr()), std::u16string(32, u'x'));
    // Only 0 and 1 select a name. Any other selector used here clears `out`, which still held the
    // 32 x units of the call before.
    d.GetName(2, out);
    EXPECT_EQ(std::u16string(out.CStr()), u"");
}

} // namespace kindescription_test
