// The rendering walk: JotRender walks the levels' display lists in depth order with their masks, and each
// visible instance sets the host's transform and colour transform and reaches the host's drawing callbacks
// (shapes, morph halves and static-text glyphs through RenderGeometry, sprites with a "_type" through
// RenderShape, laid-out text fields through RenderText). The walk records every drawn button with its world
// transform in the player's drawn-button list, which focus navigation reads until the next frame.
//
// Character records are read from relocated movie images: big-endian words whose pointers are console
// addresses. A linked character word that holds no console address (an import nothing resolved keeps its
// index) names no character, and draws nothing.
#include "JotRender.h"

#include <cctype>

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotAnimation.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotDisplayList.h"
#include "JotNativeHash.h"
#include "JotRenderContext.h"
#include "JotString.h"
#include "base/e_endian.h"
#include "movie/JotImage.h"
#include "sdk_memory.h"

namespace jotrender {

JotRenderingContext gContext;

constexpr u32 kMaskSlots = 32;
constexpr float kAdvanceUnit = 0.05f;

// The record a linked word of an image leads to; null for 0 and for a word that is no console address.
const u8* LinkedRecord(u32 word)
{
    if (word - SUB_CONSOLE_BASE >= SUB_CONSOLE_END - SUB_CONSOLE_BASE)
        return nullptr;
    return static_cast<const u8*>(FromAddr32(word));
}

// The character of an index in the character table of the movie that defines `record`; null when the index
// is outside the table or names nothing.
const u8* CharacterOfMovie(const u8* record, s32 index)
{
    const u8* movie = LinkedRecord(EBE::Read32(record + JotLayout::kCharMovie));
    if (!movie || index < 0 || u32(index) >= EBE::Read32(movie + JotLayout::kMovieCharCount))
        return nullptr;
    const u8* table = LinkedRecord(EBE::Read32(movie + JotLayout::kMovieCharTable));
    return table ? LinkedRecord(EBE::Read32(table + 4 * u32(index))) : nullptr;
}

void ReadMatrix(const u8* at, float* m)
{
    for (u32 i = 0; i < 6; ++i)
        m[i] = EBE::ReadF32(at + 4 * i);
}

bool SameName(const JotNativeString& a, const char* b)
{
    const char* s = a.c_str();
    u32 i = 0;
    for (; i < a.Length() && b[i]; ++i)
        if (std::tolower(u8(s[i])) != std::tolower(u8(b[i])))
            return false;
    return i == a.Length() && b[i] == 0;
}

// The instance's data when it is live (defined, with instance data not torn down).
JotCharacterInst* LiveData(const JotCIH* instance)
{
    JotCharacterInst* data = instance->IsDefined() ? instance->Data() : nullptr;
    return data && !data->destroyed ? data : nullptr;
}

// The per-instance step: the instance's colour transform and matrix concatenated around its drawing. With the
// render option bit 0x04 the render-state stack carries them instead of the context. An instance whose
// transforms do not fit on the stacks is left undrawn, its subtree with it.
void DrawInstance(JotRenderingContext& context, JotCIH* instance, int mode)
{
    if (gJotRenderOptions & kJotRenderWithStateStack) {
        JotRenderStateStack& stack = JotGetRenderStateStack();
        if (!stack.PushInstance(instance->Matrix(), instance->ColourTransform())) {
            JotRenderLimitReached("the render-state stack");
            return;
        }
        if (instance->GetType() == kJotTypeTextField)
            instance->LayoutText();
        instance->render(context, nullptr, mode);
        stack.Pop();
        return;
    }
    if (context.ColourDepth() >= kJotColourSaves || context.MatrixDepth() >= kJotMatrixSaves) {
        JotRenderLimitReached("the rendering context's colour or matrix stack");
        return;
    }
    context.PushColour();
    context.ApplyColour(instance->ColourTransform());
    context.PushMatrix();
    if (instance->GetType() == kJotTypeTextField)
        instance->LayoutText();
    context.ApplyMatrix(instance->Matrix());
    instance->render(context, nullptr, mode);
    context.PopMatrix();
    context.PopColour();
}

s32 ClipDepthOf(const JotCIH* instance)
{
    const JotCharacterInst* data = instance->Data();
    return data ? data->clipDepth : -1;
}

// A sprite drawn as a custom shape: the host gets the "_type" text, the "_target" text, the geometry of the
// sprite's first child and, unless the host's filter declines, the underscore members as "name=value&...".
void DrawCustomShape(JotCIH* sprite, JotTimelineInst* data)
{
    if (!gJotCallbacks.RenderShape)
        return;
    JotNativeHash* members = data->members;
    JotNativeString type;
    JotValue* typeValue = members ? members->Lookup(JotNativeString("_type")) : nullptr;
    if (typeValue && (typeValue->GetType() == kJotTypeString || typeValue->GetType() == kJotTypeStringObject))
        typeValue->toString(type);

    // The "_target" property's text: the instance's slash path ("/" for a root).
    JotNativeString target;
    if (JotActionInterpreter* interpreter = JotGetInterpreter())
        interpreter->_getSlashPath(sprite, target);
    if (target.IsEmpty())
        target.Assign("/");

    u32 geometry = 0;
    const JotDisplayListState* list = data->list.State();
    if (const JotCIH* first = list ? list->First() : nullptr)
        if (const JotCharacterInst* child = first->Data(); child && child->character &&
                                                           EBE::Read32(child->character) == JotLayout::kShape)
            geometry = EBE::Read32(child->character + JotLayout::kShapeGeometry);

    JotNativeString parameters;
    if (members && (!gJotCallbacks.RenderFilter || gJotCallbacks.RenderFilter(geometry) == 1)) {
        for (JotHashItem* item = members->FirstItem(); item; item = members->NextItem(item)) {
            const JotNativeString& name = item->Name();
            if (name.Length() == 0 || name.c_str()[0] != '_' || SameName(name, "__proto__") ||
                SameName(name, "_type") || !item->value || item->value->GetType() == kJotTypeNativeFunction)
                continue;
            JotNativeString text;
            item->value->toString(text);
            parameters.Append(name);
            parameters.Append("=");
            parameters.Append(text);
            parameters.Append("&");
        }
        if (parameters.Length() > 0)
            parameters = JotNativeString(parameters.c_str(), parameters.Length() - 1);
    }
    gJotCallbacks.RenderShape(type.c_str(), target.c_str(), geometry, parameters.c_str());
}

void DrawStaticText(const u8* record, JotRenderingContext& context, int mode)
{
    if (context.MatrixDepth() >= kJotMatrixSaves) {
        JotRenderLimitReached("the rendering context's matrix stack");
        return;
    }
    float matrix[6];
    ReadMatrix(record + 0x18, matrix);
    context.PushMatrix();
    context.ApplyMatrix(matrix);
    const s32 count = EBE::ReadS32(record + JotLayout::kStaticTextRecordCount);
    const u8* texts = LinkedRecord(EBE::Read32(record + JotLayout::kStaticTextRecords));
    float advance = 0, lastX = 0, lastY = 0;
    for (s32 r = 0; texts && r < count; ++r) {
        const u8* text = texts + JotLayout::kStaticTextRecordSize * u32(r);
        if (!context.PushColour()) {
            JotRenderLimitReached("the rendering context's colour stack");
            break;
        }
        float colour[8];
        for (u32 i = 0; i < 8; ++i)
            colour[i] = EBE::ReadF32(text + 0x04 + 4 * i);
        context.ApplyColour(colour);
        const u8* font = CharacterOfMovie(record, EBE::ReadS32(text));
        if (font && EBE::Read32(font) != JotLayout::kFont)
            font = nullptr;
        const float x = EBE::ReadF32(text + 0x24);
        const float y = EBE::ReadF32(text + 0x28);
        const float scale = EBE::ReadF32(text + 0x2c);
        if (r == 0 || x != lastX || y != lastY)
            advance = 0;
        lastX = x;
        lastY = y;
        const s32 glyphCount = font ? EBE::ReadS32(font + JotLayout::kFontGlyphCount) : 0;
        const u8* glyphTable = font ? LinkedRecord(EBE::Read32(font + JotLayout::kFontGlyphs)) : nullptr;
        const s32 entries = EBE::ReadS32(text + JotLayout::kTextRecordGlyphCount);
        const u8* glyphs = LinkedRecord(EBE::Read32(text + JotLayout::kTextRecordGlyphs));
        for (s32 g = 0; glyphs && g < entries; ++g) {
            const s16 glyph = EBE::ReadS16(glyphs + JotLayout::kGlyphEntrySize * u32(g));
            const s16 step = EBE::ReadS16(glyphs + JotLayout::kGlyphEntrySize * u32(g) + 2);
            if (glyphTable && glyph >= 0 && glyph < glyphCount) {
                const float extra[6] = {scale, 0, 0, scale, x + advance, y};
                JotDrawCharacter(LinkedRecord(EBE::Read32(glyphTable + 4 * u32(glyph))), context, mode, extra);
            }
            advance += float(step) * kAdvanceUnit;
        }
        context.PopColour();
    }
    context.PopMatrix();
}

void DrawMorph(const JotMorphInst* data, JotRenderingContext& context, int mode)
{
    if (!context.PushColour()) {
        JotRenderLimitReached("the rendering context's colour stack");
        return;
    }
    const u8* character = data->character;
    context.SetAlphaMultiplier(1.0f - data->ratio);
    JotDrawCharacter(LinkedRecord(EBE::Read32(character + JotLayout::kMorphStart)), context, mode, nullptr);
    context.SetAlphaMultiplier(data->ratio);
    JotDrawCharacter(LinkedRecord(EBE::Read32(character + JotLayout::kMorphEnd)), context, mode, nullptr);
    context.PopColour();
}

}   // namespace jotrender

