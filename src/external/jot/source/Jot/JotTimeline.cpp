// Timelines (see JotTimeline.h).
#include "JotTimeline.h"

#include <cstring>

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotActionQueue.h"
#include "JotAnimation.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotDisplayList.h"
#include "JotMemoryPool.h"
#include "JotNativeHash.h"
#include "base/e_endian.h"
#include "movie/JotImage.h"
#include "movie/JotLoadedFile.h"
#include "sdk_memory.h"

namespace jottimeline {

using namespace JotLayout;

// Place-object flags.
constexpr u32 kFlagMove = 0x01;
constexpr u32 kFlagCharacter = 0x02;
constexpr u32 kFlagMatrix = 0x04;
constexpr u32 kFlagColour = 0x08;
constexpr u32 kFlagRatio = 0x10;
constexpr u32 kFlagName = 0x20;
constexpr u32 kFlagClipActions = 0x80;
constexpr u32 kPlaceMatrixAt = 0x10;
constexpr u32 kPlaceColourAt = 0x28;
constexpr u32 kPlaceRatioAt = 0x30;
constexpr u32 kPlaceClipDepthAt = 0x38;
constexpr s32 kScriptDepthBase = 16384;

// What a relocated pointer word leads to; null for the word 0.
u8* Ptr(const u8* word)
{
    const u32 address = EBE::Read32(word);
    return address ? static_cast<u8*>(FromAddr32(address)) : nullptr;
}

// The frame's item pointers and their count; null (count 0) outside the timeline.
const u8* FrameItems(const u8* timeline, s32 frame, u32* count)
{
    *count = 0;
    if (!timeline || frame < 0 || frame >= JotTimeline::FrameCount(timeline))
        return nullptr;
    const u8* frames = Ptr(timeline + kTimelineFrames);
    if (!frames)
        return nullptr;
    const u8* record = frames + kFrameSize * u32(frame);
    const s32 n = EBE::ReadS32(record);
    const u8* items = Ptr(record + 4);
    *count = n > 0 && items ? u32(n) : 0;
    return items;
}

u8* ItemAt(const u8* items, u32 i) { return Ptr(items + 4 * i); }

// A stream run from native code for an instance, as a frame's init actions run.
void RunStream(const u8* stream, JotCIH* instance)
{
    JotActionInterpreter* interpreter = JotGetInterpreter();
    if (!interpreter || !stream)
        return;
    JotCIH* root = JotCIH::GetLevelRoot(instance);
    const u32 saved = interpreter->PushCallState();
    interpreter->runStream(stream, instance, -1, root ? root->Data() : nullptr);
    interpreter->PopCallState(saved);
}

// The first init-actions item of a movie's first frame for a character index; null for none.
u8* InitItemFor(const u8* movie, s32 character)
{
    u32 count = 0;
    const u8* items = FrameItems(movie, 0, &count);
    for (u32 i = 0; i < count; ++i) {
        u8* item = ItemAt(items, i);
        if (item && EBE::Read32(item) == kItemInitActions && EBE::ReadS32(item + 4) == character)
            return item;
    }
    return nullptr;
}

// The package initialisations of a movie: the init actions of every export whose name holds "__Packages.",
// in export order, each once (its export index is negated); the walk stops at the first export already
// negated.
void InitialisePackages(const u8* movie, JotCIH* instance)
{
    const s32 count = EBE::ReadS32(movie + kMovieExportCount);
    u8* exports = Ptr(movie + kMovieExports);
    for (s32 e = 0; exports && e < count; ++e) {
        u8* record = exports + kExportSize * u32(e);
        const s32 index = EBE::ReadS32(record + 4);
        if (index < 0)
            return;
        const char* name = reinterpret_cast<const char*>(Ptr(record));
        if (!name || !std::strstr(name, "__Packages."))
            continue;
        if (const u8* item = InitItemFor(movie, index))
            RunStream(Ptr(item + kInitActionsStream), instance);
        EBE::Write32(record + 4, u32(-index));
    }
}

// Runs the init actions a character still waits for: its movie's packages first.
void RunPendingInitActions(const u8* movie, JotCIH* instance, s32 character)
{
    if (!movie || character < 0)
        return;
    u8* item = InitItemFor(movie, character);
    if (!item)
        return;
    InitialisePackages(movie, instance);
    // Marked before it runs: a placement inside the actions must not run them again.
    EBE::Write32(item + 4, u32(-character));
    RunStream(Ptr(item + kInitActionsStream), instance);
}

// The export of a movie with the name, as the character index it names (negated indices read at their
// absolute value); -1 when there is none.
s32 ExportIndex(const u8* movie, const char* name)
{
    const s32 count = EBE::ReadS32(movie + kMovieExportCount);
    const u8* exports = Ptr(movie + kMovieExports);
    for (s32 e = 0; name && exports && e < count; ++e) {
        const u8* record = exports + kExportSize * u32(e);
        const char* exportName = reinterpret_cast<const char*>(Ptr(record));
        if (exportName && std::strcmp(exportName, name) == 0) {
            const s32 index = EBE::ReadS32(record + 4);
            return index < 0 ? -index : index;
        }
    }
    return -1;
}

bool IsTimelineCharacter(const u8* character)
{
    if (!character)
        return false;
    const u32 type = EBE::Read32(character + kCharType);
    return type == kSprite || type == kMovie;
}

JotTimelineInst* TimelineData(JotCIH* instance)
{
    if (!instance || !instance->IsDefined() || !instance->Data())
        return nullptr;
    const u32 type = instance->GetType();
    return type == kJotTypeSprite || type == kJotTypeMovie ? static_cast<JotTimelineInst*>(instance->Data())
                                                            : nullptr;
}

JotPlaceArgs PlaceArgsOf(const u8* item, const u8* movie, JotCIH* parent, const JotNativeString* name,
                         float* matrix)
{
    const u32 flags = EBE::Read32(item + 4);
    JotPlaceArgs args;
    args.depth = EBE::ReadS32(item + 8);
    args.character = JotTimeline::CharacterAt(movie, EBE::ReadS32(item + 0x0c));
    args.name = name;
    args.parent = parent;
    args.clipDepth = EBE::ReadS32(item + kPlaceClipDepthAt);
    args.ratio = EBE::ReadF32(item + kPlaceRatioAt);
    if (flags & kFlagMatrix) {
        for (u32 i = 0; i < 6; ++i)
            matrix[i] = EBE::ReadF32(item + kPlaceMatrixAt + 4 * i);
        args.matrix = matrix;
    }
    if (flags & kFlagClipActions)
        args.clipActions = Ptr(item + kPlaceClipActions);
    return args;
}

// Whether the instance still has the instance data it had: scripts (init actions) may have removed it, and
// its display list with it.
bool StillHas(const JotCIH* instance, const JotCharacterInst* data)
{
    return !instance || (instance->IsDefined() && instance->Data() == data);
}

void PlaceItem(const u8* item, const u8* movie, JotDisplayList& list, JotCIH* instance)
{
    const u32 flags = EBE::Read32(item + 4);
    const s32 depth = EBE::ReadS32(item + 8);
    const JotCharacterInst* data = instance ? instance->Data() : nullptr;
    JotTimeline::RunInitActionsFor(movie, instance, EBE::ReadS32(item + 0x0c));
    if (!StillHas(instance, data) || !list.State())
        return;
    const u8* colour = flags & kFlagColour ? item + kPlaceColourAt : nullptr;
    // An item without a name places an unnamed instance. No name is passed then, rather than the empty one,
    // so that the placement cannot revive some removed unnamed instance that a script still holds.
    JotNativeString name;
    const bool named = flags & kFlagName;
    if (named)
        name.Assign(reinterpret_cast<const char*>(Ptr(item + kPlaceName)));
    float matrix[6];
    if (!(flags & kFlagCharacter)) {
        if (!(flags & kFlagMove))
            return;
        JotCIH* at = nullptr;
        list.State()->FindPredecessor(depth, &at);
        if (at) {
            // A script that moved the instance owns its transform from then on.
            if (at->Flags() & kJotFlagScriptTransform)
                return;
            JotPlaceArgs args = PlaceArgsOf(item, movie, instance, named ? &name : nullptr, matrix);
            args.clipDepth = -1;
            JotPlaceWithColourBytes(list, at, args, colour);
            return;
        }
    }
    JotPlaceWithColourBytes(list, nullptr, PlaceArgsOf(item, movie, instance, named ? &name : nullptr, matrix),
                            colour);
}

}   // namespace jottimeline

