// The object module's saves: the house's 'ObjM' Recon record, the 'DUMP' list of type ids, object and person
// references, the singleton objects, finishing a load and the integrity check (see objectmodule.h).
//
// 'ObjM' (version 97 as written), least significant byte first, packed after its leading bool:
//   v >= 47: packed flag; creation list {id s16, version's legacy words, type reference} ... 0; a record
//            marker; one record per entry {object's own state, v >= 54: id state word u32} each closed by
//            a record marker;
//   the focus reference (s16 id); v >= 52: registered count u32, that many references, and a text (8-bit
//   up to 63, UTF-16 from 64).
// The record markers keep the objects aligned: a record an object reads short or long is left at its marker,
// and an entry that yields no object (or repeats an id of a damaged stream) skips its record the same way.
// Everything read comes from the memory card, so every count is bounded by the bytes left and the Recon
// stream itself refuses markers that do not lead forward inside the blob.
#include "simulator/world/objectmodule.h"

#include <cstdarg>

#include "base/e_endian.h"
#include "foundation/debugstream.h"
#include "foundation/fixedstring.h"
#include "simulator/navigation/influencesources.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/person.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/world/registryselection.h"

namespace {
constexpr s16 kObjMResourceId = 1;
constexpr s16 kDumpResourceId = 1;
constexpr s16 kKindSimulation = 7;
constexpr u32 kIdFlagsAfterOldLoad = 1u << 16;   // 54..56: scheduled, nothing else

bool IsPlaceholder(const WorldObjectImpl* object)
{
    return object->GetObjectType() && object->GetObjectType()->GetTypeId() == kPlaceholderTypeId;
}
} // namespace

RefWString& ObjectModuleImpl::StoredText()
{
    static RefWString text;
    return text;
}

// Diagnostics are discarded everywhere in this system; the hooks keep the lines' places.
void ObjectModuleImpl::TraceLoad(const char*, ...) {}

void ObjectModuleImpl::TraceStream(const char*, ...) {}

// ---- Save, Load, FinishLoad ----------------------------------------------------------------------------

s32 ObjectModuleImpl::Save(ResFile& file)
{
    if (gObjectDatabase)
        gObjectDatabase->SaveTypeIndex(file);
    for (WorldObjectImpl* object = mFirst; object; object = object->GetNextObject())
        object->BeforeSave();
    const s32 result = SaveChunk(file);
    WriteDumpList(file, nullptr, 0);
    return result;
}

s32 ObjectModuleImpl::SaveChunk(ResFile& file)
{
    ReconChunkAdapter adapter(*this, kObjectModuleTypeId);
    return ReconBlob::SaveAsResource(adapter, kSaveVersion, file, kObjMResourceId);
}

s32 ObjectModuleImpl::LoadChunk(ResFile& file)
{
    ReconChunkAdapter adapter(*this, kObjectModuleTypeId);
    return ReconBlob::LoadFromResource(adapter, file, kObjMResourceId, nullptr);
}

s32 ObjectModuleImpl::Load(ResFile& file)
{
    TraceLoad("\n@!! --> ObjectModuleImpl::Load starting - Delta %f, Time %f\n", 0.0, 0.0);
    TraceLoad("\n@!! --> ObjectModuleImpl::Load before FreeUnusedData - Delta %f, Time %f\n", 0.0, 0.0);
    if (gObjectDatabase)
        gObjectDatabase->FreeUnusedData();
    TraceLoad("\n@!! --> ObjectModuleImpl::Load before PrepareForModuleLoad - Delta %f, Time %f\n", 0.0, 0.0);
    if (gObjectDatabase)
        gObjectDatabase->PrepareForModuleLoad(file);
    TraceLoad("\n@!! --> ObjectModuleImpl::Load before KillAllObjects - Delta %f, Time %f\n", 0.0, 0.0);
    KillAllObjects();
    TraceLoad("\n@!! --> ObjectModuleImpl::Load before ReconLoadObject - Delta %f, Time %f\n", 0.0, 0.0);
    const s32 result = LoadChunk(file);
    TraceLoad("\n@!! --> ObjectModuleImpl::Load before memset - Delta %f, Time %f\n", 0.0, 0.0);
    for (s16& entry : mTileMap)
        entry = 0;
    TraceLoad("\n@!! --> ObjectModuleImpl::Load before map reset loop - Delta %f, Time %f\n", 0.0, 0.0);
    for (WorldObjectImpl* object = mFirst; object; object = object->GetNextObject()) {
        TileLocation tile;
        object->GetTileLocation(&tile);
        if (tile.GetX() >= 0 && tile.GetX() < kMapSize && tile.GetY() >= 0 && tile.GetY() < kMapSize &&
            object->GetObjectData(26) == 0)
            SetTileObjectId(tile, object->GetObjectId());
    }
    if (result == 0) {
        TraceLoad("\n@!! --> ObjectModuleImpl::Load before UpdateKinObjects - Delta %f, Time %f\n", 0.0, 0.0);
        UpdateKinObjects();
        TraceLoad("\n@!! --> ObjectModuleImpl::Load before CheckIntegrity - Delta %f, Time %f\n", 0.0, 0.0);
        CheckIntegrity();
    }
    TraceLoad("\n@!! --> ObjectModuleImpl::Load at end - Delta %f, Time %f\n", 0.0, 0.0);
    return result;
}

