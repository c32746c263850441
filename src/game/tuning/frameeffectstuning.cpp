// Frame-effects tuning: the three elements, reading their records, overrides and setting the effects.
#include "tuning/frameeffectstuning.h"

#include <cstring>

#include "base/e_endian.h"
#include "data/e_quickdata.h"
#include "graphics/e_effectgroup.h"
#include "text/e_scan.h"
#include "text/e_string.h"

namespace FrameEffectsTuning {

namespace {

// Turns a preset name into settings on one effect of a group. Load finds the element's table,
// splits the name into words, reads the record keyed by the first word, lets ApplyOverrides
// replace single values, then hands parameters and fade times to the effect. The three element
// descriptions carry all that differs between effects, so the same path serves each. Every failure
// returns before the effect is touched, leaving its earlier settings in force.
constexpr u32 kMaxWords = 32;
constexpr FieldKind F = FieldKind::kFloat;
constexpr FieldKind I = FieldKind::kInteger;

// The order is the record's layout: entry i is read from byte i * 4, so moving an entry changes
// which value it gets. The fade times must stay last, because Load takes them by position from the
// end.
constexpr Field kBloomFields[] = {
    {"frameAmp", F}, {"bloomThreshold", F}, {"bloomAmp", F},
    {"bloomFrameBlends00", F}, {"bloomFrameBlends01", F}, {"bloomFrameBlends10", F}, {"bloomFrameBlends11", F},
    {"bloomFrameBlends20", F}, {"bloomFrameBlends21", F}, {"bloomFrameBlends30", F}, {"bloomFrameBlends31", F},
    {"fadeInTime", F}, {"fadeOutTime", F},
};
constexpr Field kMotionBlurFields[] = {
    {"colorOffset", F}, {"previousFrameBlendAmount", F}, {"downSampleLevel", I}, {"fadeInTime", F},
    {"fadeOutTime", F},
};
constexpr Field kDepthOfFieldFields[] = {
    {"downSampleLevel", I}, {"tintR", F}, {"tintG", F}, {"tintB", F}, {"blurFactor", F}, {"fadeInTime", F},
    {"fadeOutTime", F},
};

EEffectObject* First(EEffectGroup& group) { return group.GetFirst(); }
EEffectObject* Second(EEffectGroup& group) { return group.GetSecond(); }
EEffectObject* Third(EEffectGroup& group) { return group.GetThird(); }

// The record's fields; false when the record is smaller than they are.
bool ReadRecord(const Element& element, const u8* record, u32 recordSize, Values* out)
{
    // Bloom's 13 fields need 52 bytes; a longer record passes and its extra bytes are ignored.
    if (recordSize < element.fieldCount * 4)
        return false;
    for (u32 i = 0; i < element.fieldCount; ++i)
        out->v[i] = element.fields[i].kind == FieldKind::kInteger ? f32(EBE::ReadS32(record + i * 4))
                                                                  : EBE::ReadF32(record + i * 4);
    return true;
}

} // namespace

// The count must equal the length of the field table and stay within kMaxFields, since it bounds
// the loops over both the table and Values.
const Element kBloom = {"FrameEffectsBloomDataElement", kBloomFields, 13, &Second, true};
const Element kMotionBlur = {"FrameEffectsMotionBlurDataElement", kMotionBlurFields, 5, &First, false};
const Element kDepthOfField = {"FrameEffectsDepthOfFieldDataElement", kDepthOfFieldFields, 7, &Third, false};

void ApplyOverrides(const Element& element, const char* const* words, u32 wordCount, Values* values)
{
    // Steps by pairs, so a last name without a value is ignored. When a name is repeated, the
    // later pair wins.
    for (u32 i = 0; i + 1 < wordCount; i += 2) {
        for (u32 f = 0; f < element.fieldCount; ++f) {
            if (std::strcmp(words[i], element.fields[f].name) != 0)
                continue;
            values->v[f] = element.fields[f].kind == FieldKind::kInteger ? f32(EAtoi(words[i + 1]))
                                                                         : EAtof(words[i + 1]);
            break;
        }
    }
}

bool Load(const Element& element, const FrameEffectsPreset& preset, EEffectGroup* group)
{
    if (!group || !preset.quickData || !preset.name)
        return false;
    const ERQuickData& data = *preset.quickData;
    const u8* table = data.FindElement(element.name);
    EQuickElement found;
    EEffectObject* effect = element.target(*group);
    if (!table || !data.GetElement(table, &found) || !effect)
        return false;
    // The whole name must equal "disable"; the table and effect must still exist, but no record is
    // looked up.
    if (std::strcmp(preset.name, "disable") == 0) {
        effect->SetVisible(false);
        return true;
    }

    // The words of the preset, each terminated in a bounded copy.
    const u32 length = u32(std::strlen(preset.name));
    // Leaves room for the terminator: 255 characters fill the 256-byte copy exactly.
    if (length > kMaxPresetLength)
        return false;
    char copy[kMaxPresetLength + 1];
    std::memcpy(copy, preset.name, length + 1);
    const char* words[kMaxWords];
    u32 wordCount = 0;
    u32 position = 0, start = 0, size = 0;
    // Scanning runs over the untouched name while terminators go into the copy at the same
    // offsets, so cutting a word cannot disturb the search for the next. Words past the 32nd are
    // dropped.
    while (wordCount < kMaxWords && EString::NextToken(preset.name, kPresetDelimiters, &position, &start, &size)) {
        copy[start + size] = 0;
        words[wordCount++] = copy + start;
    }
    if (wordCount == 0)
        return false;

    const u8* record = static_cast<const u8*>(data.FindRecordInElement(table, words[0]));
    Values values;
    if (!record || !ReadRecord(element, record, found.recordSize, &values))
        return false;
    // Skips the key: "night fadeInTime 2.5" passes two words, and for bloom values.v[11] becomes
    // 2.5.
    ApplyOverrides(element, words + 1, wordCount - 1, &values);

    // Parameters in record order, fade times from the last two fields.
    f32 parameters[kMaxFields] = {};
    if (element.bloomDefaults) {
        const f32 defaults[] = {1.0f, 0.9f, 0.7f, 0.5f, 1.0f, 0.5f, 1.0f, 0.5f, 1.0f, 0.5f, 1.0f};
        std::memcpy(parameters, defaults, sizeof(defaults));
    }
    // The fade times are passed separately, so motion blur with 5 fields sends 3 parameters and
    // takes its fade times from indexes 3 and 4.
    const u32 parameterCount = element.fieldCount - 2;
    for (u32 i = 0; i < parameterCount; ++i)
        parameters[i] = values.v[i];
    effect->SetTuning(parameters, parameterCount);
    effect->SetFadeTimes(values.v[element.fieldCount - 2], values.v[element.fieldCount - 1]);
    // Shown last, once the new tuning and fade times are in place; this also brings back an effect
    // that "disable" hid.
    effect->SetVisible(true);
    return true;
}

} // namespace FrameEffectsTuning

bool FrameEffectsBloomDataElement::Load(const FrameEffectsPreset& preset, EEffectGroup* group)
{
    return FrameEffectsTuning::Load(FrameEffectsTuning::kBloom, preset, group);
}

bool FrameEffectsMotionBlurDataElement::Load(const FrameEffectsPreset& preset, EEffectGroup* group)
{
    return FrameEffectsTuning::Load(FrameEffectsTuning::kMotionBlur, preset, group);
}

bool FrameEffectsDepthOfFieldDataElement::Load(const FrameEffectsPreset& preset, EEffectGroup* group)
{
    return FrameEffectsTuning::Load(FrameEffectsTuning::kDepthOfField, preset, group);
}