s32 JotTimeline::FrameCount(const u8* timeline)
{
    if (!timeline)
        return 0;
    const s32 n = EBE::ReadS32(timeline + JotLayout::kTimelineFrameCount);
    return n > 0 ? n : 0;
}

const u8* JotTimeline::MovieOf(const u8* character)
{
    return character ? jottimeline::Ptr(character + JotLayout::kCharMovie) : nullptr;
}

const u8* JotTimeline::CharacterAt(const u8* movie, s32 index)
{
    if (!movie || index < 0 || index >= EBE::ReadS32(movie + JotLayout::kMovieCharCount))
        return nullptr;
    const u8* table = jottimeline::Ptr(movie + JotLayout::kMovieCharTable);
    return table ? jottimeline::Ptr(table + 4 * u32(index)) : nullptr;
}

void JotTimeline::ExecuteFrame(const u8* timeline, JotDisplayList& list, JotCIH* instance, s32 frame)
{
    using namespace JotLayout;
    u32 count = 0;
    const u8* items = jottimeline::FrameItems(timeline, frame, &count);
    const u8* movie = MovieOf(timeline);
    const JotCharacterInst* data = instance ? instance->Data() : nullptr;
    for (u32 i = 0; i < count; ++i) {
        u8* item = jottimeline::ItemAt(items, i);
        if (!item || EBE::Read32(item) != kItemInitActions)
            continue;
        const s32 character = EBE::ReadS32(item + 4);
        if (character < 0)
            continue;
        // Marked before it runs: a placement inside the actions must not run them again.
        EBE::Write32(item + 4, u32(-character));
        jottimeline::RunStream(jottimeline::Ptr(item + kInitActionsStream), instance);
    }
    for (u32 i = 0; i < count && jottimeline::StillHas(instance, data); ++i) {
        const u8* item = jottimeline::ItemAt(items, i);
        if (!item)
            continue;
        switch (EBE::Read32(item)) {
        case kItemRemove:
            list.RemoveAtDepth(EBE::ReadS32(item + 4));
            break;
        case kItemPlace:
            jottimeline::PlaceItem(item, movie, list, instance);
            break;
        case kItemSound: {
            const u8* sound = CharacterAt(movie, EBE::ReadS32(item + 4));
            if (sound && EBE::Read32(sound + kCharType) == kSound && gJotCallbacks.SoundCommand)
                gJotCallbacks.SoundCommand(EBE::Read32(sound + 0x08), nullptr);
            break;
        }
        case kItemBackground:
            if (JotClaimBackgroundColour() && gJotCallbacks.SetBackgroundColour)
                gJotCallbacks.SetBackgroundColour(EBE::Read32(item + 4));
            break;
        default:
            break;
        }
    }
}

