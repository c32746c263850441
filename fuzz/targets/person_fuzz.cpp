// A person's saved record: any bytes loaded as the whole record (the generic body, then the person's part)
// at the versions whose layouts differ, packed or not, into a person of a module that holds one other object.
//
// Whatever was loaded: the queue holds at most ten actions, at most sixteen motive changes are kept, and the
// route requests and interacting-with entries never outnumber what the bytes could hold; a record found
// corrupt says so. A record that loaded whole saves at the current version, and that record loads into a new
// person with the same motives, person data and counts.
//
// Input: one option byte (bit 0: packed; the rest picks the version), then the record.
#include <vector>

#include "fuzz_target.h"
#include "simulator/action.h"
#include "simulator/core/recon.h"
#include "simulator/people/person.h"
#include "simulator/world/objectmodule.h"

namespace {

constexpr s32 kVersions[] = {2, 3, 7, 10, 11, 12, 13, 40, 41, 42, 43, 44, 79, 80, 87, 88, 97};
constexpr u32 kVersionCount = sizeof kVersions / sizeof kVersions[0];
constexpr s32 kSaveVersion = 97;
constexpr u8  kPackedOption = 1;

s32 Pass(Person& person, u8* data, size_t size, u32 mode, s32 version, bool packed)
{
    Recon recon;
    if (mode == Recon::kMeasure)
        recon.InitMeasure();
    else
        recon.Init(data, u32(size), mode);
    if (packed)
        recon.EnablePacking();
    person.Stream(&recon, version, false);
    return recon.GetError();
}

Person* MakePerson(ObjectModuleImpl& module, s16 id)
{
    Person* person = new Person(nullptr, &module);
    if (module.AddObject(person, id, 1) == 0) {
        delete person;
        fuzz::Fail("a person could not be added under a free id");
    }
    person->Init();
    return person;
}

void Check(Person& person, size_t size)
{
    if (u32(person.GetActionQueue().Count()) > ActionQueue::kCapacity)
        fuzz::Fail("the queue holds more than its ring");
    if (person.GetMotiveChanges().size() > Person::kMotiveChangeCapacity)
        fuzz::Fail("more than sixteen motive changes were kept");
    if (person.GetRouteStack().size() > size * 8 + 7 || person.GetInteractingWith().size() > size * 8 + 7)
        fuzz::Fail("a list outnumbers what the bytes could hold");
}

struct Counts {
    u32 queued, interacting, changes, routes, running;
    bool operator==(const Counts&) const = default;
};

Counts CountsOf(Person& person)
{
    return {u32(person.GetActionQueue().Count()), u32(person.GetInteractingWith().size()),
            u32(person.GetMotiveChanges().size()), u32(person.GetRouteStack().size()), person.GetRunningFlag()};
}

void Input(const u8* data, size_t size)
{
    if (size == 0)
        return;
    const bool packed = (data[0] & kPackedOption) != 0;
    const s32 version = kVersions[(data[0] >> 1) % kVersionCount];
    fuzz::ExactCopy body(data + 1, size - 1);

    ObjectModuleImpl module;
    gObjectModule = &module;
    module.Init();
    WorldObjectImpl* other = new WorldObjectImpl(nullptr, &module);
    if (module.AddObject(other, 2, 1) == 0)
        fuzz::Fail("an object could not be added under a free id");
    Person* person = MakePerson(module, 1);
    const s32 error = Pass(*person, body.Data(), body.Size(), Recon::kLoad, version, packed);
    Check(*person, body.Size());

    if (error == 0 && !person->IsRecordCorrupt()) {
        Recon measure;
        measure.InitMeasure();
        if (packed)
            measure.EnablePacking();
        person->Stream(&measure, kSaveVersion, false);
        std::vector<u8> saved(measure.GetPosition() + 1, 0);
        if (Pass(*person, saved.data(), saved.size(), Recon::kSave, kSaveVersion, packed) != 0)
            fuzz::Fail("a loaded person does not save within its measured size");
        Person* again = MakePerson(module, 3);
        if (Pass(*again, saved.data(), saved.size(), Recon::kLoad, kSaveVersion, packed) != 0 || again->IsRecordCorrupt())
            fuzz::Fail("a saved person record does not load back");
        if (!(CountsOf(*again) == CountsOf(*person)))
            fuzz::Fail("a saved person loads back with other counts");
        for (u32 i = 0; i < Person::kPersonDataFields; ++i)
            if (again->GetPersonData(i) != person->GetPersonData(i))
                fuzz::Fail("a saved person data field loads back changed");
        for (u32 i = 0; i < Motives::kMotives; ++i) {
            const f32 a = again->GetMotives().motives[i], b = person->GetMotives().motives[i];
            if (a != b && !(a != a && b != b))
                fuzz::Fail("a saved motive loads back changed");
        }
    }
    module.Shutdown();
    gObjectModule = nullptr;
}

void Seeds(const fuzz::Seeds& out)
{
    ObjectModuleImpl module;
    gObjectModule = &module;
    module.Init();
    WorldObjectImpl* other = new WorldObjectImpl(nullptr, &module);
    module.AddObject(other, 2, 1);
    Person* person = MakePerson(module, 1);
    for (u32 i = 0; i < Motives::kMotives; ++i)
        person->GetMotives().motives[i] = f32(i) * 3.0f - 20.0f;
    for (u32 i = 0; i < Person::kPersonDataFields; ++i)
        person->SetPersonData(i, s16(i * 7));
    person->GetRouteStack().assign(2, RouteRequest{1});
    for (u32 i = 0; i < 3; ++i) {
        Action action;
        action.actor = person;
        action.target = other;
        action.interaction = s32(i);
        action.uniqueId = 40 + i;
        action.priority = 50;
        person->GetActionQueue().Append(action);
    }
    person->GetInteractingWith() = {{other, 3, true}};
    person->GetMotiveChanges() = {{7, 0.5f, 50.0f}};
    person->SetRunningFlag(1);
    for (u8 option = 0; option < 2 * kVersionCount; ++option) {
        const s32 version = kVersions[option >> 1];
        if (version != 97 && version != 87 && version != 41 && version != 10)
            continue;
        const bool packed = (option & kPackedOption) != 0;
        Recon measure;
        measure.InitMeasure();
        if (packed)
            measure.EnablePacking();
        person->Stream(&measure, version, false);
        std::vector<u8> bytes(measure.GetPosition() + 2, 0);
        bytes[0] = option;
        Pass(*person, bytes.data() + 1, bytes.size() - 1, Recon::kSave, version, packed);
        out.Add("version-" + std::to_string(version) + (packed ? "-packed" : ""), bytes);
    }
    module.Shutdown();
    gObjectModule = nullptr;
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds};
