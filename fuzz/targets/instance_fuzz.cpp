// Scene instance bodies: "EInstance" and "EIGameInstance" bodies read through the object-graph reader from a
// storable stream and from a file stream (first byte bit 1 clear), or one body read alone with a chosen class
// version (bit 1 set: bits 2-3 give the version 0 to 3, bit 0 the stream kind). A body read whole is taken,
// any other leaves the instance as constructed; an instance read is cloned (written and read again) and its
// clone must carry the same fields. Graphs may also hold levels and plain resources, so that references
// naming the wrong class are met.
#include <cstring>
#include <set>
#include <string>

#include "byte_builders.h"
#include "fuzz_graphs.h"
#include "fuzz_target.h"
#include "io/e_storable.h"
#include "resource/e_resource.h"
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

EStorable* CreateInstance() { return new Counted<EInstance>(); }
EStorable* CreateGameInstance() { return new Counted<EIGameInstance>(); }
EStorable* CreateLevel() { return new Counted<ERLevel>(); }
EStorable* CreateResource() { return new Counted<EResource>(); }
EStorable* CreateStorable() { return new Counted<EStorable>(); }

void SetUp()
{
    for (EClassRecord* r = EClassRecord::GetFirst(); r; r = r->next) {
        if (r == &EInstance::sClassRecord)
            r->create = CreateInstance;
        else if (r == &EIGameInstance::sClassRecord)
            r->create = CreateGameInstance;
        else if (r == &ERLevel::sClassRecord)
            r->create = CreateLevel;
        else if (r == &EResource::sClassRecord)
            r->create = CreateResource;
        else if (r == &EStorable::sClassRecord)
            r->create = CreateStorable;
        else
            r->create = nullptr;
    }
}

void DestroyAll()
{
    // Instances first: a level destroys what is still in it, and nothing read is in one.
    for (auto it = gLive.begin(); it != gLive.end();) {
        EStorable* object = *it;
        ++it;
        if (EStorable::IsKindOf(object, &EInstance::sClassRecord))
            delete object;
    }
    while (!gLive.empty())
        delete *gLive.begin();
}

bool SameFields(const EInstance& a, const EInstance& b)
{
    return a.nameId == b.nameId && a.flags == b.flags && std::memcmp(a.bounds, b.bounds, sizeof a.bounds) == 0;
}

void CheckUnchanged(const EInstance& instance)
{
    const EIGameInstance fresh;
    if (!SameFields(instance, fresh) || instance.group != nullptr)
        fuzz::Fail("a body that was not read changed the instance");
}

void ReadAlone(u8 mode, const u8* data, size_t size)
{
    const s32 version = (mode >> 2) & 3;
    EIGameInstance instance;      // on the stack: not one of the objects the read made
    bool read;
    if (mode & 1) {
        streamtest::ByteStream file(fuzz::Bytes(data, data + size));
        read = instance.ReadBody(file, version);
    } else {
        fuzz::ExactCopy copy(data, size);
        EMemoryReadStream stream(copy.Data(), u32(copy.Size()));
        read = instance.ReadBody(stream, version);
    }
    if (read && version > 1)
        fuzz::Fail("a body of an unknown version was read");
    if (!read)
        CheckUnchanged(instance);
    // The group graph an instance read alone keeps goes with the rest of the read objects.
}

void Input(const u8* data, size_t size)
{
    if (size != 0 && (data[0] & 2)) {
        ReadAlone(data[0], data + 1, size - 1);
        DestroyAll();
        return;
    }
    EStorable* root = fuzz::ReadGraph(data, size);
    if (root && !gLive.count(root))
        fuzz::Fail("the root is not an object the read made");
    if (EInstance* instance = EStorableCast<EInstance>(root)) {
        if (instance->GetLevel() != nullptr)
            fuzz::Fail("a read instance claims a level");
        // The group is not part of the clone's check: it may be any instance of the graph.
        instance->group = nullptr;
        EStorable* copy = EStorable::Clone(instance);
        EInstance* cloned = EStorableCast<EInstance>(copy);
        if (!cloned || !SameFields(*cloned, *instance))
            fuzz::Fail("a clone of an instance does not carry its fields");
    }
    DestroyAll();
}

Counted<EIGameInstance>* Instance(u32 nameId, f32 at)
{
    Counted<EIGameInstance>* instance = new Counted<EIGameInstance>();
    instance->nameId = nameId;
    instance->flags = 0x40100;
    const f32 box[6] = {at, at, 0.0f, at + 1.0f, at + 2.0f, 3.0f};
    instance->SetBounds(box);
    return instance;
}

void Seeds(const fuzz::Seeds& out)
{
    Counted<EIGameInstance>* root = Instance(1, 0.0f);
    Counted<EIGameInstance>* group = Instance(2, 4.0f);
    root->group = group;
    for (u8 kind : {0, 1}) {
        out.Add("grouped-" + std::to_string(kind), fuzz::GraphInput(kind, root));
        out.Add("alone-" + std::to_string(kind), fuzz::GraphInput(kind, group));
    }
    // Bodies alone, version 1 and version 0 (two more words).
    for (u8 version : {0, 1}) {
        streamtest::BE be;
        be.u8v(u8(2 | (version << 2))).u32v(7).u32v(0).u32v(0).u32v(0x100);
        for (u32 i = 0; i < 6; ++i)
            be.u32v(0x3F800000u);
        if (version == 0)
            be.u32v(1).u32v(2);
        out.Add("body-v" + std::to_string(version), be.bytes);
    }
    DestroyAll();
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
