// The registry's part of the object database's user-type services: the two names of a relationship record,
// which a loaded 'User' record of that person type takes for the type and its description.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../support/objectdata_test_support.h"
#include "../support/registry_builders.h"
#include "registry/gameregistry.h"
#include "registry/stringtables.h"
#include "simulator/core/nghresfile.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objectdata/typeservices.h"
#include "simulator/objectdata/usertypeservices.h"
#include "../support/type_services_double.h"

namespace gameregistry_usertypes_test {

using namespace objtest;
using registrytest::Element;
using registrytest::TextAt;
using registrytest::Word;

constexpr u32 kRobin = 0x4242, kAnn = 0x5353, kLong = 0x6464;
const std::u16string kLongName = u"abcdefghijklmnopqrstuvwxyz0123456789";   // 36 units

s32 FindNothing(u32, s32*, s32*) { return 0; }

std::u16string Str(const RefWString& text) { return std::u16string(text.CStr(), text.Length()); }

class RegistryUserTypesTest : public ObjectDataFixture {
protected:
    void SetUp() override
    {
        ObjectDataFixture::SetUp();
        InstallTypeServiceStandIns();
        // The neighbourhood's part, registered before the registry's: it stays.
        UserTypeServices neighbourhood;
        neighbourhood.findFamilyOfPerson = &FindNothing;
        SetUserTypeServices(neighbourhood);

        // Records: {id, small image, large image, description, name, second name}.
        Element relationships{"RelationshipTable", StringTables::kRelationshipBytes, {}};
        relationships.records = {
            {"", {Word(0, kRobin), TextAt(12, u"An outlaw"), TextAt(16, u"Robin"), TextAt(20, u"Hood")}},
            {"", {Word(0, kLong), TextAt(12, u"Long"), TextAt(16, kLongName), TextAt(20, u"Second")}},
        };
        PutDisc(TemplatePersonOnly(), {"maid", "mailman"}, {}, true, {},
                {{EResourceNameToId(GameRegistry::kUITextName), registrytest::Resource({relationships})}});
        gObjectDatabase = ObjectDatabase::Create();
        gObjectDatabase->Init("./", 1);
    }
    void TearDown() override
    {
        if (registry)
            registry->Shutdown();
        registry.reset();
        gGameRegistry = nullptr;
        SetTypeServices(TypeServices());
        SetUserTypeServices(UserTypeServices());
        ObjectDataFixture::TearDown();
    }

    // A user type of the id whose description holds the two names.
    ObjectType* MakeUser(u32 id, const char16_t* name, const char16_t* secondName)
    {
        ObjectType* type = CreateUserTypeWithId(id);
        if (type) {
            type->GetOwnDescription()->SetName(0, RefWString(name));
            type->GetOwnDescription()->SetName(1, RefWString(secondName));
        }
        return type;
    }

    static std::u16string DescriptionName(ObjectType* type, u32 field)
    {
        RefWString name;
        type->GetOwnDescription()->GetName(field, name);
        return Str(name);
    }

    std::unique_ptr<GameRegistry> registry;
};

TEST_F(RegistryUserTypesTest, ALoadedUserRecordTakesTheNamesOfItsRelationshipRecord)
{
    ASSERT_NE(MakeUser(kRobin, u"Rob", u"Smith"), nullptr);
    ASSERT_NE(MakeUser(kAnn, u"Ann", u"Lee"), nullptr);
    ASSERT_NE(MakeUser(kLong, u"Short", u"Name"), nullptr);
    NghResFile file;
    ASSERT_EQ(gObjectDatabase->SaveUserTypes(file), 0);
    gObjectDatabase->RemoveUserTypes();

    registry = std::make_unique<GameRegistry>();
    registry->Init();
    const UserTypeServices& services = GetUserTypeServices();
    ASSERT_NE(services.getRelationshipNames, nullptr);
    EXPECT_EQ(services.findFamilyOfPerson, &FindNothing) << "the neighbourhood's services are kept";

    ASSERT_EQ(gObjectDatabase->LoadUserTypes(file), 0);
    ObjectType* robin = gObjectDatabase->FindTypeById(kRobin);
    ObjectType* ann = gObjectDatabase->FindTypeById(kAnn);
    ObjectType* longName = gObjectDatabase->FindTypeById(kLong);
    ASSERT_NE(robin, nullptr);
    ASSERT_NE(ann, nullptr);
    ASSERT_NE(longName, nullptr);
    // Words 4 and 5 of the record, not the description text of word 3.
    EXPECT_EQ(Str(robin->GetNameString()), u"Robin");
    EXPECT_EQ(Str(robin->GetAltNameString()), u"Hood");
    EXPECT_EQ(DescriptionName(robin, 0), u"Robin");
    EXPECT_EQ(DescriptionName(robin, 1), u"Hood");
    // A type without a record keeps the names of its description.
    EXPECT_EQ(Str(ann->GetNameString()), u"Ann");
    EXPECT_EQ(Str(ann->GetAltNameString()), u"Lee");
    EXPECT_EQ(DescriptionName(ann, 0), u"Ann");
    // The description's name field holds 31 units of a longer text and its terminator; the type's name is the
    // whole text.
    EXPECT_EQ(Str(longName->GetNameString()), kLongName);
    EXPECT_EQ(DescriptionName(longName, 0), kLongName.substr(0, 31));
    EXPECT_EQ(DescriptionName(longName, 1), u"Second");

    // A registry that is gone reads no table: the names are left as they were.
    registry->Shutdown();
    registry.reset();
    RefWString name(u"kept"), second(u"kept too");
    EXPECT_EQ(GetUserTypeServices().getRelationshipNames(kRobin, name, second), 0);
    EXPECT_EQ(Str(name), u"kept");
    EXPECT_EQ(Str(second), u"kept too");
}

} // namespace gameregistry_usertypes_test
