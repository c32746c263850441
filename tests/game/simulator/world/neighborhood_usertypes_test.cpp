// The neighbourhood's part of the object database's user-type services: the pictures of user-defined person
// types are placed by the real neighbourhood's families when the types are saved, and found again in the
// neighbourhood file when a loaded type shows its thumbnail.
#include <gtest/gtest.h>

#include <vector>

#include "../../support/objectdata_test_support.h"
#include "../../support/typeindex_builders.h"
#include "graphics/e_texture.h"
#include "material/e_rshader.h"
#include "material/e_rtexture.h"
#include "simulator/core/nghresfile.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objectdata/typeservices.h"
#include "simulator/objectdata/usertypeservices.h"
#include "simulator/world/family.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "../../support/type_services_double.h"
#include "gx_texture_probe.h"

namespace neighborhood_usertypes_test {

using namespace objtest;

// Checks which thumbnail slot each user-made person's picture is saved to, and that a reloaded
// type finds its own picture again. Every picture is stamped with the low byte of its type id, so
// one texel tells whose it is. RegisterNeighborhoodUserTypeServices supplies the callbacks that
// link the object database to the families; they work through gNeighborhood, while the file is
// reached through gNghResFile. Both globals are set before a save and cleared in TearDown.
constexpr u32 kThmb = MakeResType("thmb");

// Recognisable in two ways: by its address after registration, and by the text it gives a reloaded
// type.
s32 MarkerNames(u32, RefWString& name, RefWString&)
{
    name.Assign(u"marker");
    return 1;
}

class NeighborhoodUserTypesTest : public ObjectDataFixture {
protected:
    void SetUp() override
    {
        ObjectDataFixture::SetUp();
        InstallTypeServiceStandIns();
        // An empty table keeps callbacks registered by an earlier test out of this one.
        SetUserTypeServices(UserTypeServices());
        Load(TemplatePersonOnly());
        gNeighborhood = &neighborhood;
    }
    void TearDown() override
    {
        // The neighbours hold pointers to object types, so they go before the base class takes
        // down the object data.
        neighborhood.Clear();
        gNeighborhood = nullptr;
        // The tests point this at a local file object, which no longer exists by the time TearDown
        // runs.
        gNghResFile = nullptr;
        SetTypeServices(TypeServices());
        SetUserTypeServices(UserTypeServices());
        ObjectDataFixture::TearDown();
    }

    // A user type of the id with a picture whose first index byte is the id's low byte, and its neighbour.
    ObjectType* MakePerson(u32 id)
    {
        ObjectType* type = CreateUserTypeWithId(id);
        if (!type)
            return nullptr;
        // Every entry except 7 maps to its own number, and none of the ids used here has 7 as its
        // low byte.
        recontest::Bytes bytes = recontest::PictureBlob([](u32 entry) { return u8(entry == 7 ? 255 : entry); });
        bytes[12] = u8(id);
        // The picture passes through a file in memory so that ReadThumbnail builds the texture, as
        // it would from a stored resource.
        recontest::MemoryResFile file;
        file.Put(kThmb, 1, bytes);
        ERTexture* picture = ObjectType::ReadThumbnail(file, 1);
        if (picture) {
            type->SetThumbnailTexture(picture);
            // The reference from ReadThumbnail is this method's own, and is given up once the type
            // has the texture.
            picture->Release();
        }
        // Slots count from 1, so count + 1 appends. Both arguments are worked out before the call,
        // which makes the neighbour's id equal to its slot.
        neighborhood.SetNeighborSlot(neighborhood.GetNeighborSlotCount() + 1,
                                     new Neighbor(s16(neighborhood.GetNeighborSlotCount() + 1), type));
        return type;
    }

    void AddFamily(s32 number, s32 lot, const std::vector<u32>& members)
    {
        Family* family = new Family();
        family->SetNumber(number);
        family->SetLot(lot);
        // The order matters, since a member's index goes into the slot number. An id needs no
        // neighbour record to be listed here.
        for (u32 id : members)
            family->AddMember(id);
        neighborhood.AppendFamily(family);
    }

    // Returns 0 when there is no picture, which cannot be mistaken for a stamp because the ids
    // used have a low byte other than 0.
    static u8 FirstIndexByte(ObjectType* type)
    {
        ERShader* shader = nullptr;
        if (type->GetThumbnail(&shader) == 0 || !shader)
            return 0;
        ERTexture* texture = shader->GetStageTexture(0);
        const ETexture* platform = texture ? texture->GetPlatformTexture() : nullptr;
        const u8 first = platform ? ProbeTexels(platform)[0] : 0;
        // The texture is reached through the shader, so the texel is copied out before the shader
        // is released.
        shader->Release();
        return first;
    }

