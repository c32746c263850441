// Catalogue names and icons of simulation objects.
#include "registry/objecttext.h"

#include "base/e_endian.h"
#include "simulator/objectdata/idtables.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/worldobjectimpl.h"

namespace {

// GetCatalogIconId asks for this many bytes to lie inside the image, so the icon word at 28, the
// record's last four bytes (28 + 4 = 32), can be read without a check of its own.
constexpr u32 kCatalogRecordBytes = 32;
constexpr u32 kCatalogIconWord = 28;

// Empties `out` before the null test, so a refused text never leaves an earlier name behind. A
// text that is present but has length 0 still counts as a success.
bool CopyText(const PreparedWideText& text, RefWString& out)
{
    out = u"";
    if (text.IsNull())
        return false;
    out.Reserve(text.length);
    for (u32 i = 0; i < text.length; ++i)
        out.PushBack(text.At(i));
    return true;
}

} // namespace

bool ObjectText::GetCatalogName(WorldObjectImpl* object, RefWString& out)
{
    out = u"";
    ObjectType* type = object ? object->GetObjectType() : nullptr;
    if (!type)
        return false;
    // Tested before the multi-tile case, so a person never reaches the catalogue: without a name
    // string the answer is false, not a catalogue name.
    if (object->IsPerson()) {
        if (!type->HasNameString())
            return false;
        out = type->GetNameString();
        return true;
    }
    if (object->IsMultiTile()) {
        CatalogText* own = type->GetCatalogStrings();
        return own && CopyText(own->GetName(), out);
    }
    return CopyText(type->GetCatalogName(), out);
}

// `iconId` is written only on success. GetIconId relies on this when it tries the object and then
// its holders with the same variable.
bool ObjectText::GetCatalogIconId(const WorldObjectImpl* object, u32& iconId)
{
    const u8* definition = object ? object->GetDefinitionData() : nullptr;
    if (!definition || !gObjectDatabase)
        return false;
    // The definition holds the record's console address; it is followed only inside the database's image.
    const EAddr32 address = EBE::Read32(definition + Objd::kGraphicsRecord);
    const u8* record = gObjectDatabase->GetPrepared().Resolve(address, kCatalogRecordBytes);
    if (!record)
        return false;
    iconId = EBE::Read32(record + kCatalogIconWord);
    return true;
}

u32 ObjectText::GetIconId(WorldObjectImpl* object, ERShader** thumbnail)
{
    if (thumbnail)
        *thumbnail = nullptr;
    ObjectType* type = object ? object->GetObjectType() : nullptr;
    if (!object)
        return 0;
    // A missing type does not end the search: a non-person object without one can still get its
    // icon from its definition data below.
    if (type && type->GetTypeId() == kMarkerTypeId)
        return kMarkerIconId;
    if (object->IsPerson()) {
        // The thumbnail is fetched only when there is no relationship image and the caller gave a
        // place for it, so an id of 0 with a null `thumbnail` simply means no icon.
        const u32 image = type ? GetRelationshipImageId(type->GetTypeId(), 1) : 0;
        if (image == 0 && type && thumbnail)
            type->GetThumbnail(thumbnail);
        return image;
    }
    u32 iconId = 0;
    if (GetCatalogIconId(object, iconId))
        return iconId;
    if (!object->IsMultiTile())
        return 0;
    // A part without a record of its own shows what holds it. The chain is bounded: ids can form a loop.
    WorldObjectImpl* holder = object->GetContainer();
    // The object itself was tried above, so the walk starts at its direct container and looks at
    // no more than 64 holders; the nearest one with a record wins.
    for (u32 step = 0; holder && step < kContainerSteps; ++step, holder = holder->GetContainer())
        if (GetCatalogIconId(holder, iconId))
            return iconId;
    return 0;
}
