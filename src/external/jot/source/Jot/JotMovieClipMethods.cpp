// The script methods of movie clips: what an instance answers for the method names of its member table
// (attachMovie .. localToGlobal). Each method is one native function, made on its first lookup and kept with a
// lock count of 1 until the player shuts down.
//
// A native takes the instance it was called on and the argument count, and reads its arguments from the
// caller's window (first argument first) without taking them. Every method answers undefined unless it says
// otherwise. A method that needs data the instance lacks does nothing: attachMovie, createEmptyMovieClip and
// createTextField place into a sprite's or movie's own list; swapDepths and removeMovieClip work in the
// parent's list only when the parent is a sprite or movie (never on a level root or a button's child);
// setMask needs instance data. Script depths are stored plus 16384.
#include "JotCharacterInst.h"

#include <cstring>

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotAnimation.h"
#include "JotCIH.h"
#include "JotDisplayList.h"
#include "JotLinker.h"
#include "JotNativeHash.h"
#include "JotObject/JotBuiltinObjects.h"
#include "JotObject/JotObject.h"
#include "JotPrimitive.h"
#include "JotString.h"
#include "JotTimeline.h"
#include "base/e_endian.h"
#include "movie/JotImage.h"
#include "movie/JotLoadedFile.h"
#include "movie/JotRelocate.h"
#include "sdk_memory.h"

