// Catalogue names and icons of objects: persons by their type's name and relationship image, multi-tile
// parts by their own catalogue record and their holders' graphics records, the marker's fixed icon, and
// objects without any of them.
#include <gtest/gtest.h>

#include <string>

#include "../support/interaction_builders.h"
#include "../support/objectdata_test_support.h"
#include "registry/objecttext.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/world/objectmodule.h"
#include "../support/type_services_double.h"
#include "simulator/objects/worldobjectimpl.h"
#include "../support/recording_object.h"

using namespace objtest;

namespace objecttext_test {

// Keys of the halves in a Definition: each pair in the definitions below gives one of these keys
// and the 16-bit value stored under it.
constexpr u32 kGroupId = 20, kGroupPosition = 22, kCatalogKey = 82;
// Def takes the resource id from the low seven bits of these ids, so a new type in this list has
// to differ from the others in those bits, not just in the higher ones.
constexpr u32 kChair = 0x701, kStoolPart = 0x702, kLamp = 0x703, kBare = 0x704, kPerson = 0x710,
              kNameless = 0x711, kHolder = 0x720;

// A graphicsId of 0 stands for no graphics record at all, which is how the types meant to fall
// back on a holder or to have no icon are made.
Definition Def(u32 typeId, std::vector<std::pair<u32, u16>> halves, u32 graphicsId = 0)
{
    Definition d;
    d.typeId = typeId;
    // For example, 0x711 gives resource id 0x11 and 0x720 gives 0x20.
    d.resourceId = s16(typeId & 0x7F);
    d.halves = std::move(halves);
    d.graphics = graphicsId != 0;
    d.graphicsId = graphicsId;
    return d;
}

std::u16string Str(const RefWString& text) { return std::u16string(text.CStr(), text.Length()); }

class ObjectTextTest : public ObjectDataFixture {
protected:
    void SetUp() override
    {
        ObjectDataFixture::SetUp();
        InstallTypeServiceStandIns();
        // The relationship records are static and outlive a test, so one left by an earlier test
        // would otherwise give a person an icon here.
        RegistryTypeServices::sRelationships.clear();
        Kins kins;
        Source objects;
        // The chair and the lamp share catalogue key 12, and the bare type's key 99 is left
        // without a record on purpose. The stool part has a key of its own beside its group, so a
        // name taken from the group lead would show up as "Chair".
        objects.definitions = {
            Def(kChair, {{kGroupId, 7}, {kGroupPosition, 0xFFFF}, {kCatalogKey, 12}}, 0xC0C0),   // group lead
            Def(kStoolPart, {{kGroupId, 7}, {kGroupPosition, 1}, {kCatalogKey, 40}}),
            Def(kLamp, {{kCatalogKey, 12}}, 0xABCD),
            Def(kBare, {{kCatalogKey, 99}}),
            Def(kPerson, {{18, 2}}),
            Def(kNameless, {{18, 2}}),
            Def(ObjectText::kMarkerTypeId, {}),
            Def(kHolder, {}, 0x4040),
        };
        objects.extra = [](Area& image, u32 record) {
            AddCatalog(image, record, {{12, {u"Chair", u"Sit on it", u""}}, {40, {u"Stool", u"Perch", u""}}});
        };
        Source person;
        person.definitions = {Def(0x7FD96B54, {{18, 2}})};
        kins.sources = {objects, person};
        // The types have to be in the database before Make can look them up.
        Load(kins);
        module.Init();
    }
    void TearDown() override
    {
        module.Shutdown();
        ObjectDataFixture::TearDown();
    }

    // An object of the type, owned by the test; placed in the module under the id when one is given.
    WorldObjectImpl* Make(u32 typeId, s32 id = 0)
    {
        ObjectType* type = gObjectDatabase->FindTypeById(typeId);
        EXPECT_NE(type, nullptr);
        WorldObjectImpl* object = new RecordingObject(type, &module);
        // Id 0 means unplaced. Only unplaced objects go into owned; one added to the module is not
        // deleted by the test, so it must not be put in both places.
        if (id != 0)
            EXPECT_EQ(module.AddObject(object, id, 1), id);
        else
            owned.emplace_back(object);
        return object;
    }

