// Placement: making, reusing and reviving the instance of a character at a depth, and the common place path
// of timelines, buttons and scripts (see JotDisplayList.h). Character records and clip-action lists are
// read from a relocated movie image: big-endian words whose pointers are console addresses.
#include "JotDisplayList.h"

#include "JotAnimation.h"
#include "JotCharacterInst.h"
#include "JotNativeHash.h"
#include "JotTextField.h"
#include "base/e_endian.h"
#include "movie/JotImage.h"
#include "sdk_memory.h"

namespace jotplace {

// The text a relocated pointer word leads to; null for the word 0.
const char* TextAt(const u8* word)
{
    const u32 address = EBE::Read32(word);
    return address ? static_cast<const char*>(FromAddr32(address)) : nullptr;
}

bool IsTimeline(const JotCIH* instance)
{
    return instance && (instance->GetType() == kJotTypeSprite || instance->GetType() == kJotTypeMovie);
}

// The parts of an edit-text character a new field starts from.
void StartTextField(JotTextFieldInst* field, const u8* character)
{
    // Four floats at 0x08, 0x0c, 0x10 and 0x14, ending where the font word begins at 0x18.
    for (u32 i = 0; i < 4; ++i)
        field->rectangle[i] = EBE::ReadF32(character + 0x08 + 4 * i);
    field->font = EBE::ReadS32(character + 0x18);
    field->alignment = EBE::ReadS32(character + 0x1c);
    field->textColour = EBE::Read32(character + 0x20);
    field->fontHeight = EBE::ReadF32(character + 0x24);
}

// The text and variable name a new field takes from its character, and its binding to the variable in its
// timeline (the parent is set by then).
void BindTextField(JotTextFieldInst* field, const u8* character, JotCIH* parent)
{
    field->text.Assign(TextAt(character + JotLayout::kEditTextInitial));
    field->variable.Assign(TextAt(character + JotLayout::kEditTextVariable));
    field->character = character;
    // The variable name must be set before the binding, and change is written last, so the placed
    // mark stands whatever the binding leaves there.
    JotTextFieldBind(field, parent);
    field->change = kJotTextChangePlaced;
}

}   // namespace jotplace

// With a name, an undefined instance of that name wins over whatever stands at the depth, and
// found must then not be null. Without a name or a match, the depth alone decides through
// FindPredecessor. The result is the instance's predecessor, which is mHead for the first one in
// the list.
JotCIH* JotDisplayListState::Find(s32 depth, const JotNativeString* name, JotCIH** found) const
{
    if (name && First()) {
        JotCIH* predecessor = mHead;
        for (JotCIH* i = First(); i; i = i->Next()) {
            if (!i->IsDefined() && i->Name() == *name) {
                *found = i;
                return predecessor;
            }
            predecessor = i;
        }
    }
    return FindPredecessor(depth, found);
}