    Neighborhood neighborhood;
};

TEST_F(NeighborhoodUserTypesTest, PicturesAreSavedToTheSlotsOfTheRealFamiliesAndFoundAgainAfterALoad)
{
    // The registry's names registered first stay when the neighbourhood registers its part.
    UserTypeServices registry;
    registry.getRelationshipNames = &MarkerNames;
    SetUserTypeServices(registry);
    // This fills in the table already set, so it has to come after SetUserTypeServices, which
    // installs a whole table.
    RegisterNeighborhoodUserTypeServices();
    EXPECT_EQ(GetUserTypeServices().getRelationshipNames, &MarkerNames);

    for (u32 id : {0xA1u, 0xB2u, 0xC3u, 0xD4u})
        ASSERT_NE(MakePerson(id), nullptr);
    AddFamily(1, 5, {0xA1});                  // a family with a lot: slot 1
    AddFamily(2, 0, {0xB2});                  // no lot: no picture, and families 20.. are not asked
    // The search for 0xB2 ends at family 2, which has no lot. Had this family been asked, the
    // picture would have gone to slot (22 - 20) x 4 + 0 + 5 = 13.
    AddFamily(22, 0, {0xB2});
    AddFamily(21, 0, {0x99, 0x98, 0xC3});     // (21 - 20) x 4 + 2 + 5 = 11

    s32 number = -1, member = -1;
    ASSERT_NE(GetUserTypeServices().findFamilyOfPerson, nullptr);
    // The family number and the zero-based member index are the two inputs of the slot sum: 21 and
    // 2 lead to slot 11.
    EXPECT_EQ(GetUserTypeServices().findFamilyOfPerson(0xC3, &number, &member), 1);
    EXPECT_EQ(number, 21);
    EXPECT_EQ(member, 2);
    EXPECT_EQ(GetUserTypeServices().findFamilyOfPerson(0x99, &number, &member), 0) << "a member without a record";

    NghResFile ngh;
    gNghResFile = &ngh;
    ASSERT_EQ(gObjectDatabase->SaveUserTypes(ngh), 0);
    // Four types are saved but only two have a slot: 0xB2 is in a family without a lot and 0xD4 is
    // in none.
    EXPECT_EQ(ngh.CountResources(kThmb), 2u);
    EXPECT_NE(ngh.FindResource(kThmb, 1, nullptr), nullptr);
    EXPECT_NE(ngh.FindResource(kThmb, 11, nullptr), nullptr);
    EXPECT_EQ(ngh.GetThumbnailTypeId(1), 0xA1u);
    EXPECT_EQ(ngh.GetThumbnailTypeId(11), 0xC3u);
    // 0 means that no slot holds the id; the slots in use here are 1 and 11.
    EXPECT_EQ(ngh.FindThumbnailSlot(0xB2), 0u);
    EXPECT_EQ(ngh.FindThumbnailSlot(0xD4), 0u) << "a person of no family";

    // Loaded again, the types find their pictures in the file by the slots that hold their ids.
    gObjectDatabase->RemoveUserTypes();
    ASSERT_EQ(gObjectDatabase->LoadUserTypes(ngh), 0);
    // The earlier objects were removed before the load, so the types are looked up afresh by id.
    ObjectType* a1 = gObjectDatabase->FindTypeById(0xA1);
    ObjectType* c3 = gObjectDatabase->FindTypeById(0xC3);
    ObjectType* b2 = gObjectDatabase->FindTypeById(0xB2);
    ASSERT_TRUE(a1 && c3 && b2);
    // Loading a type does not fetch its picture; that waits for the first GetThumbnail, which
    // FirstIndexByte makes next.
    EXPECT_EQ(a1->PeekThumbnail(), nullptr);
    EXPECT_EQ(FirstIndexByte(a1), 0xA1);
    EXPECT_EQ(FirstIndexByte(c3), 0xC3);
    // The list is static and may hold earlier entries; clearing it makes the count cover the b2
    // call alone.
    RegistryTypeServices::sRefreshed.clear();
    EXPECT_EQ(b2->GetThumbnail(nullptr), 0);
    EXPECT_EQ(RegistryTypeServices::sRefreshed.size(), 1u) << "no picture: a live person is asked to draw one";
    EXPECT_EQ(std::u16string(a1->GetNameString().CStr()), u"marker") << "the registered names were used";
}

TEST_F(NeighborhoodUserTypesTest, WithoutANeighbourhoodNothingIsFoundAndNoPictureIsWritten)
{
    RegisterNeighborhoodUserTypeServices();
    ASSERT_NE(MakePerson(0xA1), nullptr);
    AddFamily(1, 5, {0xA1});
    // The family and its member still exist, so the failures below come only from there being no
    // current neighbourhood.
    gNeighborhood = nullptr;
    const UserTypeServices& services = GetUserTypeServices();
    // The 7 shows that a failed search leaves the caller's number as it was.
    s32 number = 7, member = 7;
    EXPECT_EQ(services.findFamilyOfPerson(0xA1, &number, &member), 0);
    EXPECT_EQ(number, 7);
    EXPECT_EQ(services.getFamilyByNumber(1), nullptr);
    // Null is a valid family argument for both callbacks and gives 0, so a failed
    // getFamilyByNumber can be passed straight on.
    EXPECT_EQ(services.hasMember(nullptr, 0xA1), 0);
    EXPECT_EQ(services.getLot(nullptr), 0);
    NghResFile ngh;
    gNghResFile = &ngh;
    // The save itself still succeeds; only the pictures are left out.
    ASSERT_EQ(gObjectDatabase->SaveUserTypes(ngh), 0);
    EXPECT_EQ(ngh.CountResources(kThmb), 0u);
    EXPECT_EQ(ngh.FindThumbnailSlot(0xA1), 0u);

    // The services ask whichever neighbourhood is current when they run.
    gNeighborhood = &neighborhood;
    // The same table is used without registering again, and now finds the family that was hidden
    // before.
    Family* one = services.getFamilyByNumber(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(services.hasMember(one, 0xA1), 1);
    EXPECT_EQ(services.getLot(one), 5);
}

} // namespace neighborhood_usertypes_test
