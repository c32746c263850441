// The object database's saves: the house's type index, references to types and tree sources inside other
// records, the user-defined person types with their pictures, and the attribute arrays.
//
// Every record is a Recon blob (simulator/core/reconblob.h), least significant byte first:
//   'objt' id 0, version 2: entries {u32 type id (never 0), v >= 1: u32 tree check A, u32 tree check B,
//          i16 save index, v >= 2: i16 kind (older: -1), text: the catalogue name (empty for a group
//          member)} ..., then u32 0;
//   'User' 1..n, version 97: u32 type id, the character description (its own serialisation);
//   'thmb' (the neighbourhood file's thumbnail slot), version 97: 1024 index bytes as the locked texture
//          holds them (8 x 4 tiles), then 256 palette entries of 4 bytes, alpha in byte 3; no swapping;
//   'TATT' id 1, version 0: a bool (written 1: the rest is packed), u32 array count, then per array
//          {u32 owner type id, u32 value count n, n i16 values}.
// Save indices number the types in use (1, 2, ...) when a house is saved; the saved-index table maps them
// back to type ids when it is loaded. Its entry 0 stays 0, so that index 0 names no type.
//
// Everything read comes from the memory card: entries stop at the stream's end, stored indices outside
// 1..(number of entries) are ignored, a reference outside the table reads as none, counts of values are
// bounded by the bytes left (a Recon read past its end fails and stops the loop) and capped at 31999.
#include <algorithm>
#include <vector>

#include "graphics/e_renderer.h"
#include "graphics/e_texture.h"
#include "material/e_rshader.h"
#include "material/e_rtexture.h"
#include "simulator/core/nghresfile.h"
#include "simulator/core/reconblob.h"
#include "simulator/objectdata/idtables.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objectdefinition.h"
#include "simulator/objectdata/objectfunctiontable.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objectdata/usertypeservices.h"
#include "foundation/refstring.h"

