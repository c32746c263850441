// Instance data (see JotCharacterInst.h).
#include "JotCharacterInst.h"

#include <cstring>
#include <new>

#include "JotMemoryPool.h"
#include "JotNativeHash.h"
#include "JotObject/JotBuiltinObjects.h"
#include "JotObject/JotObject.h"
#include "base/e_endian.h"
#include "movie/JotImage.h"
#include "movie/JotLoadedFile.h"

namespace jotcharacterinst {

// Makes and tears down the records behind placed characters, using pool memory. Create picks the
// record class from the character type; the timeline and button constructors add a member hash and
// a display list. In teardown the list goes first, then the member values, then the hash and the
// memory. Character records made at run time are counted separately, in a header in front of their
// bytes, and Delete gives up the instance's count last.
template <typename T> T* Make()
{
    return new (JotPoolAlloc(sizeof(T))) T();
}

// A display list's end as its owner's record goes. While the collector's sweep owns the cells, a head it is
// about to free is left to it: only the list state goes, and the children are the sweep's as well.
void EndList(JotDisplayList& list)
{
    // Finalize and the destructors both come here, so a list without state has to pass through
    // untouched.
    JotDisplayListState* state = list.State();
    if (!state)
        return;
    if (gJotSweepInProgress && !state->Head()->IsMarked()) {
        list.Abandon();
        return;
    }
    list.clear();
    list.Destroy();
}

}   // namespace jotcharacterinst

u32 JotCharacterInst::InstanceTypeFor(u32 characterType)
{
    switch (characterType) {
    case JotLayout::kSprite:     return kJotTypeSprite;
    case JotLayout::kButton:     return kJotTypeButton;
    case JotLayout::kEditText:   return kJotTypeTextField;
    case JotLayout::kStaticText: return kJotTypeStaticText;
    case JotLayout::kShape:      return kJotTypeShape;
    case JotLayout::kMorph:      return kJotTypeMorph;
    case JotLayout::kMovie:      return kJotTypeMovie;
    default:                     return 0;
    }
}

JotCharacterInst* JotCharacterInst::Create(u32 characterType)
{
    switch (characterType) {
    case JotLayout::kSprite: {
        // A movie shares this record class, but only a sprite is given the movie-clip prototype
        // here.
        JotTimelineInst* sprite = jotcharacterinst::Make<JotTimelineInst>();
        sprite->members->Set__Proto__(JotGetMovieClipPrototype());
        return sprite;
    }
    case JotLayout::kMovie:      return jotcharacterinst::Make<JotTimelineInst>();
    case JotLayout::kButton:     return jotcharacterinst::Make<JotButtonInst>();
    case JotLayout::kEditText:   return jotcharacterinst::Make<JotTextFieldInst>();
    case JotLayout::kMorph:      return jotcharacterinst::Make<JotMorphInst>();
    case JotLayout::kShape:
    case JotLayout::kStaticText: return jotcharacterinst::Make<JotPlainInst>();
    default:                     return nullptr;
    }
}

JotCharacterInst::~JotCharacterInst()
{
    if (members) {
        members->ClearData();
        JotNativeHash::Delete(members);
    }
    members = nullptr;
}

void JotCharacterInst::Finalize() {}

void JotCharacterInst::DestroyGCPointers()
{
    if (members)
        members->DestroyGCPointers();
    destroyed = 1;
}

void JotCharacterInst::Delete(u32 how)
{
    // The size is read before the destructor ends the record's kind.
    const u32 size = RecordSize();
    // Held in a local because the record's own memory may be gone before the count is dropped;
    // releasing last keeps the character bytes alive while the destructor runs.
    u8* owned = ownedRecord;
    ownedRecord = nullptr;
    this->~JotCharacterInst();
    if (how & 1)
        JotPoolFree(this, size);
    if (owned)
        JotReleaseRecordOwner(owned);
}

// An owned record is preceded by an 8-byte header of its own: {size, owner count}, big-endian words.
u8* JotMakeOwnedRecord(u32 size)
{
    // For a size of 40 this takes 48 bytes: the size word ends up at record - 8 and the owner
    // count, zeroed, at record - 4.
    u8* block = static_cast<u8*>(JotPoolAlloc(size + 8));
    if (!block)
        return nullptr;
    std::memset(block, 0, size + 8);
    EBE::Write32(block, size);
    return block + 8;
}

void JotAddRecordOwner(u8* record)
{
    if (record)
        EBE::Write32(record - 4, EBE::Read32(record - 4) + 1);
}

u32 JotRecordOwners(const u8* record) { return record ? EBE::Read32(record - 4) : 0; }

void JotReleaseRecordOwner(u8* record)
{
    if (!record)
        return;
    const u32 owners = EBE::Read32(record - 4);
    // A count of 2 drops to 1 and the record stays. Both 1 and 0 fall through to the free, 0 being
    // a record that never got an owner.
    if (owners > 1) {
        EBE::Write32(record - 4, owners - 1);
        return;
    }
    JotPoolFree(record - 8, EBE::Read32(record - 8) + 8);
}

JotTimelineInst::JotTimelineInst()
{
    members = JotNativeHash::Create(8);
    list.SetState(JotDisplayListState::Create());
}

void JotTimelineInst::Finalize() { jotcharacterinst::EndList(list); }

JotTimelineInst::~JotTimelineInst()
{
    jotcharacterinst::EndList(list);
    if (JotLoadedFile* movie = file) {
        // Emptied before Release, so code reached from that call cannot find the reference here
        // and drop it twice.
        file = nullptr;
        movie->Release();
    }
}

JotButtonInst::JotButtonInst()
{
    members = JotNativeHash::Create(4);
    list.SetState(JotDisplayListState::Create());
}

void JotButtonInst::Finalize() { jotcharacterinst::EndList(list); }

JotButtonInst::~JotButtonInst() { jotcharacterinst::EndList(list); }