    ObjectModuleImpl module;
    // Declared after the module, so these objects are destroyed before the module they were
    // constructed with.
    std::vector<std::unique_ptr<WorldObjectImpl>> owned;
};

TEST_F(ObjectTextTest, CatalogueNamesOfPersonsPartsAndOtherObjects)
{
    gObjectDatabase->FindTypeById(kPerson)->SetNameString(u"Bella");
    // Starts filled, so the check below fails if the name is appended to the old text or not
    // written.
    RefWString name = u"stale";
    EXPECT_TRUE(ObjectText::GetCatalogName(Make(kPerson), name));
    EXPECT_EQ(Str(name), u"Bella") << "a person shows its type's name";
    EXPECT_FALSE(ObjectText::GetCatalogName(Make(kNameless), name)) << "a person type without a name";
    // The failed call has to empty the string, or the name from the call before would still be
    // shown.
    EXPECT_EQ(Str(name), u"");

    EXPECT_TRUE(ObjectText::GetCatalogName(Make(kStoolPart), name));
    EXPECT_EQ(Str(name), u"Stool") << "a group part shows its own record's name, not its lead's";
    EXPECT_TRUE(ObjectText::GetCatalogName(Make(kLamp), name));
    EXPECT_EQ(Str(name), u"Chair");
    // A key without a record still counts as a success with "?" as its text, unlike the person
    // without a name, where the call returns false.
    EXPECT_TRUE(ObjectText::GetCatalogName(Make(kBare), name));
    EXPECT_EQ(Str(name), u"?") << "a key without a record";
    EXPECT_FALSE(ObjectText::GetCatalogName(nullptr, name));
}

TEST_F(ObjectTextTest, IconsOfTheMarkerObjectsAndPersons)
{
    // Never dereferenced, only compared: a value that is not null tells a cleared out value from
    // one left alone.
    ERShader* sentinel = reinterpret_cast<ERShader*>(0x10);
    ERShader* thumbnail = sentinel;
    EXPECT_EQ(ObjectText::GetIconId(nullptr, &thumbnail), 0u);
    EXPECT_EQ(thumbnail, nullptr) << "the out value is cleared first";

    EXPECT_EQ(ObjectText::GetIconId(Make(ObjectText::kMarkerTypeId), nullptr), ObjectText::kMarkerIconId);
    EXPECT_EQ(ObjectText::GetIconId(Make(kLamp), nullptr), 0xABCDu) << "word 28 of the graphics record";
    EXPECT_EQ(ObjectText::GetIconId(Make(kBare), nullptr), 0u) << "no graphics record";

    // A person shows the large relationship image when there is one, else the small one.
    std::vector<u8> record(24, 0);
    // Byte 7 carries the small image's id and byte 11 the large one's. With both set the result is
    // 9; once byte 11 is zero it falls back to 5.
    record[7] = 5;
    record[11] = 9;
    RegistryTypeServices::sRelationships[kPerson] = record;
    EXPECT_EQ(ObjectText::GetIconId(Make(kPerson), nullptr), 9u);
    record[11] = 0;
    RegistryTypeServices::sRelationships[kPerson] = record;
    EXPECT_EQ(ObjectText::GetIconId(Make(kPerson), nullptr), 5u);
    // Without a record, a type without a picture of its own has no thumbnail either.
    thumbnail = sentinel;
    EXPECT_EQ(ObjectText::GetIconId(Make(kNameless), &thumbnail), 0u);
    EXPECT_EQ(thumbnail, nullptr);
}

TEST_F(ObjectTextTest, APartWithoutGraphicsShowsTheFirstHolderWithThem)
{
    WorldObjectImpl* holder = Make(kHolder, 3);
    WorldObjectImpl* middle = Make(kBare, 4);
    WorldObjectImpl* part = Make(kStoolPart, 5);
    // Half 26 holds the id of the object's holder, so the walk goes from 5 to 4 to 3. Object 4 has
    // no graphics record and is passed over; object 3 supplies 0x4040.
    part->SetObjectData(26, 4);
    middle->SetObjectData(26, 3);
    EXPECT_EQ(ObjectText::GetIconId(part, nullptr), 0x4040u) << "up two holders";
    EXPECT_EQ(ObjectText::GetIconId(holder, nullptr), 0x4040u);
    // A single-tile object does not look up its holders.
    EXPECT_EQ(ObjectText::GetIconId(middle, nullptr), 0u);
    // Holders that hold each other end the walk.
    holder->SetObjectData(26, 5);
    WorldObjectImpl* loopPart = Make(kStoolPart, 6);
    loopPart->SetObjectData(26, 5);
    // Turns part 5 away from object 4, whose chain leads to the graphics of object 3. Now 6 and 5
    // only name each other and neither has graphics, so a walk without an end condition would
    // never return.
    part->SetObjectData(26, 6);
    EXPECT_EQ(ObjectText::GetIconId(loopPart, nullptr), 0u) << "a loop without graphics ends";
}

} // namespace objecttext_test