void JotTimeline::QueueFrameActions(const u8* timeline, s32 frame, JotCIH* instance)
{
    JotAnimationPoolData* player = JotGetPlayerObject();
    JotTimelineInst* data = jottimeline::TimelineData(instance);
    if (!player || !data)
        return;
    u32 count = 0;
    const u8* items = jottimeline::FrameItems(timeline, frame, &count);
    for (u32 i = 0; i < count; ++i) {
        u8* item = jottimeline::ItemAt(items, i);
        if (item && EBE::Read32(item) == JotLayout::kItemActions)
            player->ActionQueue().AddActionBack(reinterpret_cast<JotActionBlock*>(item + 4), instance,
                                                kJotNullInput, data->lastQueuedFrame);
    }
}

void JotTimeline::RunFrameActionsNow(const u8* timeline, s32 frame, JotCIH* instance)
{
    u32 count = 0;
    const u8* items = jottimeline::FrameItems(timeline, frame, &count);
    for (u32 i = 0; i < count; ++i) {
        const u8* item = jottimeline::ItemAt(items, i);
        if (item && EBE::Read32(item) == JotLayout::kItemActions)
            jottimeline::RunStream(jottimeline::Ptr(item + 4), instance);
    }
}

s32 JotTimeline::FindFrameLabel(const u8* timeline, const JotNativeString& name)
{
    const u8* labels = timeline ? jottimeline::Ptr(timeline + JotLayout::kTimelineLabelHash) : nullptr;
    if (!labels)
        return -1;
    const JotValue* frame = reinterpret_cast<const JotNativeHash*>(labels)->Lookup(name);
    return frame ? frame->toInteger() : -1;
}