namespace jotmovieclipmethods {

constexpr s32 kScriptDepthBase = 16384;
constexpr u32 kFirstMethod = 100;
constexpr u32 kLastMethod = 127;
constexpr u32 kEmptyClipRecordSize = 0x14;    // type, movie, timeline {frame count, frames, labels}
constexpr u32 kTextFieldRecordSize = 0x3c;    // up to the variable-name pointer
constexpr float kDefaultFontHeight = 12.0f;

JotNativeFunction* gMethods[kLastMethod - kFirstMethod + 1] = {};

JotValue* Argument(int i)
{
    JotValue* value = JotNativeArgument(i);
    return value ? value : JotUndefined();
}

bool IsStringValue(const JotValue* v)
{
    return v && v->IsDefined() && (v->GetType() == kJotTypeString || v->GetType() == kJotTypeStringObject);
}

bool IsNumeric(const JotValue* v)
{
    return v && v->IsDefined() && (v->GetType() == kJotTypeInteger || v->GetType() == kJotTypeNumber);
}

// The live instance a method was called on; null for anything else (a method value called on an object).
JotCIH* Live(JotValue* self)
{
    return self && self->IsInstance() ? static_cast<JotCIH*>(self) : nullptr;
}

bool IsTimeline(const JotCIH* instance)
{
    return instance && (instance->GetType() == kJotTypeSprite || instance->GetType() == kJotTypeMovie);
}

// The timeline data of a live sprite or movie with instance data; null otherwise.
JotTimelineInst* Timeline(JotValue* self)
{
    JotCIH* instance = Live(self);
    return IsTimeline(instance) && instance->Data() ? static_cast<JotTimelineInst*>(instance->Data()) : nullptr;
}

// The timeline display list a sibling of the instance lives in: its parent's, when the parent is a live
// sprite or movie.
JotDisplayList* ParentList(JotCIH* instance)
{
    JotCIH* parent = instance ? instance->Parent() : nullptr;
    if (!parent || !parent->IsDefined() || !IsTimeline(parent) || !parent->Data())
        return nullptr;
    return parent->Data()->DisplayList();
}

s32 StoredDepth(JotValue* value) { return value->toInteger() + kScriptDepthBase; }

// ---- Movie records ------------------------------------------------------------------------------------------

const u8* At(const u8* word)
{
    const u32 address = EBE::Read32(word);
    return address ? static_cast<const u8*>(FromAddr32(address)) : nullptr;
}

// The movie record a character belongs to (a movie record is its own).
const u8* MovieOf(const u8* character)
{
    if (!character)
        return nullptr;
    if (EBE::Read32(character + JotLayout::kCharType) == JotLayout::kMovie)
        return character;
    const u32 address = EBE::Read32(character + JotLayout::kCharMovie);
    return address && address != kJotReleasedMovieMarker ? static_cast<const u8*>(FromAddr32(address)) : nullptr;
}

// The character record at an index of a movie's character table; null outside the table or for an empty index.
const u8* CharacterAt(const u8* movie, u32 index)
{
    const u32 count = EBE::Read32(movie + JotLayout::kMovieCharCount);
    const u8* table = At(movie + JotLayout::kMovieCharTable);
    return table && index < count ? At(table + 4 * index) : nullptr;
}

const u8* FindExport(const u8* movie, const char* name)
{
    const u32 count = EBE::Read32(movie + JotLayout::kMovieExportCount);
    const u8* exports = At(movie + JotLayout::kMovieExports);
    for (u32 i = 0; exports && i < count; ++i) {
        const u8* entry = exports + i * JotLayout::kExportSize;
        const char* exported = reinterpret_cast<const char*>(At(entry));
        if (exported && std::strcmp(exported, name) == 0)
            return CharacterAt(movie, EBE::Read32(entry + 4));
    }
    return nullptr;
}

const u8* FindImport(const u8* movie, const char* name)
{
    const u32 count = EBE::Read32(movie + JotLayout::kMovieImportCount);
    const u8* imports = At(movie + JotLayout::kMovieImports);
    for (u32 i = 0; imports && i < count; ++i) {
        const u8* entry = imports + i * JotLayout::kImportSize;
        const char* imported = reinterpret_cast<const char*>(At(entry + 4));
        if (imported && std::strcmp(imported, name) == 0)
            return CharacterAt(movie, EBE::Read32(entry + 8));
    }
    return nullptr;
}

// A link name's character: the instance's own movie's exports, then its imports, then the exports of each
// ancestor's movie up to the level root.
const u8* FindLinkedCharacter(JotCIH* instance, const char* name)
{
    const u8* own = MovieOf(instance->Data()->character);
    if (own) {
        if (const u8* found = FindExport(own, name))
            return found;
        if (const u8* found = FindImport(own, name))
            return found;
    }
    u32 steps = 0;
    for (JotCIH* up = instance->Parent(); up && steps < 4096; up = up->Parent(), ++steps) {
        if (!up->IsDefined() || !up->Data())
            break;
        if (const u8* movie = MovieOf(up->Data()->character))
            if (const u8* found = FindExport(movie, name))
                return found;
        if (up->GetType() == kJotTypeMovie || up->GetType() == kJotTypeLevelPlaceholder)
            break;
    }
    return nullptr;
}

// Places a character into a timeline instance's own list at a stored depth, replacing what is there; the
// new instances get their first update at once.
JotCIH* PlaceChild(JotCIH* instance, const u8* character, JotValue* name, s32 depth, JotValue* init,
                   u8* owned = nullptr, bool createdEmpty = false)
{
    JotNativeString text;
    name->toString(text);
    JotPlaceArgs args;
    args.depth = depth;
    args.character = character;
    args.name = &text;
    args.parent = instance;
    args.replace = true;
    args.initObject = init;
    args.ownedRecord = owned;
    args.createdEmpty = createdEmpty;
    JotCIH* placed = JotPlace(*instance->Data()->DisplayList(), nullptr, args);
    if (JotAnimationPoolData* player = JotGetPlayerObject())
        player->_tickNewInsts();
    return placed && placed->IsDefined() ? placed : nullptr;
}

// ---- Methods ------------------------------------------------------------------------------------------------

JotValue* AttachMovie(JotValue* self, int argc)
{
    JotCIH* instance = Live(self);
    if (!Timeline(self) || argc < 3)
        return nullptr;
    JotNativeString link;
    Argument(0)->toString(link);
    const u8* character = FindLinkedCharacter(instance, link.c_str());
    if (!character)
        return nullptr;
    return PlaceChild(instance, character, Argument(1), StoredDepth(Argument(2)), argc >= 4 ? Argument(3) : nullptr);
}

JotValue* DuplicateMovieClip(JotValue* self, int argc)
{
    JotActionInterpreter* interpreter = JotGetInterpreter();
    if (!Live(self) || argc < 2 || !interpreter)
        return nullptr;
    JotNativeString name;
    Argument(0)->toString(name);
    return interpreter->_cloneInstance(self, nullptr, self, name, StoredDepth(Argument(1)),
                                       argc >= 3 ? Argument(2) : nullptr);
}

// gotoAndPlay and gotoAndStop: a label (string or String object) or a 1-based frame number; a missing label
// or a frame below 1 changes nothing, playing state included.
void GoTo(JotValue* self, int argc, bool play)
{
    JotTimelineInst* timeline = Timeline(self);
    if (!timeline || argc < 1)
        return;
    JotValue* frame = Argument(0);
    s32 number = 0;
    if (IsStringValue(frame)) {
        JotNativeString label;
        frame->toString(label);
        number = JotTimeline::FindFrameLabel(timeline->character, label) + 1;
    } else {
        number = frame->toInteger();
    }
    if (number < 1)
        return;
    JotCIH* instance = Live(self);
    instance->GotoFrame(number - 1);
    if (instance->Data() != timeline)
        return;   // the jump's items removed it
    timeline->flags = play ? (timeline->flags | kJotTimelinePlaying) : (timeline->flags & ~kJotTimelinePlaying);
}

JotValue* GotoAndPlay(JotValue* self, int argc)
{
    GoTo(self, argc, true);
    return nullptr;
}

JotValue* GotoAndStop(JotValue* self, int argc)
{
    GoTo(self, argc, false);
    return nullptr;
}

// A step of one frame either way, and the clip stops even when the step did nothing.
void Step(JotValue* self, s32 delta)
{
    JotTimelineInst* timeline = Timeline(self);
    if (!timeline)
        return;
    Live(self)->GotoFrame(timeline->currentFrame + delta);
    if (Live(self) && Live(self)->Data() == timeline)
        timeline->flags &= ~kJotTimelinePlaying;
}

JotValue* NextFrame(JotValue* self, int)
{
    Step(self, 1);
    return nullptr;
}

JotValue* PrevFrame(JotValue* self, int)
{
    Step(self, -1);
    return nullptr;
}

JotValue* Play(JotValue* self, int)
{
    if (JotTimelineInst* timeline = Timeline(self))
        timeline->flags |= kJotTimelinePlaying;
    return nullptr;
}

JotValue* Stop(JotValue* self, int)
{
    if (JotTimelineInst* timeline = Timeline(self))
        timeline->flags &= ~kJotTimelinePlaying;
    return nullptr;
}

// Loads a movie into the instance (or unloads it for the empty name) through the loader, by its dot path.
void LoadInto(JotCIH* instance, const JotNativeString& movie)
{
    JotActionInterpreter* interpreter = JotGetInterpreter();
    if (!interpreter)
        return;
    JotNativeString path;
    interpreter->_getDotPath(instance, path);
    JotLinker::Load(movie, path);
}

// Only the empty name and names with the movie suffix (either case) load; the suffix is cut off.
JotValue* LoadMovie(JotValue* self, int argc)
{
    JotCIH* instance = Live(self);
    if (!instance || argc < 1)
        return nullptr;
    JotNativeString name;
    Argument(0)->toString(name);
    const u32 n = name.Length();
    if (n > 0) {
        static const char kSuffix[] = ".swf";
        if (n < 4)
            return nullptr;
        const char* tail = name.c_str() + n - 4;
        for (u32 i = 0; i < 4; ++i) {
            const char c = tail[i] >= 'A' && tail[i] <= 'Z' ? char(tail[i] - 'A' + 'a') : tail[i];
            if (c != kSuffix[i])
                return nullptr;
        }
        JotNativeString cut;
        cut.AppendN(name.c_str(), n - 4);
        name = cut;
    }
    LoadInto(instance, name);
    return nullptr;
}

JotValue* UnloadMovie(JotValue* self, int)
{
    if (JotCIH* instance = Live(self))
        LoadInto(instance, JotNativeString());
    return nullptr;
}

JotValue* LoadVariables(JotValue* self, int argc)
{
    JotActionInterpreter* interpreter = JotGetInterpreter();
    if (Live(self) && argc >= 1 && interpreter)
        interpreter->_loadVariables(self, nullptr, Argument(0));
    return nullptr;
}

// removeMovieClip and removeTextField: any live instance in a sprite's or movie's list.
JotValue* RemoveMovieClip(JotValue* self, int)
{
    JotActionInterpreter* interpreter = JotGetInterpreter();
    JotValue* object = interpreter ? interpreter->_toTargetObject(self, nullptr, self) : self;
    JotCIH* instance = Live(object);
    if (JotDisplayList* list = ParentList(instance))
        list->RemoveInstance(instance);
    return nullptr;
}

// getBytesTotal and getBytesLoaded: what the host answers for the movie on a level; 0 for anything else.
JotValue* BytesOf(JotValue* self, bool total)
{
    JotCIH* instance = Live(self);
    float bytes = 0;
    if (instance && instance->GetType() == kJotTypeMovie && instance->Data()) {
        const JotLoadedFile* file = static_cast<JotTimelineInst*>(instance->Data())->file;
        int (*ask)(const char*, int) = total ? gJotCallbacks.GetBytesTotal : gJotCallbacks.GetBytesLoaded;
        if (file && ask)
            bytes = float(ask(file->Name().c_str(), 0));
    }
    return JotNumber::Create(bytes);
}

JotValue* GetBytesLoaded(JotValue* self, int) { return BytesOf(self, false); }
JotValue* GetBytesTotal(JotValue* self, int) { return BytesOf(self, true); }

// The first font character of a movie's table; -1 when it has none.
s32 FirstFont(const u8* movie)
{
    if (!movie)
        return -1;
    const u32 count = EBE::Read32(movie + JotLayout::kMovieCharCount);
    for (u32 i = 0; i < count; ++i)
        if (const u8* character = CharacterAt(movie, i))
            if (EBE::Read32(character + JotLayout::kCharType) == JotLayout::kFont)
                return s32(i);
    return -1;
}

// Exactly six arguments: an edit-text record of the instance's movie with the size asked for, placed under
// the name and moved to (x, y) as a timeline moves things (the field stays movable by its timeline). The
// result is undefined, not the field.
JotValue* CreateTextField(JotValue* self, int argc)
{
    JotCIH* instance = Live(self);
    if (!Timeline(self) || argc != 6)
        return nullptr;
    const float x = Argument(2)->toNumber();
    const float y = Argument(3)->toNumber();
    const float width = Argument(4)->toNumber();
    const float height = Argument(5)->toNumber();
    u8* record = JotMakeOwnedRecord(kTextFieldRecordSize);
    if (!record)
        return nullptr;
    const u8* movie = MovieOf(instance->Data()->character);
    EBE::Write32(record + JotLayout::kCharType, JotLayout::kEditText);
    EBE::Write32(record + JotLayout::kCharMovie, movie ? ToAddr32(movie) : 0);
    EBE::WriteF32(record + 0x10, width);
    EBE::WriteF32(record + 0x14, height);
    const s32 font = FirstFont(movie);
    EBE::Write32(record + 0x18, u32(font));
    EBE::WriteF32(record + 0x24, kDefaultFontHeight);
    JotCIH* field = PlaceChild(instance, record, Argument(0), StoredDepth(Argument(1)), nullptr, record);
    if (field && field->GetType() == kJotTypeTextField && field->Data()) {
        JotTextFieldInst* data = static_cast<JotTextFieldInst*>(field->Data());
        data->borderColour = 0xFF000000;
        data->backgroundColour = 0xFFFFFFFF;
        data->rectangle[0] = 0;
        data->rectangle[1] = 0;
        data->rectangle[2] = width;
        data->rectangle[3] = height;
        data->textColour = 0;
        data->fontHeight = kDefaultFontHeight;
        data->font = font;
        data->change = kJotTextChangePlaced;
        field->SetProperty(0, x, false);
        field->SetProperty(1, y, false);
    }
    if (JotRecordOwners(record) == 0)
        JotReleaseRecordOwner(record);   // nothing was placed: nobody else will free it
    return nullptr;
}

JotValue* GetDepth(JotValue* self, int)
{
    JotCIH* instance = Live(self);
    return instance ? JotInteger::Create(instance->Depth() - kScriptDepthBase) : nullptr;
}

// Exactly two arguments: an empty sprite record of the instance's movie, placed under the name and owned by
// the new clip (and by any copy made of it).
JotValue* CreateEmptyMovieClip(JotValue* self, int argc)
{
    JotCIH* instance = Live(self);
    if (!Timeline(self) || argc != 2)
        return nullptr;
    u8* record = JotMakeOwnedRecord(kEmptyClipRecordSize);
    if (!record)
        return nullptr;
    const u8* movie = MovieOf(instance->Data()->character);
    EBE::Write32(record + JotLayout::kCharType, JotLayout::kSprite);
    EBE::Write32(record + JotLayout::kCharMovie, movie ? ToAddr32(movie) : 0);
    JotCIH* clip = PlaceChild(instance, record, Argument(0), StoredDepth(Argument(1)), nullptr, record, true);
    if (JotRecordOwners(record) == 0)
        JotReleaseRecordOwner(record);
    return clip;
}

// Bounds in the parent's space, less the target's position (only its position: not its scale or rotation).
JotValue* GetBounds(JotValue* self, int argc)
{
    JotCIH* instance = Live(self);
    if (!instance || argc > 1)
        return nullptr;
    JotCIH* target = instance;
    if (argc == 1) {
        target = Live(Argument(0));
        if (!target)
            return nullptr;
    }
    float r[4];
    JotCIH::GetBounds(instance, r);
    const float tx = target->Matrix()[4];
    const float ty = target->Matrix()[5];
    JotObject* result = JotObject::Create();
    JotNativeHash* hash = result->GetNativeHash();
    hash->Set(JotNativeString("xMax"), JotNumber::Create(r[2] - tx));
    hash->Set(JotNativeString("xMin"), JotNumber::Create(r[0] - tx));
    hash->Set(JotNativeString("yMax"), JotNumber::Create(r[3] - ty));
    hash->Set(JotNativeString("yMin"), JotNumber::Create(r[1] - ty));
    return result;
}

// An instance against another (bounds overlapping, edges included), or a point against the bounds in the
// parent's space; the shape flag asks the host instead.
JotValue* HitTest(JotValue* self, int argc)
{
    JotCIH* instance = Live(self);
    s32 hit = 0;
    if (instance && argc == 1) {
        if (JotCIH* other = Live(Argument(0))) {
            float a[4], b[4];
            JotCIH::GetBounds(instance, a);
            JotCIH::GetBounds(other, b);
            hit = b[0] <= a[2] && b[2] >= a[0] && b[3] >= a[1] && b[1] <= a[3];
        }
    } else if (instance && argc >= 2) {
        const float x = Argument(0)->toNumber();
        const float y = Argument(1)->toNumber();
        const s32 shape = argc >= 3 ? Argument(2)->toInteger() : 0;
        if (shape != 0) {
            hit = gJotCallbacks.HitTestShape ? gJotCallbacks.HitTestShape(instance, x, y) : 0;
        } else {
            float r[4];
            JotCIH::GetBounds(instance, r);
            hit = r[0] <= x && x <= r[2] && r[1] <= y && y <= r[3];
        }
    }
    return JotInteger::Create(hit);
}

// Moves an instance to another stored depth of its list (no reference changes hands: it stays the list's).
void MoveTo(JotDisplayListState* state, JotCIH* instance, s32 depth)
{
    state->Unlink(instance);
    instance->SetDepthWord((u32(depth) << kJotDepthShift) | (instance->DepthWord() & ((1u << kJotDepthShift) - 1)));
    state->LinkAfter(state->FindPredecessor(depth, nullptr), instance);
}

// A sibling (an instance, a name in the parent's list) exchanges depths with this one; a number moves this
// one to that depth when nothing is there.
JotValue* SwapDepths(JotValue* self, int argc)
{
    JotCIH* instance = Live(self);
    JotDisplayList* list = ParentList(instance);
    JotDisplayListState* state = list ? list->State() : nullptr;
    if (!state || argc != 1)
        return nullptr;
    JotValue* argument = Argument(0);
    JotCIH* other = nullptr;
    s32 depth = 0;
    bool byDepth = false;
    if (JotCIH* given = Live(argument)) {
        other = given;
    } else if (IsStringValue(argument)) {
        JotNativeString name;
        argument->toString(name);
        for (JotCIH* i = state->First(); i; i = i->Next())
            if (i->IsDefined() && i->Name() == name) {
                other = i;
                break;
            }
    } else if (IsNumeric(argument)) {
        depth = StoredDepth(argument);
        if (depth == instance->Depth())
            return nullptr;
        state->FindPredecessor(depth, &other);
        byDepth = true;
    }
    // Only a live sibling in the same list takes part.
    if (other && (!other->IsDefined() || other == instance || other->Parent() != instance->Parent()))
        other = nullptr;
    if (other) {
        const s32 mine = instance->Depth();
        const s32 theirs = other->Depth();
        MoveTo(state, instance, theirs);
        MoveTo(state, other, mine);
    } else if (byDepth) {
        MoveTo(state, instance, depth);
    }
    return nullptr;
}

// A live mask takes this instance's stored depth and this instance masks up to the mask's former depth;
// undefined stops the masking (and is the result).
JotValue* SetMask(JotValue* self, int argc)
{
    JotCIH* instance = Live(self);
    if (!instance || !instance->Data() || argc != 1)
        return nullptr;
    JotValue* argument = Argument(0);
    JotCIH* mask = Live(argument);
    if (!mask) {
        if (argument->GetType() != kJotTypeUndefined)
            return nullptr;
        instance->Data()->clipDepth = -1;
        return argument;
    }
    const s32 former = mask->Depth();
    mask->SetDepthWord((u32(instance->Depth()) << kJotDepthShift) |
                       (mask->DepthWord() & ((1u << kJotDepthShift) - 1)));
    instance->Data()->clipDepth = former + 1;
    return nullptr;
}

// The player's one drag record follows this instance: unconstrained, grabbed where the pointer is unless the
// lock flag centres it; a left bound alone zeroes the other three.
JotValue* StartDrag(JotValue* self, int argc)
{
    JotCIH* instance = Live(self);
    JotAnimationPoolData* player = JotGetPlayerObject();
    if (!instance || !player)
        return nullptr;
    player->SetDragTarget(instance);
    JotDragRecord drag;
    if (!(argc >= 1 && Argument(0)->toInteger() != 0)) {
        drag.offsetX = float(player->PointerX()) - instance->Matrix()[4];
        drag.offsetY = float(player->PointerY()) - instance->Matrix()[5];
    }
    if (argc >= 2) {
        drag.left = Argument(1)->toNumber();
        drag.top = argc >= 3 ? Argument(2)->toNumber() : 0.0f;
        drag.right = argc >= 4 ? Argument(3)->toNumber() : 0.0f;
        drag.bottom = argc >= 5 ? Argument(4)->toNumber() : 0.0f;
    }
    player->Drag() = drag;
    return nullptr;
}

// The point object's x and y through this instance's matrix and each ancestor's, up to the level root.
JotValue* LocalToGlobal(JotValue* self, int argc)
{
    JotCIH* instance = Live(self);
    JotValue* point = Argument(0);
    if (!instance || argc < 1 || !point->IsDefined() || !point->GetNativeHash())
        return nullptr;
    JotValue* xValue = JotValue::ResolveName(point, JotNativeString("x"), point);
    JotValue* yValue = JotValue::ResolveName(point, JotNativeString("y"), point);
    float x = xValue ? xValue->toNumber() : 0.0f;
    float y = yValue ? yValue->toNumber() : 0.0f;
    u32 steps = 0;
    for (JotCIH* at = instance; at && at->IsDefined() && steps < 4096; at = at->Parent(), ++steps) {
        const float* m = at->Matrix();
        const float nx = m[0] * x + m[2] * y + m[4];
        const float ny = m[1] * x + m[3] * y + m[5];
        x = nx;
        y = ny;
        if (at->GetType() == kJotTypeMovie || at->GetType() == kJotTypeLevelPlaceholder)
            break;
    }
    JotObjectSetMember(point, "x", JotNumber::Create(x));
    JotObjectSetMember(point, "y", JotNumber::Create(y));
    return nullptr;
}

// The text-format methods belong to text fields; until they land they answer undefined.
JotValue* Undefined(JotValue*, int) { return nullptr; }

JotNativeFunctionPtr FunctionOf(u32 id)
{
    switch (id) {
    case 100: return AttachMovie;
    case 101: return DuplicateMovieClip;
    case 103: return GotoAndPlay;
    case 104: return GotoAndStop;
    case 105: return LoadMovie;
    case 106: return LoadVariables;
    case 107: return Play;
    case 108: return PrevFrame;
    case 109: return RemoveMovieClip;
    case 110: return Stop;
    case 111: return GetBytesLoaded;
    case 112: return GetBytesTotal;
    case 113: return NextFrame;
    case 114: return CreateTextField;
    case 115: return GetDepth;
    case 116: return CreateEmptyMovieClip;
    case 117: return GetBounds;
    case 118: return HitTest;
    case 119: return RemoveMovieClip;
    case 120: return SwapDepths;
    case 121: return UnloadMovie;
    case 122: return SetMask;
    case 123:
    case 124:
    case 125: return Undefined;
    case 126: return StartDrag;
    case 127: return LocalToGlobal;
    default: return nullptr;    // 102, getURL, has no method
    }
}

}   // namespace jotmovieclipmethods

JotValue* JotCharacterInst::MethodValue(u32 id)
{
    using namespace jotmovieclipmethods;
    if (id < kFirstMethod || id > kLastMethod)
        return nullptr;
    JotNativeFunctionPtr function = FunctionOf(id);
    if (!function)
        return nullptr;
    JotNativeFunction*& cache = gMethods[id - kFirstMethod];
    if (!cache) {
        cache = JotNativeFunction::Create(function);
        cache->SetLockCount(1);
        cache->AddRef(JOT_HERE);
    }
    return cache;
}

void JotCharacterInst::CleanNativeFunctions()
{
    for (JotNativeFunction*& cache : jotmovieclipmethods::gMethods)
        if (cache) {
            cache->SetLockCount(0);
            cache->Release(JOT_HERE);
            cache = nullptr;
        }
}