namespace {

constexpr u32 kTypeIndexTypeId     = MakeResType("objt");
constexpr u32 kUserTypeTypeId      = MakeResType("User");
constexpr u32 kThumbnailTypeId     = MakeResType("thmb");
constexpr u32 kAttributesTypeId    = MakeResType("TATT");
constexpr u32 kTypeIndexVersion    = 2;
constexpr u32 kUserTypeVersion     = ObjectDatabase::kUserRecordVersion;
constexpr u32 kAttributesVersion   = 0;
constexpr s16 kTypeIndexId         = 0;
constexpr s16 kAttributesId        = 1;
constexpr u32 kCompactRefVersion   = 47;
constexpr s32 kMaxSaveIndex        = 0x7FFF;

// The picture: 32 x 32 texels of 8-bit palette indices, 256 palette entries of 4 bytes.
constexpr u32 kThumbnailSide       = 32;
constexpr u32 kPaletteEntries      = 256;
constexpr u32 kPaletteBytes        = kPaletteEntries * 4;
constexpr u8  kThumbnailFormat     = 138;
constexpr u32 kThumbnailFlags      = ETextureDesc::kTiled | ETextureDesc::kKeepRows;   // 0x880
static_assert(kThumbnailFlags == 0x880, "the thumbnail texture's flags");

UserTypeServices gUserTypeServices;

// A record written or read through a Recon blob: the resource type and the stream operation.
template <class Operation> class RecordStreamer : public ReconStreamable {
public:
    RecordStreamer(u32 type, Operation operation) : mType(type), mOperation(operation) {}
    void Stream(Recon& recon, u32 version) override { mOperation(recon, version); }
    u32  GetTypeId() const override { return mType; }

private:
    u32       mType;
    Operation mOperation;
};

template <class Operation> RecordStreamer<Operation> Streamer(u32 type, Operation operation)
{
    return RecordStreamer<Operation>(type, operation);
}

// The catalogue name of a type narrowed to 8 bits; empty for a member of a multi-tile group.
void CatalogName(const ObjectType& type, RefString& out)
{
    out.Assign("");
    if (type.IsGroupMember())
        return;
    CatalogText texts;
    texts.Load(&type, type.GetDefinition().Field16(Objd::kCatalogTextKey), 0);
    const PreparedWideText name = texts.GetName();
    std::vector<char16_t> units(name.length + 1, 0);
    for (u32 i = 0; i < name.length; ++i)
        units[i] = name.At(i);
    out.AssignWide(units.data());
}

// Moves the picture's index rows and palette through the stream. The texture must be locked: save reads
// what it holds (a texture of another shape gives zeros where it has no texels), load fills it.
void StreamThumbnailTexels(ETexture& texture, Recon& stream)
{
    const bool load = stream.GetMode() == Recon::kLoad;
    u32 pitch = 0, rows = 0;
    u8* level = static_cast<u8*>(texture.GetLevelPixels(0, &pitch, &rows));
    if (pitch < kThumbnailSide || rows < kThumbnailSide)
        level = nullptr;
    u8 row[kThumbnailSide];
    for (u32 y = 0; y < kThumbnailSide; ++y) {
        u8* at = level ? level + y * pitch : nullptr;
        for (u32 x = 0; x < kThumbnailSide; ++x)
            row[x] = at && !load ? at[x] : 0;
        stream.StreamBytes(row, kThumbnailSide);
        if (load && at)
            std::copy(row, row + kThumbnailSide, at);
    }
    u8* palette = static_cast<u8*>(texture.ReadPalette());   // 32-bit entries
    if (palette && texture.GetDesc().PaletteBytes() < kPaletteBytes)
        palette = nullptr;
    u8 entries[kPaletteBytes];
    for (u32 i = 0; i < kPaletteBytes; ++i)
        entries[i] = palette && !load ? palette[i] : 0;
    stream.StreamBytes(entries, kPaletteBytes);
    if (!load || !palette)
        return;
    // Pictures stored with alphas of at most 128 are on the half scale: a becomes 2a - 1 (0 stays 0).
    bool halfScale = true;
    for (u32 i = 0; i < kPaletteEntries; ++i)
        halfScale = halfScale && entries[4 * i + 3] < 129;
    if (halfScale)
        for (u32 i = 0; i < kPaletteEntries; ++i) {
            const s32 alpha = 2 * s32(entries[4 * i + 3]) - 1;
            entries[4 * i + 3] = u8(alpha < 0 ? 0 : alpha);
        }
    std::copy(entries, entries + kPaletteBytes, palette);
}

// A new picture read from the stream (one reference), or null when no texture can be made or the stream
// ran out.
ERTexture* LoadThumbnailTexture(Recon& stream)
{
    ETextureDesc desc;
    desc.width = kThumbnailSide;
    desc.height = kThumbnailSide;
    desc.paletteEntries = kPaletteEntries;
    desc.levelCount = 0;
    desc.format = kThumbnailFormat;
    desc.hasPalette = 1;
    desc.bitsPerTexel = 8;
    desc.paletteBits = 32;
    desc.flags = kThumbnailFlags;
    desc.name = "*thumbnail1*";
    ETexture* platform = gRenderer ? gRenderer->CreateTexture(&desc) : nullptr;
    if (!platform)
        return nullptr;
    ERTexture* texture = new ERTexture();
    if (!texture) {
        gRenderer->DestroyTexture(platform);
        return nullptr;
    }
    texture->SetPlatformTexture(platform);
    platform->BeginAccess(ETexture::kAccessWrite);
    StreamThumbnailTexels(*platform, stream);
    platform->EndAccess();
    if (stream.GetError() != 0) {
        texture->Release();
        return nullptr;
    }
    return texture;
}

} // namespace

const UserTypeServices& GetUserTypeServices() { return gUserTypeServices; }

void SetUserTypeServices(const UserTypeServices& services) { gUserTypeServices = services; }

// ---- The type index ------------------------------------------------------------------------------------

struct ObjectDatabase::IndexEntry {
    u32 typeId;
    u32 checkA;
    u32 checkB;
    s16 saveIndex;
    s16 kind;
};

s32 ObjectDatabase::SaveTypeIndex(ResFile& file)
{
    mSavedIndex.assign(1, 0);
    s32 next = 1;
    for (ObjectType* type = GetNextType(nullptr); type; type = GetNextType(type)) {
        type->mSaveIndex = 0;
        if (type->mUseCount > 0 && next <= kMaxSaveIndex) {
            type->mSaveIndex = u16(next++);
            mSavedIndex.push_back(type->GetTypeId());
        }
    }
    auto index = Streamer(kTypeIndexTypeId, [this](Recon& stream, u32 version) { StreamTypeIndex(stream, version); });
    return ReconBlob::SaveAsResource(index, kTypeIndexVersion, file, kTypeIndexId);
}