void ObjectModuleImpl::FinishLoad(ResFile& file, u32 version, u32 flag)
{
    for (WorldObjectImpl* object = mFirst; object; object = object->GetNextObject())
        object->AfterLoad(version, flag);
    const bool purging = !ReadDumpList(file).empty();
    PurgeDumpedTypes(file);
    ProcessKillQueue();
    // A purged object may take others with it (what it holds), a singleton among them: settle them again so
    // that a finished load still has each singleton exactly once.
    if (purging)
        UpdateKinObjects();
}

void ObjectModuleImpl::PurgeDumpedTypes(ResFile& file)
{
    const std::vector<u32> dumped = ReadDumpList(file);
    if (dumped.empty())
        return;
    std::vector<s16> doomed;
    for (WorldObjectImpl* object = mFirst; object; object = object->GetNextObject()) {
        // The load has just made sure each singleton controller exists once; a list naming its type would
        // leave the module without it (and the interaction controller's id naming nothing).
        if (object->GetDefinitionWord(Objd::kSingleton / 2) != 0)
            continue;
        const u32 typeId = object->GetObjectType() ? object->GetObjectType()->GetTypeId() : 0;
        for (u32 listed : dumped)
            if (listed == typeId) {
                doomed.push_back(object->GetObjectId());
                break;
            }
    }
    for (s16 id : doomed)
        KillObject(id);
}

// ---- 'DUMP' --------------------------------------------------------------------------------------------

s32 ObjectModuleImpl::WriteDumpList(ResFile& file, const u32* typeIds, u32 count)
{
    ResourceBlob* blob = NewResourceBlob(count * 4);
    if (!blob)
        return kResFileNoMemory;
    for (u32 i = 0; i < count; ++i)
        EBE::Write32(blob->data + 4 * i, typeIds[i]);
    char none[1];
    FixedString emptyName(none, 1);
    file.AddResource(blob, kDumpTypeId, kDumpResourceId, emptyName, 0);
    if (const s32 error = file.GetLastError(); error != kResFileOk) {
        FreeResourceBlob(blob);
        return error;
    }
    const s32 written = file.WriteResource(blob);
    if (written != kResFileOk)
        file.RemoveResource(blob);
    return written;
}

std::vector<u32> ObjectModuleImpl::ReadDumpList(ResFile& file)
{
    std::vector<u32> ids;
    const ResourceBlob* blob = file.FindResource(kDumpTypeId, kDumpResourceId, nullptr);
    if (!blob || !blob->data)
        return ids;
    const u32 count = blob->size / 4;   // a remainder is ignored
    ids.reserve(count);
    for (u32 i = 0; i < count; ++i)
        ids.push_back(EBE::Read32(blob->data + 4 * i));
    return ids;
}

// ---- the stream ----------------------------------------------------------------------------------------

