// Level files: the "levels" set's create over an archive payload (first byte bit 0 set) or a level file read
// from a storable stream over an exact-size copy (bit 0 clear; the only stream the grouped versions are
// read from). A level read must hold only live instances of its own, each once, and an update map of what
// it holds; it is then registered as its set would, updated, has its content replaced by the same file
// again (bit 1) and is released, which must destroy every instance it held. Graphs may hold levels,
// instances, group nodes and plain resources, so that references naming the wrong class are met.
#include <set>
#include <string>

#include "byte_builders.h"
#include "fuzz_graphs.h"
#include "fuzz_target.h"
#include "io/e_storable.h"
#include "level_builders.h"
#include "math/e_bound.h"
#include "resource/e_resourcesets.h"
#include "scene/e_instance.h"
#include "scene/e_level.h"

namespace {

// Every object a read makes, so that each input ends with none left whatever shape the graph had.
std::set<EStorable*> gLive;

template <typename Base> class Counted : public Base {
public:
    Counted() { gLive.insert(this); }
    ~Counted() override { gLive.erase(this); }
};

template <typename Base> EStorable* Create() { return new Counted<Base>(); }

void SetUp()
{
    for (EClassRecord* r = EClassRecord::GetFirst(); r; r = r->next) {
        if (r == &EInstance::sClassRecord)
            r->create = Create<EInstance>;
        else if (r == &EIGameInstance::sClassRecord)
            r->create = Create<EIGameInstance>;
        else if (r == &ERLevel::sClassRecord)
            r->create = Create<ERLevel>;
        else if (r == &EBoundTreeNode::sClassRecord)
            r->create = Create<EBoundTreeNode>;
        else if (r == &EResource::sClassRecord)
            r->create = Create<EResource>;
        else if (r == &EStorable::sClassRecord)
            r->create = Create<EStorable>;
        else
            r->create = nullptr;
    }
    ERLevel::InstallReader();
}

void DestroyLeftovers()
{
    // Instances first: nothing left over is held by a level, and a level left over holds nothing.
    for (auto it = gLive.begin(); it != gLive.end();) {
        EStorable* object = *it;
        ++it;
        if (EStorable::IsKindOf(object, &EInstance::sClassRecord))
            object->Destroy();
    }
    while (!gLive.empty())
        (*gLive.begin())->Destroy();
}

// What the level holds, checked: live instances of this level, each once; the update map names them only.
std::set<EStorable*> Held(const ERLevel& level)
{
    std::set<EStorable*> held;
    auto take = [&](EInstance* instance) {
        if (!instance || !gLive.count(instance) || instance->GetLevel() != &level)
            fuzz::Fail("the level holds an instance that is not a live one of its own");
        if (!held.insert(instance).second)
            fuzz::Fail("the level holds an instance twice");
    };
    for (u32 i = 0; i < level.GetInstanceCount(); ++i)
        take(level.GetDrawArray()[i]);
    for (u32 i = 0; i < level.GetFadeCount(); ++i)
        take(level.GetFadeSet(i));
    for (u32 i = 0; i < level.GetOverlayCount(); ++i)
        take(level.GetOverlaySet(i));
    for (u32 i = 0; i < level.GetSpareCount(); ++i)
        take(level.GetSpareSet(i));
    if (u64(level.prePassCounts[0]) + u32(level.prePassCounts[1]) + u32(level.prePassCounts[2]) >
        level.GetInstanceCount())
        fuzz::Fail("the pre-pass regions reach past the draw array");
    for (EMapNode* node = level.updateMap.First(); node; node = node->Next()) {
        EInstance* instance = reinterpret_cast<EInstance*>(node->value);
        if (!held.count(instance) || instance->updateNode != node)
            fuzz::Fail("an update entry names an instance the level does not hold, or not its own entry");
    }
    return held;
}

void Input(const u8* data, size_t size)
{
    if (size == 0)
        return;
    const fuzz::Bytes file(data + 1, data + size);
    ERLevel* level = nullptr;
    if (data[0] & 1) {
        streamtest::ByteStream stream(file);
        EResource* made = gLevelSet.Create(&stream, u32(file.size()), 0x51);
        level = EStorableCast<ERLevel>(made);
        if (made && (!level || level->GetId() != 0x51))
            fuzz::Fail("the levels set made something other than a level of the id");
    } else {
        fuzz::ExactCopy copy(file);
        EMemoryReadStream stream(copy.Data(), u32(copy.Size()));
        level = ERLevel::ReadLevelFile(stream);
    }
    if (level) {
        if (!gLive.count(level))
            fuzz::Fail("the level is not an object the read made");
        Held(*level);
        level->OnLoaded();
        level->Update();
        if (data[0] & 2) {
            streamtest::ByteStream again(file);
            level->ReplaceLoadedContent(&again);
        }
        const std::set<EStorable*> held = Held(*level);
        level->Release();
        // No object is made between the release and this look, so a pointer still listed was not destroyed.
        for (EStorable* instance : held)
            if (gLive.count(instance))
                fuzz::Fail("releasing the level left one of its instances alive");
    }
    DestroyLeftovers();
}

fuzz::Bytes WithMode(u8 mode, const fuzz::Bytes& file)
{
    fuzz::Bytes bytes = {mode};
    bytes.insert(bytes.end(), file.begin(), file.end());
    return bytes;
}

EInstance* Instance(u32 nameId, u32 flags)
{
    EInstance* instance = new Counted<EIGameInstance>();
    instance->nameId = nameId;
    instance->flags = flags;
    return instance;
}

void Seeds(const fuzz::Seeds& out)
{
    // A written level: draw array with pre-pass regions and an updated instance, and the three sets.
    {
        ERLevel level;
        for (u32 name = 1; name <= 4; ++name)
            level.AddInstance(Instance(name, name == 2 ? EInstance::kUpdated : 0));
        level.SetPrePassCounts(1, 1, 0, 2);
        level.AddToFadeSet(Instance(5, 0));
        level.AddToOverlaySet(Instance(6, 0));
        level.AddToSpareSet(Instance(7, 0));
        EMemoryStream memory;
        level.WriteLevelFile(memory);
        const fuzz::Bytes file = fuzz::BytesOf(memory);
        for (u8 mode : {0, 1, 2, 3})
            out.Add("written-" + std::to_string(mode), WithMode(mode, file));
    }
    // The older layouts by hand: versions 2 to 5 with every list they have, and the grouped versions.
    for (u16 version = 2; version <= 5; ++version) {
        leveltest::LevelGraph g;
        g.levelVersion = version;
        g.instances = {{1, 0x100}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
        streamtest::BE body;
        body.u32v(1).u32v(40).u32v(g.InstanceRef(0));
        for (u16 list = 5; list >= 3; --list)
            if (version >= list)
                leveltest::RefList(body, {g.InstanceRef(list - 1)});
        leveltest::RefList(body, {g.InstanceRef(0), g.InstanceRef(1)});
        g.body = body.bytes;
        out.Add("version-" + std::to_string(version), WithMode(3, leveltest::LevelFileBytes(g)));
    }
    for (u16 version : {0, 1}) {
        leveltest::LevelGraph g;
        g.levelVersion = version;
        for (u32 name = 1; name <= 4; ++name)
            g.instances.push_back({name, 0x81});
        g.nodes = {{g.NodeRef(1), g.InstanceRef(2)}, {g.InstanceRef(0), g.InstanceRef(1)}};
        streamtest::BE body;
        body.u32v(g.NodeRef(0));
        leveltest::RefList(body, {g.InstanceRef(3)});
        leveltest::RefList(body, {});
        body.u32v(1).u32v(9).u32v(g.InstanceRef(3)).u32v(0);
        g.body = body.bytes;
        out.Add("grouped-" + std::to_string(version), WithMode(2, leveltest::LevelFileBytes(g)));
    }
    // A file whose update entries name an instance of a set, replaced by itself: the entries went with
    // neither the destroyed set members nor the moved ones.
    out.Add("set-member-with-an-update-entry",
            fuzz::Seeds::SourceFile("fuzz/regressions/levels-set-member-with-an-update-entry.bin"));
    DestroyLeftovers();
}

} // namespace

// A level records its shadow quad through the renderer, which takes the console address of its list memory.
const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds, true};