s32 ObjectDatabase::PrepareForModuleLoad(ResFile& file)
{
    for (ObjectType* type = GetNextType(nullptr); type; type = GetNextType(type))
        type->mSaveIndex = 0;
    mMissingPersons.clear();
    mSavedIndex.clear();
    auto index = Streamer(kTypeIndexTypeId, [this](Recon& stream, u32 version) { StreamTypeIndex(stream, version); });
    const s32 result = ReconBlob::LoadFromResource(index, file, kTypeIndexId, nullptr);
    if (mSavedIndex.empty())
        RebuildSavedIndex({});   // no stream was read
    return result;
}

void ObjectDatabase::StreamTypeIndex(Recon& stream, u32 version)
{
    if (stream.GetMode() != Recon::kLoad) {
        for (ObjectType* type = GetNextType(nullptr); type; type = GetNextType(type)) {
            if (type->mSaveIndex == 0)
                continue;
            u32 id = type->GetTypeId();
            stream.StreamWords(&id, 1);
            if (version >= 1) {
                u32 checks[2] = {type->GetTreeCheckA(), type->GetTreeCheckB()};
                stream.StreamWords(checks, 2);
            }
            s16 saveIndex = s16(type->mSaveIndex);
            stream.StreamShorts(&saveIndex, 1);
            if (version >= 2) {
                s16 kind = type->GetDefinition().Field16(Objd::kKind);
                stream.StreamShorts(&kind, 1);
            }
            RefString name;
            CatalogName(*type, name);
            stream.StreamString(name);
        }
        u32 end = 0;
        stream.StreamWords(&end, 1);
        return;
    }

    // Every entry is read before any is applied: a stored index is valid only up to the number of entries.
    std::vector<IndexEntry> entries;
    while (stream.GetError() == 0) {
        IndexEntry entry{0, 0, 0, 0, -1};
        stream.StreamWords(&entry.typeId, 1);
        if (entry.typeId == 0)
            break;
        if (version >= 1) {
            stream.StreamWords(&entry.checkA, 1);
            stream.StreamWords(&entry.checkB, 1);
        }
        stream.StreamShorts(&entry.saveIndex, 1);
        if (version >= 2)
            stream.StreamShorts(&entry.kind, 1);
        RefString name;   // read past and not used
        stream.StreamString(name);
        if (stream.GetError() == 0)
            entries.push_back(entry);
    }
    std::vector<IndexEntry> absent;
    for (const IndexEntry& entry : entries)
        if (!ApplyIndexEntry(entry, version, u32(entries.size())) && entry.saveIndex >= 1 &&
            u32(entry.saveIndex) <= entries.size())
            absent.push_back(entry);
    RebuildSavedIndex(absent);
}

bool ObjectDatabase::ApplyIndexEntry(const IndexEntry& entry, u32 version, u32 entryCount)
{
    ObjectType* type = FindMovingToFront(entry.typeId);
    if (!type) {
        if (entry.kind == Objd::kKindPerson)
            mMissingPersons.push_back(entry.typeId);
        return false;
    }
    if (entry.saveIndex >= 1 && u32(entry.saveIndex) <= entryCount)
        type->mSaveIndex = u16(entry.saveIndex);
    bool changed = false;
    if (version >= 1)
        changed = entry.checkA != type->GetTreeCheckA() || entry.checkB != type->GetTreeCheckB();
    else
        changed = type->IsPerson();
    if (changed)
        type->mFlags |= ObjectType::kFlagTreeChecksDiffer;
    else
        type->mFlags &= ~ObjectType::kFlagTreeChecksDiffer;
    RequestTypeLoad(type, 1);
    return true;
}