void ObjectModuleImpl::DoStream(Recon& stream, u32 version)
{
    TraceStream("\n@!! --> ObjectModuleImpl::DoStream starting - Delta %f, Time %f\n", 0.0, 0.0);
    if (version >= 47) {
        u32 packed = 1;
        stream.StreamBool(packed);
        if (packed != 0)
            stream.EnablePacking();
        std::vector<WorldObjectImpl*> made;
        StreamCreationList(stream, version, made);
        stream.BeginRecord();
        StreamRecords(stream, version, made);
        for (WorldObjectImpl* object = mFirst; object; object = object->GetNextObject())
            RegistrySelection::AttachObjectToLot(object);
    }

    StreamObjectRef(stream, mFocus);
    if (version >= 52) {
        u32 count = u32(mRegistered.size());
        stream.StreamWords(&count, 1);
        if (stream.GetMode() == Recon::kLoad) {
            // Each reference takes at least one bit of what is left: a larger count is a damaged stream.
            const u64 bitsLeft = u64(stream.GetSize() > stream.GetPosition() ? stream.GetSize() - stream.GetPosition() : 0) * 8;
            if (u64(count) > bitsLeft)
                count = u32(bitsLeft);
            mRegistered.resize(count, nullptr);
        }
        for (u32 i = 0; i < count && i < mRegistered.size(); ++i)
            StreamObjectRef(stream, mRegistered[i]);
        if (version < 64) {
            RefString dropped;
            stream.StreamString(dropped);
        } else {
            stream.StreamWideString(StoredText());
        }
    }

    KillPlaceholders();
    if (InfluenceSources::sInstance)
        for (WorldObjectImpl* object = mFirst; object; object = object->GetNextObject())
            if (object->IsOnLot())
                InfluenceSources::sInstance->RebuildSourcesForObject(object);
}

void ObjectModuleImpl::StreamCreationList(Recon& stream, u32 version, std::vector<WorldObjectImpl*>& made)
{
    ObjectDatabase* database = gObjectDatabase;
    auto streamLegacy = [&stream, version]() {
        u32 word = 0;
        if (version >= 65 && version <= 83)
            stream.StreamWords(&word, 1);
        word = 0;
        if (version >= 67 && version <= 83)
            stream.StreamWords(&word, 1);
        if (version >= 68 && version <= 83) {
            u8 n = 0;
            stream.StreamBytes(&n, 1);
            for (u32 i = 0; i < n && stream.GetError() == 0; ++i) {
                word = 0;
                stream.StreamWords(&word, 1);
            }
        }
    };
    auto streamType = [&](ObjectType*& type) {
        if (database) {
            database->StreamTypeRef(type, stream, 1, version);
        } else {
            s16 index = 0;   // no database: nothing can be named
            stream.StreamShorts(&index, 1);
            type = nullptr;
        }
    };

    if (stream.GetMode() != Recon::kLoad) {
        for (WorldObjectImpl* object = mFirst; object; object = object->GetNextObject()) {
            s16 id = object->GetObjectId();
            stream.StreamShorts(&id, 1);
            streamLegacy();
            ObjectType* type = object->GetObjectType();
            streamType(type);
            made.push_back(object);
        }
        s16 end = 0;
        stream.StreamShorts(&end, 1);
        return;
    }

    TraceStream("\n@!! --> ObjectModuleImpl::DoStream before loop over objects - Delta %f, Time %f\n", 0.0, 0.0);
    while (true) {
        s16 id = 0;
        stream.StreamShorts(&id, 1);
        if (id == 0 || stream.GetError() != 0)
            break;
        streamLegacy();
        ObjectType* type = nullptr;
        streamType(type);
        if (type && type->GetDefinition().Field16(Objd::kKind) == Objd::kKindMouse && database)
            type = database->FindTypeById(kPlaceholderTypeId);
        // An entry that yields no object, a negative id or an id an earlier entry took leaves a null in
        // `made`: its record is skipped by its marker.
        WorldObjectImpl* object = id > 0 ? CreateObject(type, nullptr) : nullptr;
        if (object && AddObject(object, id, 1) == 0) {
            delete object;
            object = nullptr;
        }
        made.push_back(object);
        TraceStream("\n@!! --> ObjectModuleImpl::DoStream end of processing object %d - Delta %f, Time %f\n", s32(id),
                    0.0, 0.0);
    }
}