JotRenderingContext& JotGetRenderingContext() { return jotrender::gContext; }

void JotDrawCharacter(const u8* character, JotRenderingContext& context, int mode, const float* extra)
{
    if (!character || EBE::Read32(character + JotLayout::kCharType) != JotLayout::kShape)
        return;
    if (extra) {
        if (!context.PushMatrix()) {
            JotRenderLimitReached("the rendering context's matrix stack");
            return;
        }
        context.ApplyMatrix(extra);
    }
    if (gJotCallbacks.RenderGeometry)
        gJotCallbacks.RenderGeometry(EBE::Read32(character + JotLayout::kShapeGeometry), mode);
    if (extra)
        context.PopMatrix();
}

void JotDisplayList::Draw(JotRenderingContext& context, int mode) const
{
    if (!mState)
        return;
    // The open masks, ordered by clip depth, the largest first.
    JotCIH* masks[jotrender::kMaskSlots];
    u32 open = 0;
    for (JotCIH* instance = mState->First(); instance; instance = instance->Next()) {
        // The cells of a list lie anywhere in the value pool: the next one is fetched while this one draws.
        __builtin_prefetch(instance->Next());
        if (!instance->IsDefined() || instance->GetType() == kJotTypeLevelPlaceholder)
            continue;
        const s32 clipDepth = jotrender::ClipDepthOf(instance);
        if (clipDepth < 0) {
            while (open > 0 && jotrender::ClipDepthOf(masks[open - 1]) < instance->Depth())
                jotrender::DrawInstance(context, masks[--open], -1);
            jotrender::DrawInstance(context, instance, mode);
            continue;
        }
        if (open == jotrender::kMaskSlots) {
            JotRenderLimitReached("the list of open masks");
            continue;
        }
        u32 at = 0;
        while (at < open && jotrender::ClipDepthOf(masks[at]) >= clipDepth)
            ++at;
        for (u32 i = open; i > at; --i)
            masks[i] = masks[i - 1];
        masks[at] = instance;
        ++open;
        jotrender::DrawInstance(context, instance, 1);
    }
    for (u32 i = 0; i < open; ++i)
        jotrender::DrawInstance(context, masks[i], -1);
}

