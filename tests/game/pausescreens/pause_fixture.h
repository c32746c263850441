// The pause sub-screens' tests' world: the registry over a disc holding the string tables a test gives, the
// flow-test harness with the movie double answering the screen, the screen manager and UI variables, a
// recording dialog screen, an object database and a neighbourhood for the persons a test makes (each with a
// neighbour record), and the career table a test loads. Helpers read and write the screen's names as its movie
// does and read the pictures bound to its shapes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../support/recording_dialog_screen.h"
#include "../support/loaded_careers.h"
#include "../support/type_record.h"
#include "../ui/frontend/screen_fixture.h"
#include "description/kindescription.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/people/person.h"
#include "simulator/world/family.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/relationshiptuning.h"
#include "simulator/world/gameflowflags.h"
#include "ui/framework/dispatch/flowgototarget.h"
#include "ui/framework/targets/uishaderregistry.h"

namespace pausetest {

using registrytest::Element;
using registrytest::Strings;

class Described : public DescriptionSource {
public:
    explicit Described(bool male) { description.isMale = male ? 1 : 0; }
    KinDescription* GetDescription() override { return &description; }
    KinDescription description{};
};

// The game's own buttons for the movies' keys: select and cancel (the movies' 300 and 301) and the directions.
inline EControllerAction gActions[] = {{8, kButtonA},        {7, kButtonB},         {1, kButtonPadUp},
                                       {2, kButtonPadDown},  {3, kButtonPadLeft},   {4, kButtonPadRight}};

class PauseScreenTest : public frontendtest::ScreenTest {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        gObjectDatabase = &database;
        gNeighborhood = &hood;
        ResetRelationshipTuning();
        mSavedFlags = gGameFlowFlags;
        gGameFlowFlags.twoPlayer = 0;
    }
    void TearDown() override
    {
        DropScreen();
        for (s32 player = 0; player < 2; ++player)
            if (registry)
                registry->SetPlayerSelection(player, nullptr);
        persons.clear();
        hood.Clear();
        gNeighborhood = nullptr;
        gObjectDatabase = nullptr;
        careers.Unload();
        gGameFlowFlags = mSavedFlags;
        StopScreens();
    }
    // The test's screen goes before the UI it lives in.
    virtual void DropScreen() = 0;

    void Start(const std::vector<Element>& strings, const char* prefix)
    {
        StartScreens(strings, prefix, gActions, sizeof gActions / sizeof gActions[0]);
    }

    // A person of a new type (its first and last names given), with its neighbour record; selected by the
    // player when asked.
    Person& MakePerson(u32 typeId, bool male = true, std::u16string first = u"", std::u16string last = u"")
    {
        objmtest::TypeSpec spec{.typeId = typeId, .kind = 2};
        records.push_back(std::make_unique<std::vector<u8>>(spec.Record()));
        database.AddType(records.back()->data(), "person", "file", nullptr, 1, nullptr);
        ObjectType* type = database.FindTypeById(typeId);
        type->SetDescriptionSource(male ? &male_ : &female_);
        type->SetNameString(RefWString(first.c_str()));
        type->SetAltNameString(RefWString(last.c_str()));
        persons.push_back(std::make_unique<Person>(type));
        Person& person = *persons.back();
        Neighbor* record = hood.AddNeighborForType(type);
        person.SetNeighborId(record->GetId());
        record->SetPersonData(Neighbor::kFieldFamily, 5);
        return person;
    }
    Neighbor* RecordOf(Person& person) { return hood.GetNeighborById(person.GetNeighborId()); }
    void Select(s32 player, Person& person) { registry->SetPlayerSelection(player, &person); }

    static u32 Shader(const char* name) { return UIShaderRegistry::Get()->GetShaderId(name); }
    static bool Bound(const char* name) { return UIShaderRegistry::Get()->Contains(name) != 0; }
    std::string Narrow(const std::u16string& text)
    {
        std::string out;
        for (char16_t c : text)
            out += char(c);
        return out;
    }
    std::string Says(const char* name) { return Narrow(Text(name)); }

    ObjectDatabase database;
    Neighborhood   hood;
    Described      male_{true};
    Described      female_{false};
    std::vector<std::unique_ptr<std::vector<u8>>> records;
    std::vector<std::unique_ptr<Person>> persons;
    careertest::LoadedCareers careers;
    RecordingDialogScreen dialogs;
    GameFlowFlags mSavedFlags{};
};

} // namespace pausetest