void ObjectModuleImpl::StreamRecords(Recon& stream, u32 version, const std::vector<WorldObjectImpl*>& made)
{
    const bool loading = stream.GetMode() == Recon::kLoad;
    ObjectType* fallback = gObjectDatabase ? gObjectDatabase->GetFallbackPersonType() : nullptr;
    for (WorldObjectImpl* object : made) {
        if (object) {
            const u32 minimal =
                (fallback && object->GetObjectType() == fallback) || IsPlaceholder(object) ? 1 : 0;
            if (loading)
                object->InitAfterCreate();
            object->Stream(&stream, s32(version), minimal != 0);
            if (loading)
                object->SetFlags(WorldObjectImpl::kFlagStarted, 1);
            if (version >= 54) {
                u32* state = StateWord(object->GetObjectId());
                u32 word = state && GetObjectById(object->GetObjectId()) == object ? *state : 0;
                stream.StreamWords(&word, 1);
                if (loading && state) {
                    if (version <= 56)
                        word = (word & 0xFFFFu) | kIdFlagsAfterOldLoad;
                    *state = word;
                }
            }
        }
        if (loading)
            stream.SkipToNextRecord();
        stream.BeginRecord();
    }
}

void ObjectModuleImpl::KillPlaceholders()
{
    while (true) {
        WorldObjectImpl* found = mFirst;
        while (found && !IsPlaceholder(found))
            found = found->GetNextObject();
        if (!found)
            return;
        const s32 id = found->GetObjectId();
        if (GetObjectById(id) == found)
            KillObject(id);
        else
            DestroyDirectly(found);   // under a special id: not reachable by id
    }
}

void ObjectModuleImpl::StreamObjectRef(Recon& stream, WorldObjectImpl*& reference)
{
    s16 id = stream.GetMode() != Recon::kLoad && reference ? reference->GetObjectId() : 0;
    stream.StreamShorts(&id, 1);
    if (stream.GetMode() == Recon::kLoad)
        reference = GetObjectById(id);
}

void ObjectModuleImpl::StreamPersonRef(Recon& stream, Person*& reference)
{
    s16 id = stream.GetMode() != Recon::kLoad && reference ? reference->GetObjectId() : 0;
    stream.StreamShorts(&id, 1);
    if (stream.GetMode() == Recon::kLoad)
        reference = PersonFacetOf(GetObjectById(id));
}

// ---- singletons and the integrity check ----------------------------------------------------------------

void ObjectModuleImpl::UpdateKinObjects()
{
    ObjectDatabase* database = gObjectDatabase;
    if (!database)
        return;
    // Ids, not pointers: a kill may take other collected objects with it.
    std::vector<s16> collected;
    for (WorldObjectImpl* object = mFirst; object; object = object->GetNextObject())
        if (object->GetDefinitionWord(Objd::kSingleton / 2) != 0)
            collected.push_back(object->GetObjectId());
    for (ObjectType* type = database->GetNextType(nullptr); type; type = database->GetNextType(type)) {
        const ObjectDefinition& definition = type->GetDefinition();
        if (definition.Field16(Objd::kKind) != kKindSimulation || definition.Field16(Objd::kSingleton) == 0)
            continue;
        WorldObjectImpl* kept = nullptr;
        for (size_t i = 0; i < collected.size();) {
            WorldObjectImpl* object = GetObjectById(collected[i]);
            if (!object || object->GetObjectType() != type) {
                ++i;
                continue;
            }
            if (!kept) {
                kept = object;
                ++i;
                continue;
            }
            const s16 id = collected[i];
            collected.erase(collected.begin() + std::ptrdiff_t(i));
            KillObject(id);
        }
        if (!kept)
            kept = GetObjectById(NewObject(type, nullptr));
        if (type->GetTypeId() == kInteractionControllerTypeId)
            mInteractionControllerId = kept ? kept->GetObjectId() : 0;
    }
}

void ObjectModuleImpl::ReportIntegrity(s32 line)
{
    gDebugStream << "src/target/game/simulator/core/objectmodule" << "(" << line << "): Error detected.\r\n";
}

s32 ObjectModuleImpl::CheckIntegrity()
{
    for (WorldObjectImpl* object = mFirst; object; object = object->GetNextObject()) {
        TileLocation tile;
        object->GetTileLocation(&tile);
        WorldObjectImpl* outer = nullptr;
        s32 guard = Count() + 1;   // a holder chain that loops ends here
        for (WorldObjectImpl* holder = object->GetContainer(); holder && guard-- > 0; holder = holder->GetContainer())
            outer = holder;
        if (outer) {
            TileLocation outerTile;
            outer->GetTileLocation(&outerTile);
            if (tile.DifferentTile(outerTile))
                ReportIntegrity(2147);
        } else if (gRoomManager && !gRoomManager->IsOnBorder(tile)) {
            if (GetTileObjectId(tile) != object->GetObjectId())
                ReportIntegrity(2167);
        }
    }
    return 1;
}