// A placeable character ends in one of three ways. A defined instance found without replace is
// kept and given the new character; an undefined one of the same name is revived with new data;
// otherwise a new instance is linked in. created becomes true for the last two, which makes
// JotPlace run its first-time set-up.
JotCIH* JotDisplayList::instantiateCharacter(s32 depth, const u8* character, const JotNativeString* name,
                                             JotCIH* parent, bool replace, s32 clipDepth, bool* created)
{
    if (created)
        *created = false;
    if (!mState || !character)
        return nullptr;
    const u32 characterType = EBE::Read32(character + JotLayout::kCharType);
    const u32 instanceType = JotCharacterInst::InstanceTypeFor(characterType);
    // A movie character is never placed: movies become instances only as level roots.
    if (instanceType == 0 || instanceType == kJotTypeMovie)
        return nullptr;

    JotCIH* found = nullptr;
    mState->Find(depth, name, &found);
    JotCIH* instance = nullptr;       // an instance kept or revived
    if (found && replace) {
        // The extra reference keeps the instance alive while RemoveInstance works on it. The
        // variable instance stays null, so a new one is made below even when the names match.
        found->AddRef(JOT_HERE);
        RemoveInstance(found);
        found->Release(JOT_HERE);
    } else if (found && !found->IsDefined()) {
        // An undefined instance found by depth but under another name is left as it is, and a new
        // instance joins the list at that depth.
        if (name && found->Name() == *name) {
            found->SetDefined(true);
            found->SetLockCount(1);
            instance = found;
        }
    } else if (found) {
        // The kept instance takes the new parent, character and clip depth but not the name, and
        // returns before new data is made.
        found->SetParent(parent);
        if (JotCharacterInst* kept = found->Data()) {
            kept->character = character;
            kept->clipDepth = clipDepth;
        }
        if (found->GetType() == kJotTypeButton)
            found->SetButtonState(1);
        return found;
    }

    JotCharacterInst* data = JotCharacterInst::Create(characterType);
    if (instanceType == kJotTypeTextField)
        jotplace::StartTextField(static_cast<JotTextFieldInst*>(data), character);
    const bool underTimeline = jotplace::IsTimeline(parent);
    const JotCharacterInst* parentData = parent ? parent->Data() : nullptr;
    if (underTimeline && parent->IsDefined() && parentData)
        data->placementFrame = static_cast<const JotTimelineInst*>(parentData)->currentFrame;
    // The frame fills bits 1 to 14 of the depth word: frame 5 gives 10, and frame 0x4001 is masked
    // to 1 and gives 2. Outside a timeline kJotDepthFrameBits is used instead.
    const u32 frameBits = underTimeline ? (u32(data->placementFrame) & 0x3FFF) << 1 : kJotDepthFrameBits;

    const bool isNew = instance == nullptr;
    if (isNew) {
        instance = JotCIH::Create(instanceType, data);
        // Searched for afresh, since RemoveInstance may have changed the list and a name match may
        // lie at another depth.
        JotCIH* predecessor = mState->FindPredecessor(depth, nullptr);
        instance->SetDepthWord((u32(depth) << kJotDepthShift) | frameBits);
        mState->insert(predecessor, instance);
    } else {
        if (instance->Depth() != depth) {
            // Unlinked first, so that the search by depth cannot return the instance as its own
            // predecessor.
            instance->Unlink();
            JotCIH* predecessor = mState->FindPredecessor(depth, nullptr);
            // The list's reference stays: the instance moves, it does not join again.
            mState->LinkAfter(predecessor, instance);
        }
        instance->SetDepthWord((u32(depth) << kJotDepthShift) | frameBits);
        instance->SetData(data);
    }

    if (name) {
        instance->Name() = *name;
        JotNativeHash* members = parent ? parent->GetNativeHash() : nullptr;
        if (members && !name->IsEmpty()) {
            // A name already bound to an instance in the parent keeps that binding; an unbound
            // name, or one holding another kind of value such as a number, is set to this
            // instance.
            JotValue* bound = members->Lookup(*name);
            if (!bound || !bound->IsInstance())
                members->Set(*name, instance);
        }
    }

    if (isNew && (instanceType == kJotTypeSprite || instanceType == kJotTypeButton))
        if (JotAnimationPoolData* player = JotGetPlayerObject())
            player->NewInstances().Append(instance);
    instance->SetParent(parent);
    data->character = character;
    data->clipDepth = clipDepth;
    if (instanceType == kJotTypeTextField)
        jotplace::BindTextField(static_cast<JotTextFieldInst*>(data), character, parent);
    if (instanceType == kJotTypeButton)
        instance->SetButtonState(1);
    if (created)
        *created = true;
    return instance;
}