void JotTimeline::RunInitActionsFor(const u8* movie, JotCIH* parent, s32 character)
{
    using namespace JotLayout;
    if (!movie)
        return;
    JotTimelineInst* data = jottimeline::TimelineData(parent);
    const u8* timeline = data ? data->character : nullptr;
    // An imported character's init actions are the exporting movie's.
    const s32 imports = EBE::ReadS32(movie + kMovieImportCount);
    const u8* importRecords = jottimeline::Ptr(movie + kMovieImports);
    for (s32 i = 0; importRecords && i < imports && character >= 0; ++i) {
        const u8* import = importRecords + kImportSize * u32(i);
        if (EBE::ReadS32(import + 8) != character)
            continue;
        const u32 fileWord = EBE::Read32(import + 12);
        const auto* file = fileWord ? static_cast<const JotLoadedFile*>(FromAddr32(fileWord)) : nullptr;
        const u8* exporter = file ? file->MovieAddress() : nullptr;
        const s32 exported = exporter ? jottimeline::ExportIndex(
                                            exporter, reinterpret_cast<const char*>(jottimeline::Ptr(import + 4)))
                                      : -1;
        if (exported < 0) {
            character = -1;
        } else {
            movie = exporter;
            character = exported;
            const u8* record = CharacterAt(exporter, exported);
            // Only a sprite or movie has a timeline whose first frame can wait for init actions.
            timeline = jottimeline::IsTimelineCharacter(record) ? record : nullptr;
        }
        break;
    }
    u32 count = 0;
    const u8* items = jottimeline::FrameItems(timeline, 0, &count);
    for (u32 i = 0; i < count; ++i) {
        const u8* item = jottimeline::ItemAt(items, i);
        if (item && EBE::Read32(item) == kItemPlace && EBE::ReadS32(item + 0x0c) != -1)
            jottimeline::RunPendingInitActions(movie, parent, EBE::ReadS32(item + 0x0c));
    }
    if (character != -1)
        jottimeline::RunPendingInitActions(movie, parent, character);
}

// ---- Jumps: the goto list and the rebuild ---------------------------------------------------------------------

namespace jottimeline {

// The display state a jump asks for at one depth, from a place-object item.
struct PlaceRecord {
    const u8* character;     // null: the item moves what is there
    const u8* matrix;        // the item's six floats, or null
    const u8* colour;        // the item's eight colour bytes, or null
    const u8* clipActions;
    float     ratio;
    u32       flags;
    u16       frame;
    u16       clipDepth;     // the low half of the item's clip-depth word
};

// One depth of the goto list: the item that decided it, and its record (none for a remove).
struct GotoNode {
    const u8*    item;
    PlaceRecord* record;
    GotoNode*    next;
    GotoNode*    prev;
    s32          depth;
};

// The goto list: nodes in ascending depth behind a head node.
class GotoList {
public:
    GotoList() { mHead = {nullptr, nullptr, nullptr, nullptr, -1}; }
    ~GotoList()
    {
        while (GotoNode* node = mHead.next) {
            mHead.next = node->next;
            FreeNode(node);
        }
    }
    GotoList(const GotoList&) = delete;
    GotoList& operator=(const GotoList&) = delete;

    GotoNode* First() const { return mHead.next; }
    GotoNode* At(s32 depth) const
    {
        for (GotoNode* node = mHead.next; node && node->depth <= depth; node = node->next)
            if (node->depth == depth)
                return node;
        return nullptr;
    }
    // A node at the depth with the record (null for a remove) replaces whatever node was there.
    void Put(s32 depth, const u8* item, PlaceRecord* record)
    {
        GotoNode* before = &mHead;
        while (before->next && before->next->depth < depth)
            before = before->next;
        if (before->next && before->next->depth == depth) {
            GotoNode* old = before->next;
            before->next = old->next;
            if (old->next)
                old->next->prev = before;
            FreeNode(old);
        }
        auto* node = static_cast<GotoNode*>(JotPoolAlloc(sizeof(GotoNode)));
        *node = {item, record, before->next, before, depth};
        if (before->next)
            before->next->prev = node;
        before->next = node;
    }

private:
    static void FreeNode(GotoNode* node)
    {
        if (node->record)
            JotPoolFree(node->record, sizeof(PlaceRecord));
        JotPoolFree(node, sizeof(GotoNode));
    }