void ObjectDatabase::RebuildSavedIndex(const std::vector<IndexEntry>& absent)
{
    mSavedIndex.assign(1, 0);
    for (ObjectType* type = GetNextType(nullptr); type; type = GetNextType(type)) {
        const u32 at = type->mSaveIndex;
        if (at == 0)
            continue;   // entry 0 stays empty: index 0 names no type
        if (mSavedIndex.size() <= at)
            mSavedIndex.resize(at + 1, 0);
        // A damaged index may give two types one number: the first keeps it, so that every number names
        // one type both ways.
        if (mSavedIndex[at] != 0) {
            type->mSaveIndex = 0;
            continue;
        }
        mSavedIndex[at] = type->GetTypeId();
    }
    // Absent types keep their stored ids where no type holds the number, so that a reference to an absent
    // person finds its id on the missing-person list and loads as the fallback person.
    for (const IndexEntry& entry : absent) {
        const s32 at = entry.saveIndex;
        if (mSavedIndex.size() <= u32(at))
            mSavedIndex.resize(u32(at) + 1, 0);
        if (mSavedIndex[u32(at)] == 0)
            mSavedIndex[u32(at)] = entry.typeId;
    }
}

// ---- References ----------------------------------------------------------------------------------------

void ObjectDatabase::StreamTypeRef(ObjectType*& type, Recon& stream, u32 compact, u32 version)
{
    const bool load = stream.GetMode() == Recon::kLoad;
    if (version >= kCompactRefVersion && compact != 0) {
        // A save names a type that exists; a missing one is written as index 0, which loads as none.
        s16 index = !load && type ? s16(type->mSaveIndex) : 0;
        stream.StreamShorts(&index, 1);
        if (!load)
            return;
        const u32 id = index >= 0 && u32(index) < mSavedIndex.size() ? mSavedIndex[u32(index)] : 0;
        type = id != 0 ? FindMovingToFront(id) : nullptr;
        if (!type) {
            const bool missingPerson =
                id != 0 && std::find(mMissingPersons.begin(), mMissingPersons.end(), id) != mMissingPersons.end();
            type = missingPerson ? GetFallbackPersonType() : FindTypeById(kMissingTypeId);
        }
        return;
    }
    u32 id = !load && type ? type->GetTypeId() : 0;
    stream.StreamWords(&id, 1);
    if (load)
        type = id != 0 ? FindTypeById(id) : nullptr;
}

void ObjectDatabase::StreamTreeSourceRef(TreeSource*& source, Recon& stream, u32 version)
{
    const bool load = stream.GetMode() == Recon::kLoad;
    if (version >= kCompactRefVersion) {
        // A tree source bound to no type is written as -1, which every load takes as none.
        s16 index = -1;
        if (!load) {
            const ObjectType* owner = source ? FindTypeByTreeSource(source) : nullptr;
            index = owner ? s16(owner->mSaveIndex) : -1;
        }
        stream.StreamShorts(&index, 1);
        if (!load)
            return;
        const u32 id = index >= 0 && u32(index) < mSavedIndex.size() ? mSavedIndex[u32(index)] : 0;
        const ObjectType* owner = id != 0 ? FindMovingToFront(id) : nullptr;
        source = owner ? owner->GetTreeSource() : nullptr;
        return;
    }
    const ObjectType* owner = !load && source ? FindTypeByTreeSource(source) : nullptr;
    u32 id = owner ? owner->GetTypeId() : 0;
    stream.StreamWords(&id, 1);
    if (!load)
        return;
    owner = id != 0 ? FindTypeById(id) : nullptr;
    source = owner ? owner->GetTreeSource() : nullptr;
}

// ---- User-defined person types -------------------------------------------------------------------------

void ObjectDatabase::StreamUserRecord(UserRecord& record, Recon& stream, u32 /*version*/)
{
    stream.StreamWords(&record.typeId, 1);
    if (record.description)
        record.description->Serialize(stream);
    if (stream.GetMode() != Recon::kLoad || !record.description || !gUserTypeServices.getRelationshipNames)
        return;
    RefWString name, secondName;
    if (gUserTypeServices.getRelationshipNames(record.typeId, name, secondName) != 0) {
        record.description->SetName(0, name);
        record.description->SetName(1, secondName);
    }
}