// With an existing instance created stays false, so only the changes in args are applied: the
// record's ownership, the button and input sets and the start events are left alone.
JotCIH* JotPlace(JotDisplayList& list, JotCIH* existing, const JotPlaceArgs& args)
{
    JotCIH* instance = existing;
    bool created = false;
    if (!instance)
        instance = list.instantiateCharacter(args.depth, args.character, args.name, args.parent, args.replace,
                                             args.clipDepth, &created);
    if (!instance)
        return nullptr;

    if (args.colour)
        instance->SetColourTransform(args.colour);
    if (args.matrix)
        instance->SetMatrix(args.matrix);
    JotCharacterInst* data = instance->Data();
    const bool timeline = jotplace::IsTimeline(instance) && data;
    if (args.clipActions && timeline)
        static_cast<JotTimelineInst*>(data)->clipActions = args.clipActions;
    if (instance->GetType() == kJotTypeMorph && instance->IsDefined() && data)
        static_cast<JotMorphInst*>(data)->ratio = args.ratio;

    if (created && data) {
        // Ownership and the created-empty mark come before the placement events and the class set-up.
        if (args.ownedRecord && data->character == args.ownedRecord && !data->ownedRecord) {
            // Reached only while the field is empty, so the instance is counted once as an owner
            // of the record.
            data->ownedRecord = args.ownedRecord;
            JotAddRecordOwner(args.ownedRecord);
        }
        if (args.createdEmpty && timeline)
            static_cast<JotTimelineInst*>(data)->createdEmpty = 1;
    }

    JotAnimationPoolData* player = JotGetPlayerObject();
    if (created && player) {
        if (instance->GetType() == kJotTypeButton)
            player->ButtonSet().Add(instance);
        if (instance->GetType() == kJotTypeSprite && args.clipActions) {
            JotTimelineInst* sprite = static_cast<JotTimelineInst*>(data);
            const s32 count = EBE::ReadS32(args.clipActions);
            const u32 records = EBE::Read32(args.clipActions + 4);
            // An address of 0 gives a null record, which stops the loop before its first pass
            // whatever count says.
            const u8* record = records ? static_cast<const u8*>(FromAddr32(records)) : nullptr;
            bool input = false;
            for (s32 i = 0; record && i < count; ++i, record += JotLayout::kClipActionSize) {
                // The kept event bits of all records are gathered in the sprite's flags; one
                // record with an input event is enough for the sprite to join InputSet.
                const u32 events = EBE::Read32(record);
                if (events & kJotClipEventsKept)
                    sprite->flags |= (events & kJotClipEventsKept) << kJotTimelineEventShift;
                input = input || (events & kJotClipEventsInput);
            }
            if (input)
                player->InputSet().Add(instance);
            // The load and construct events run at once, with their bits set for the duration.
            const u32 startEvents = (0x200u | 0x40000u) << kJotTimelineEventShift;
            const u32 before = sprite->flags;
            sprite->flags |= startEvents;
            instance->queueClipEvents(0x200);
            instance->queueClipEvents(0x40000);
            // Only the two start bits return to their former state. If before held the shifted
            // 0x200 bit but not the 0x40000 one, the first stays set and the second is cleared,
            // while changes made to other flags meanwhile are kept.
            sprite->flags = (sprite->flags & ~startEvents) | (before & startEvents);
        }
    }

    if (timeline && instance->IsDefined()) {
        JotValue* init = args.initObject;
        JotNativeHash* from = init && init->IsDefined() ? init->GetNativeHash() : nullptr;
        // The two hashes must differ, since the loop would otherwise write into the hash it is
        // walking.
        JotNativeHash* to = instance->GetNativeHash();
        // Until the interpreter's variable assignment lands, the members are set on the instance directly.
        if (from && to && from != to)
            for (JotHashItem* item = from->FirstItem(); item; item = from->NextItem(item))
                if (!JotNativeHash::IsPrototypeName(item->Name()) && !JotNativeHash::IsProtoName(item->Name()))
                    to->Set(item->Name(), item->value);
        // Runs after the copying, so the initial members are on the instance when it is
        // constructed.
        instance->ConstructInstance();
    }
    return instance;
}

JotCIH* JotPlaceWithColourBytes(JotDisplayList& list, JotCIH* existing, JotPlaceArgs args, const u8* colour)
{
    float converted[8];
    if (colour) {
        // Bytes 0, 51 and 255 become 0.0, 0.2 and 1.0.
        for (u32 i = 0; i < 8; ++i)
            converted[i] = float(colour[i]) / 255.0f;
        // args is a by-value copy, so this pointer to a local array does not reach the caller's
        // arguments.
        args.colour = converted;
    }
    return JotPlace(list, existing, args);
}
