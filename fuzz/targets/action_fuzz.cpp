// An action's saved record: any bytes loaded as one action (packed or not) in a module holding objects 1 to 3,
// then saved and loaded back.
//
// Whatever was loaded, its objects are none or live objects of the module, the unique-id counter is at least
// the loaded id, and a record that loaded whole saves and loads back to the same fields.
//
// Input: one option byte (bit 0: packed), then the record.
#include <bit>
#include <vector>

#include "../../tests/game/support/type_record.h"
#include "fuzz_target.h"
#include "simulator/action.h"
#include "simulator/core/recon.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/objectmodule.h"

namespace {

// Input tests only this bit of the option byte, so the other seven bits change nothing.
constexpr u8 kPackedOption = 1;

// A snapshot for comparing two actions. The object pointers are compared by identity, so both
// actions must have been loaded against the same module.
struct Fields {
    u32 kind, uniqueId, flags;
    WorldObject *actor, *target, *icon;
    s32 interaction, priority;
    s16 arguments[4], tree;
    u32 valueBits;
    bool operator==(const Fields&) const = default;
};

Fields Take(const Action& action)
{
    Fields f{};
    f.kind = action.kind;
    f.uniqueId = action.uniqueId;
    f.flags = action.flags;
    f.actor = action.actor;
    f.target = action.target;
    f.icon = action.iconObject;
    f.interaction = action.interaction;
    f.priority = action.priority;
    for (u32 i = 0; i < 4; ++i)
        f.arguments[i] = action.arguments[i];
    f.tree = action.tree;
    // Comparing bits lets a NaN from the input equal itself after the round trip; as floats the
    // two would differ. It also tells 0.0 from -0.0.
    f.valueBits = std::bit_cast<u32>(action.value);
    return f;
}

// Gives the stream's error, 0 when the record loaded whole. `packed` must match the way the bytes
// were saved.
s32 Load(Action& action, const u8* data, size_t size, bool packed, ObjectModule& module)
{
    fuzz::ExactCopy copy(data, size);
    Recon load;
    load.Init(copy.Data(), u32(copy.Size()), Recon::kLoad);
    if (packed)
        load.EnablePacking();
    action.Stream(load, &module);
    return load.GetError();
}

// Looks the object's own id up in the module and compares the implementation found, so an object
// whose id now belongs to another one fails too.
bool IsLiveOrNone(WorldObject* object, ObjectModuleImpl& module)
{
    return !object || module.GetObjectById(object->GetImpl()->GetObjectId()) == object->GetImpl();
}

// Runs `body` with a module holding three objects of one type.
template <class Body> void WithModule(Body body)
{
    std::vector<u8> record = objmtest::TypeSpec{.typeId = 0x100, .kind = 4}.Record();
    ObjectDatabase* database = new ObjectDatabase();
    database->AddType(record.data(), "type", "file", nullptr, 1, nullptr);
    // The database global is set before the module is initialised and the objects are made. On the
    // way out both globals are cleared before what they point to is destroyed.
    gObjectDatabase = database;
    ObjectModuleImpl module;
    gObjectModule = &module;
    module.Init();
    for (int i = 0; i < 3; ++i)
        module.NewObject(database->FindTypeById(0x100), nullptr);
    body(module);
    module.KillAllObjects();
    module.Shutdown();
    gObjectModule = nullptr;
    gObjectDatabase = nullptr;
    ObjectDatabase::Destroy(database);
}

void Input(const u8* data, size_t size)
{
    // A single byte is enough: it gives the option and an empty record.
    if (size < 1)
        return;
    const bool packed = (data[0] & kPackedOption) != 0;
    WithModule([&](ObjectModuleImpl& module) {
        // The counter outlives an input. Without the reset, an id of 500 loaded earlier could
        // leave it at 500, and a later id of 12 would pass the check below even if its load had
        // not raised the counter.
        Action::SetUniqueIdCounter(0);
        Action action;
        const s32 error = Load(action, data + 1, size - 1, packed, module);
        // These checks come before the error return, so a record that broke off halfway must also
        // leave valid objects and a valid counter.
        if (!IsLiveOrNone(action.actor, module) || !IsLiveOrNone(action.target, module) ||
            !IsLiveOrNone(action.iconObject, module))
            fuzz::Fail("a loaded action names an object the module does not hold");
        if (Action::GetUniqueIdCounter() < action.uniqueId)
            fuzz::Fail("the unique-id counter stayed below a loaded id");
        if (error != 0)
            return;

        // The measure pass gives the exact size of the buffer the save then fills. Packing is
        // enabled in neither pass, so the load back is unpacked even when the input was packed.
        Recon measure;
        measure.InitMeasure();
        action.Stream(measure, &module);
        fuzz::Bytes saved(measure.GetPosition(), 0);
        Recon save;
        save.Init(saved.data(), u32(saved.size()), Recon::kSave);
        action.Stream(save, &module);
        if (save.GetError() != 0 || save.GetPosition() != saved.size())
            fuzz::Fail("a save did not fit its measure pass");
        Action again;
        if (Load(again, saved.data(), saved.size(), false, module) != 0)
            fuzz::Fail("a saved action did not load back");
        if (!(Take(again) == Take(action)))
            fuzz::Fail("a saved action loaded back with other fields");
    });
}

void Seeds(const fuzz::Seeds& out)
{
    WithModule([&](ObjectModuleImpl& module) {
        Action action;
        action.kind = 1;
        action.uniqueId = 500;
        action.actor = module.GetObjectById(1);
        action.target = module.GetObjectById(2);
        action.iconObject = module.GetObjectById(3);
        action.interaction = 12;
        action.SetArguments(1, -2, 3, 0x7FFF);
        action.priority = 100;
        action.tree = 4100;
        action.value = 0.5f;
        action.flags = 0x8402;
        for (bool packed : {false, true}) {
            fuzz::Bytes bytes(128, 0);
            Recon save;
            save.Init(bytes.data(), u32(bytes.size()), Recon::kSave);
            if (packed)
                save.EnablePacking();
            action.Stream(save, &module);
            // A packed record may end inside a byte, so the stream is aligned before its position
            // is taken as the length of the seed.
            save.AlignToByte();
            bytes.resize(save.GetPosition());
            // The option byte goes in front, 1 for packed and 0 for plain, where Input reads it
            // before the record.
            bytes.insert(bytes.begin(), packed ? kPackedOption : 0);
            out.Add(packed ? "packed" : "plain", bytes);
        }
    });
}

} // namespace

// No set-up is needed, because WithModule builds a new database and module for each input.
const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds};