namespace {

// The family number that places a person's picture: families 1 to 4 first (the first that holds the person
// decides, and only a family with a lot counts), then families 20 to 27. 0 when none does.
s32 PictureFamily(u32 personId)
{
    const UserTypeServices& services = gUserTypeServices;
    if (!services.getFamilyByNumber || !services.hasMember)
        return 0;
    auto holds = [&](s32 number) -> Family* {
        Family* family = services.getFamilyByNumber(number);
        return family && services.hasMember(family, personId) != 0 ? family : nullptr;
    };
    for (s32 number = 1; number <= 4; ++number)
        if (Family* family = holds(number))
            return services.getLot && services.getLot(family) != 0 ? number : 0;
    for (s32 number = 20; number <= 27; ++number)
        if (holds(number))
            return number;
    return 0;
}

} // namespace

s32 ObjectDatabase::SaveUserTypes(ResFile& file)
{
    std::vector<ObjectType*> users;
    for (ObjectType* type = GetNextType(nullptr); type; type = GetNextType(type))
        if (type->mDescription)
            users.push_back(type);
    // By the resource id of the definition (a user type's flags do not carry it).
    std::stable_sort(users.begin(), users.end(), [](const ObjectType* a, const ObjectType* b) {
        return a->GetDefinition().Field16(Objd::kResourceId) < b->GetDefinition().Field16(Objd::kResourceId);
    });
    s32 result = kResFileOk;
    auto keepFirst = [&result](s32 code) {
        if (result == kResFileOk)
            result = code;
    };
    s16 number = 0;
    for (ObjectType* type : users) {
        UserRecord record{type->GetTypeId(), type->GetDescription()};
        auto user = Streamer(kUserTypeTypeId, [this, &record](Recon& stream, u32 version) {
            StreamUserRecord(record, stream, version);
        });
        keepFirst(ReconBlob::SaveAsResource(user, kUserTypeVersion, file, ++number));

        s32 familyNumber = 0, member = 0;
        const auto find = gUserTypeServices.findFamilyOfPerson;
        if (!find || find(record.typeId, &familyNumber, &member) == 0)
            continue;
        familyNumber = PictureFamily(record.typeId);
        const u32 slot = familyNumber != 0 ? NghResFile::ThumbnailSlotOfPair(u32(familyNumber), u32(member)) : 0;
        if (slot == 0)
            continue;
        auto picture = Streamer(kThumbnailTypeId, [type](Recon& stream, u32) { ObjectType::StreamThumbnail(type, stream); });
        const s32 written = ReconBlob::SaveAsResource(picture, kUserTypeVersion, file, s16(slot));
        keepFirst(written);
        if (written == kResFileOk && gNghResFile)
            gNghResFile->SetThumbnailTypeIdByPair(u32(familyNumber), u32(member), record.typeId);
    }
    return result;
}

s32 ObjectDatabase::LoadUserTypes(ResFile& file)
{
    const u16 count = file.CountResources(kUserTypeTypeId);
    mHighestUserId = 0;
    s32 result = kResFileOk;
    for (s32 position = 1; position <= s32(count); ++position) {
        ResourceBlob* blob = file.GetResourceAt(kUserTypeTypeId, position, ReconBlob::SwapHeaderOnLoad);
        if (!blob)
            continue;
        s16 resourceId = 0;
        if (file.GetResourceId(blob, resourceId) != kResFileOk)
            continue;
        if (resourceId > mHighestUserId)
            mHighestUserId = resourceId;
        KinDescription description;
        UserRecord record{0, &description};
        auto user = Streamer(kUserTypeTypeId, [this, &record](Recon& stream, u32 version) {
            StreamUserRecord(record, stream, version);
        });
        result = ReconBlob::ReadInto(user, *blob, nullptr);
        if (result != kResFileOk)
            continue;   // a damaged record makes no type
        // A stored description is repaired before any of its indexes reaches the catalogue.
        if (mKinParts)
            description.Validate();
        ObjectType* type = CreateUserDefinedType(record.typeId, resourceId);
        if (!type) {
            // A person type of the object data takes the description its record keeps (its names stay those
            // of the object data).
            ObjectType* own = FindTypeById(record.typeId);
            if (own && (own->mFlags & ObjectType::kFlagUserDefined) == 0 && own->IsPerson()) {
                delete own->mDescription;
                own->mDescription = new KinDescription(description);
            }
            continue;
        }
        RefWString name, secondName;
        const auto names = gUserTypeServices.getRelationshipNames;
        if (!names || names(record.typeId, name, secondName) == 0) {
            description.GetName(0, name);
            description.GetName(1, secondName);
        }
        type->SetNameString(name);
        type->SetAltNameString(secondName);
        type->mDescription = new KinDescription(description);
    }
    return result;
}

