// Scene instances (see scene/e_instance.h).
#include "scene/e_instance.h"

#include <cmath>

#include "io/e_stream.h"
#include "math/e_matrix.h"
#include "scene/e_level.h"

E_STORABLE_DEFINE(EInstance, EStorable, 1)
E_STORABLE_DEFINE(EIGameInstance, EInstance, 0)

s32 EInstance::sActiveView = 0;

EInstance::EInstance() {}

EInstance::~EInstance()
{
    if (level)
        level->RemoveInstance(this);
}

namespace {

// The body as read, taken by the instance only when all of it was there.
struct Body {
    u32 nameId = 0;
    EInstance* group = nullptr;
    u32 flags = 0;
    f32 bounds[6] = {};
};

// One reference; false when the stream ended before its word.
template <typename Stream> bool ReadReference(Stream& stream, EStorable*& object)
{
    const u32 start = stream.Tell();
    stream.ReadObjectRef(object);
    return stream.Tell() - start >= 4;
}

template <typename Stream> bool ReadFields(Stream& stream, s32 version, Body& body, EStorable*& levelRef,
                                          EStorable*& groupRef)
{
    if (!stream.ReadBE32(body.nameId) || !ReadReference(stream, levelRef) || !ReadReference(stream, groupRef))
        return false;
    // Each reference must name an object of its class: a body naming another kind of object is damaged.
    if (levelRef && !EStorable::IsKindOf(levelRef, &ERLevel::sClassRecord))
        return false;
    if (groupRef && !EStorable::IsKindOf(groupRef, &EInstance::sClassRecord))
        return false;
    bool ok = stream.ReadBE32(body.flags);
    for (f32& value : body.bounds)
        ok = ok && stream.ReadBEF32(value);
    if (version == 0) {
        u32 dropped = 0;
        ok = ok && stream.ReadBE32(dropped) && stream.ReadBE32(dropped);
    }
    return ok;
}

template <typename Stream> bool ReadInstanceBody(Stream& stream, s32 version, Body& body)
{
    if (version != 0 && version != 1)
        return false;
    EStorable* levelRef = nullptr;
    EStorable* groupRef = nullptr;
    const bool ok = ReadFields(stream, version, body, levelRef, groupRef);
    if (ok)
        body.group = static_cast<EInstance*>(groupRef);
    // Outside a graph each reference was read as a graph of its own, made for this body alone: what the
    // body does not keep is destroyed. Inside a graph the graph owns its objects.
    if (!stream.mInGraph) {
        if (levelRef)
            levelRef->Destroy();
        if (groupRef && !ok)
            groupRef->Destroy();
    }
    return ok;
}

} // namespace

template <typename Stream> bool EInstance::ReadBodyFrom(Stream& stream, s32 version)
{
    Body body;
    if (!ReadInstanceBody(stream, version, body))
        return false;
    nameId = body.nameId;
    group = body.group;
    flags = body.flags;
    for (u32 i = 0; i < 6; ++i)
        bounds[i] = body.bounds[i];
    return true;
}

bool EInstance::ReadBody(EStorableStream& stream, s32 version) { return ReadBodyFrom(stream, version); }

bool EInstance::ReadBody(EStream& stream, s32 version) { return ReadBodyFrom(stream, version); }

void EInstance::Read(EStorableStream& stream) { ReadBody(stream, EInstance::sClassRecord.loadedVersion); }

void EInstance::ReadFromFile(EStream& stream) { ReadBody(stream, EInstance::sClassRecord.loadedVersion); }

void EInstance::Write(EStorableStream& stream) const
{
    stream.WriteBE32(nameId);
    stream.WriteObjectRef(level);
    stream.WriteObjectRef(group);
    stream.WriteBE32(flags);
    for (f32 value : bounds)
        stream.WriteBEF32(value);
}

const char* EInstance::GetTypeName(s32* kind) const
{
    if (kind)
        *kind = 0;
    return "Unnamed inst type";
}

void EInstance::GetBoundingSphere(f32* out) const
{
    f32 squared = 0.0f;
    for (u32 i = 0; i < 3; ++i) {
        out[i] = (bounds[i] + bounds[3 + i]) * 0.5f;
        const f32 d = bounds[3 + i] - out[i];
        squared += d * d;
    }
    out[3] = std::sqrt(squared);
}

void EInstance::GetPosition(f32* out) const { out[0] = out[1] = out[2] = 0.0f; }

void EInstance::GetMatrix(EMatrix4& out) const { EMatrix4::SetIdentity(out); }

void EInstance::SetBounds(const f32* box)
{
    if (level) {
        level->MoveInstance(this, box);
        return;
    }
    for (u32 i = 0; i < 6; ++i)
        bounds[i] = box[i];
}

void EInstance::AddToOrderTable(const EOrderRecord& record)
{
    if (level)
        level->QueueOrderTableInstance(record);
}

void EInstance::SetViewAlpha(f32 alpha)
{
    // NaN fails both comparisons and would stay; it is taken as fully transparent.
    viewAlpha[sActiveView] = alpha >= 1.0f ? 1.0f : alpha > 0.0f ? alpha : 0.0f;
}

void EInstance::Locate(s32 mode, s16* floor, s16* room) const
{
    if (locate) {
        locate(locateContext, mode, floor, room);
        return;
    }
    *floor = 0;
    *room = 0;
}

void EInstance::Locate2(s32 mode, s16* floor, s16* room) const
{
    if (locate2) {
        locate2(locate2Context, mode, floor, room);
        return;
    }
    *floor = -1;
    *room = -1;
}

u32 EInstance::Query() const { return query ? query(queryContext) : 0; }