    GotoNode mHead;
};

PlaceRecord* NewRecord(const u8* item, const u8* movie, s32 frame)
{
    const u32 flags = EBE::Read32(item + 4);
    auto* record = static_cast<PlaceRecord*>(JotPoolAlloc(sizeof(PlaceRecord)));
    const s32 character = EBE::ReadS32(item + 0x0c);
    record->character = character == -1 ? nullptr : JotTimeline::CharacterAt(movie, character);
    record->matrix = flags & kFlagMatrix ? item + kPlaceMatrixAt : nullptr;
    record->colour = flags & kFlagColour ? item + kPlaceColourAt : nullptr;
    record->clipActions = flags & kFlagClipActions ? Ptr(item + kPlaceClipActions) : nullptr;
    record->ratio = flags & kFlagRatio ? EBE::ReadF32(item + kPlaceRatioAt) : 0.0f;
    record->flags = flags;
    record->frame = u16(frame);
    record->clipDepth = EBE::Read16(item + kPlaceClipDepthAt + 2);
    return record;
}

// Applies one frame's items to the goto list.
void BuildFrameState(const u8* timeline, GotoList& list, s32 frame, bool hasInstance)
{
    const u8* movie = JotTimeline::MovieOf(timeline);
    u32 count = 0;
    const u8* items = FrameItems(timeline, frame, &count);
    for (u32 i = 0; i < count; ++i) {
        const u8* item = ItemAt(items, i);
        if (!item)
            continue;
        switch (EBE::Read32(item)) {
        case kItemRemove:
            list.Put(EBE::ReadS32(item + 4), item, nullptr);
            break;
        case kItemPlace: {
            const s32 depth = EBE::ReadS32(item + 8);
            GotoNode* node = list.At(depth);
            if (!node || EBE::ReadS32(item + 0x0c) != -1) {
                list.Put(depth, item, NewRecord(item, movie, frame));
                break;
            }
            const u32 flags = EBE::Read32(item + 4);
            if (!node->record) {
                // A move over a removed depth: it has nothing to move but its own record.
                node->record = NewRecord(item, movie, frame);
                node->record->character = nullptr;
                break;
            }
            PlaceRecord* record = node->record;
            if (flags & kFlagMatrix)
                record->matrix = item + kPlaceMatrixAt;
            if (flags & kFlagColour)
                record->colour = item + kPlaceColourAt;
            if (flags & kFlagClipActions)
                record->clipActions = Ptr(item + kPlaceClipActions);
            if (flags & kFlagRatio)
                record->ratio = EBE::ReadF32(item + kPlaceRatioAt);
            record->flags |= flags;
            break;
        }
        case kItemSound:
            if (frame == 0 && hasInstance) {
                const u8* sound = JotTimeline::CharacterAt(movie, EBE::ReadS32(item + 4));
                if (sound && EBE::Read32(sound + kCharType) == kSound && gJotCallbacks.SoundCommand)
                    gJotCallbacks.SoundCommand(EBE::Read32(sound + 0x08), nullptr);
            }
            break;
        default:
            break;
        }
    }
}

// The record's colour transform and matrix on an instance, unless a script moved it.
void ApplyTransform(JotCIH* instance, const PlaceRecord& record)
{
    if (instance->Flags() & kJotFlagScriptTransform)
        return;
    if ((record.flags & kFlagColour) && record.colour) {
        float colour[8];
        for (u32 i = 0; i < 8; ++i)
            colour[i] = float(record.colour[i]) / 255.0f;
        instance->SetColourTransform(colour);
    }
    if ((record.flags & kFlagMatrix) && record.matrix) {
        float matrix[6];
        for (u32 i = 0; i < 6; ++i)
            matrix[i] = EBE::ReadF32(record.matrix + 4 * i);
        instance->SetMatrix(matrix);
    }
}

// Places a node's record as the timeline's frame asked for it: the init actions of its character first, a
// replacing placement, then the record's frame as the instance's placement frame.
void AddToDisplayList(JotDisplayList& list, const GotoNode& node, JotCIH* parent)
{
    const PlaceRecord& record = *node.record;
    const u8* movie = parent && parent->Data() ? JotTimeline::MovieOf(parent->Data()->character) : nullptr;
    JotTimeline::RunInitActionsFor(movie, parent, EBE::ReadS32(node.item + 0x0c));
    if (!list.State() || !record.character)
        return;
    JotNativeString name;
    const bool named = record.flags & kFlagName;
    if (named)
        name.Assign(reinterpret_cast<const char*>(Ptr(node.item + kPlaceName)));
    float matrix[6];
    JotPlaceArgs args;
    args.depth = node.depth;
    args.character = record.character;
    args.name = named ? &name : nullptr;
    args.parent = parent;
    args.replace = true;
    args.clipDepth = s16(record.clipDepth);
    args.ratio = record.ratio;
    if (record.matrix) {
        for (u32 i = 0; i < 6; ++i)
            matrix[i] = EBE::ReadF32(record.matrix + 4 * i);
        args.matrix = matrix;
    }
    args.clipActions = record.clipActions;
    JotCIH* placed = JotPlaceWithColourBytes(list, nullptr, args, record.colour);
    if (placed && placed->Data()) {
        placed->Data()->placementFrame = record.frame;
        placed->SetDepthWord((placed->DepthWord() & ~kJotDepthFrameBits) | ((u32(record.frame) & 0x3FFF) << 1));
    }
}

void PlaceRest(JotDisplayList& list, GotoNode* node, JotCIH* parent)
{
    const JotCharacterInst* data = parent ? parent->Data() : nullptr;
    for (; node && StillHas(parent, data); node = node->next)
        if (node->record)
            AddToDisplayList(list, *node, parent);
}

// The instance kind a character type places; 0 for the types that never match an instance.
u32 ExpectedKind(const u8* character)
{
    switch (EBE::Read32(character + kCharType)) {
    case kEditText: return kJotTypeTextField;
    case kShape: return kJotTypeShape;
    case kButton: return kJotTypeButton;
    case kSprite: return kJotTypeSprite;
    default: return 0;
    }
}

// Replaces an instance by what a record asks for: a record without a character only moves it.
void Replace(JotDisplayList& list, JotCIH* instance, const GotoNode& node, JotCIH* parent)
{
    if (!node.record->character) {
        ApplyTransform(instance, *node.record);
        return;
    }
    list.RemoveInstance(instance);
    AddToDisplayList(list, node, parent);
}

// Brings a display list in line with a goto list, both walked in ascending depth.
void Rebuild(JotDisplayList& list, GotoList& gotoList, JotCIH* parent, bool keepUnmatched)
{
    GotoNode* node = gotoList.First();
    JotCIH* instance = list.State() ? list.State()->First() : nullptr;
    const JotCharacterInst* parentData = parent ? parent->Data() : nullptr;
    while (instance) {
        if (!StillHas(parent, parentData))
            return;   // init actions removed the timeline: its list is gone
        if (instance->Depth() >= kScriptDepthBase)
            break;
        if (!node) {
            JotCIH* next = instance->Next();
            if (!keepUnmatched)
                list.RemoveInstance(instance);
            instance = next;
            continue;
        }
        if (node->depth < instance->Depth()) {
            if (node->record)
                AddToDisplayList(list, *node, parent);
            node = node->next;
            continue;
        }
        JotCIH* next = instance->Next();
        if (node->depth > instance->Depth()) {
            if (!keepUnmatched)
                list.RemoveInstance(instance);
            instance = next;
            continue;
        }
        // The same depth.
        JotCharacterInst* data = instance->Data();
        const bool movie = instance->GetType() == kJotTypeMovie;
        const bool createdEmpty = TimelineData(instance) && TimelineData(instance)->createdEmpty;
        if (createdEmpty) {
        } else if (!node->record) {
            list.RemoveInstance(instance);
        } else {
            const PlaceRecord& record = *node->record;
            const bool sameFrame = data && data->placementFrame == s32(record.frame);
            bool differs = !sameFrame;
            if (record.character)
                differs = differs || instance->GetType() != ExpectedKind(record.character) || !data ||
                          data->character != record.character;
            if (differs && !movie)
                Replace(list, instance, *node, parent);
            else
                ApplyTransform(instance, record);
        }
        node = node->next;
        instance = next;
    }
    PlaceRest(list, node, parent);
}

}   // namespace jottimeline

void JotTimeline::JumpToFrame(JotCIH* instance, s32 from, s32 to)
{
    JotTimelineInst* data = jottimeline::TimelineData(instance);
    if (!data || to < 0 || to >= FrameCount(data->character) || to == from)
        return;
    const u8* timeline = data->character;
    const bool forward = from < to;
    jottimeline::GotoList gotoList;
    for (s32 frame = forward && from > 0 ? from : 0; frame <= to; ++frame)
        jottimeline::BuildFrameState(timeline, gotoList, frame, instance != nullptr);
    // The instance stays alive while its list is rebuilt, whatever the init actions do.
    instance->AddRef(JOT_HERE);
    jottimeline::Rebuild(data->list, gotoList, instance, forward);
    instance->Release(JOT_HERE);
}