// ---- Pictures ------------------------------------------------------------------------------------------

void ObjectType::StreamThumbnail(ObjectType* type, Recon& stream)
{
    if (!type)
        return;
    if (stream.GetMode() == Recon::kLoad) {
        ERTexture* texture = LoadThumbnailTexture(stream);
        if (texture) {
            type->SetThumbnailTexture(texture);
            texture->Release();   // the thumbnail holds it
        }
        return;
    }
    ERShader* shader = nullptr;
    if (type->GetThumbnail(&shader) == 0 || !shader)
        return;
    ERTexture* texture = shader->GetStageTexture(0);
    ETexture* platform = texture ? texture->GetPlatformTexture() : nullptr;
    if (platform) {
        platform->BeginAccess(ETexture::kAccessRead);
        StreamThumbnailTexels(*platform, stream);
        platform->EndAccess();
    }
    shader->Release();
}

ERTexture* ObjectType::ReadThumbnail(ResFile& file, s16 id)
{
    ERTexture* texture = nullptr;
    auto picture = Streamer(kThumbnailTypeId, [&texture](Recon& stream, u32) {
        if (stream.GetMode() == Recon::kLoad)
            texture = LoadThumbnailTexture(stream);
    });
    if (ReconBlob::LoadFromResource(picture, file, id, nullptr) != kResFileOk && texture) {
        texture->Release();
        texture = nullptr;
    }
    return texture;
}

// ---- Attribute arrays ----------------------------------------------------------------------------------

s32 ObjectDatabase::SaveTypeAttributes(ResFile& file)
{
    auto attributes = Streamer(kAttributesTypeId, [this](Recon& stream, u32) { StreamTypeAttributes(stream); });
    return ReconBlob::SaveAsResource(attributes, kAttributesVersion, file, kAttributesId);
}

s32 ObjectDatabase::LoadTypeAttributes(ResFile& file)
{
    auto attributes = Streamer(kAttributesTypeId, [this](Recon& stream, u32) { StreamTypeAttributes(stream); });
    return ReconBlob::LoadFromResource(attributes, file, kAttributesId, nullptr);
}

void ObjectDatabase::StreamTypeAttributes(Recon& stream)
{
    u32 packed = 1;
    stream.StreamBool(packed);
    if (packed != 0)
        stream.EnablePacking();
    u32 count = u32(mAttributeArrays.size());
    stream.StreamWords(&count, 1);
    if (stream.GetMode() != Recon::kLoad) {
        for (ObjectAttributeArray* array : mAttributeArrays) {
            u32 owner = array->GetOwnerTypeId();
            u32 values = u32(array->GetCount());
            stream.StreamWords(&owner, 1);
            stream.StreamWords(&values, 1);
            stream.StreamShorts(array->GetValues(), values);
        }
        return;
    }
    // A read past the stream's end fails and ends every loop below, whatever the stored counts say.
    for (u32 n = 0; n < count && stream.GetError() == 0; ++n) {
        u32 owner = 0, stored = 0;
        stream.StreamWords(&owner, 1);
        stream.StreamWords(&stored, 1);
        const u32 kept = std::min<u32>(stored, ObjectAttributeArray::kMaxValues);
        ObjectAttributeArray* array = FindAttributeArray(owner);
        if (array && kept > u32(array->GetCount())) {
            auto at = std::find(mAttributeArrays.begin(), mAttributeArrays.end(), array);
            *at = new ObjectAttributeArray(owner, s32(kept));
            delete array;
            array = *at;
        }
        u32 read = 0;
        if (array && array->GetValues()) {
            read = std::min<u32>(kept, u32(array->GetCount()));
            stream.StreamShorts(array->GetValues(), read);
            for (s32 i = s32(read); i < array->GetCount(); ++i)
                array->GetValues()[i] = 0;
        }
        for (s16 dropped = 0; read < stored && stream.GetError() == 0; ++read)
            stream.StreamShorts(&dropped, 1);
    }
}