void JotCIH::render(JotRenderingContext& context, const void*, int mode)
{
    JotCharacterInst* data = jotrender::LiveData(this);
    if (!data || !(mFlags & kJotFlagVisible))
        return;
    switch (GetType()) {
    case kJotTypeSprite:
    case kJotTypeMovie: {
        JotTimelineInst* timeline = static_cast<JotTimelineInst*>(data);
        // Decided on the first draw and kept: a "_type" member set later changes nothing.
        if ((timeline->flags & kJotTimelineShapeMode) == 0) {
            const bool custom = timeline->members && timeline->members->Lookup(JotNativeString("_type"));
            timeline->flags |= (custom ? 1u : 2u) << 2;
        }
        if (((timeline->flags & kJotTimelineShapeMode) >> 2) == 1)
            jotrender::DrawCustomShape(this, timeline);
        else
            timeline->list.Draw(context, mode);
        break;
    }
    case kJotTypeButton: {
        float matrix[6];
        context.GetMatrix(matrix);
        if (JotAnimationPoolData* player = JotGetPlayerObject())
            player->ButtonInstances().Append(this, matrix);
        static_cast<JotButtonInst*>(data)->list.Draw(context, mode);
        break;
    }
    case kJotTypeTextField: {
        void* render = static_cast<JotTextFieldInst*>(data)->render;
        if (render && render != JotEmptyTextMarker() && gJotCallbacks.RenderText)
            gJotCallbacks.RenderText(render, mode);
        break;
    }
    case kJotTypeStaticText:
        if (data->character)
            jotrender::DrawStaticText(data->character, context, mode);
        break;
    case kJotTypeMorph:
        if (data->character)
            jotrender::DrawMorph(static_cast<JotMorphInst*>(data), context, mode);
        break;
    case kJotTypeShape:
        JotDrawCharacter(data->character, context, mode, nullptr);
        break;
    default:
        break;
    }
}

void JotRender()
{
    JotAnimationPoolData* player = JotGetPlayerObject();
    if (!player)
        return;
    player->ButtonInstances().Clear();
    JotRenderStateStack& stack = JotGetRenderStateStack();
    if (!stack.PushIdentity()) {
        JotRenderLimitReached("the render-state stack");
        return;
    }
    jotrender::gContext.Reset();
    player->Root().Draw(jotrender::gContext, 0);
    stack.Pop();
}
