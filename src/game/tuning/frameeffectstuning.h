// Frame-effects tuning: the settings of the three full-screen frame effects of an effect group (motion
// blur the first, bloom the second, depth of field the third) come from quick-data tuning tables, one
// element per effect, whose records are found by the first word of a preset name. The lot presentation
// applies a preset when a lot's or a camera's preset changes.
//
// A preset name is words separated by kPresetDelimiters: the record's key, then optional overrides as
// name/value pairs ("night fadeInTime 2.5"); a name that is no field of the record is skipped with its
// value. The preset "disable" hides the effect. Records hold big-endian 32-bit fields in the order of the
// element's field table; fade-in and fade-out times are the last two. A record smaller than its fields is
// taken as missing. Application thread.
#pragma once

#include "base/e_types.h"

class EEffectGroup;
class EEffectObject;
class ERQuickData;

// Where a preset comes from: the quick data the tuning tables live in and the preset name.
struct FrameEffectsPreset {
    const ERQuickData* quickData = nullptr;
    const char*        name = nullptr;
};

namespace FrameEffectsTuning {

constexpr const char* kPresetDelimiters = " \t,";
constexpr u32 kMaxFields = 13;
constexpr u32 kMaxPresetLength = 255;

enum class FieldKind : u8 { kFloat, kInteger };

struct Field {
    const char* name;
    FieldKind   kind;
};

// One effect's tuning element: its name, its fields in record order and the effect of the group it sets.
struct Element {
    const char*  name;
    const Field* fields;
    u32          fieldCount;
    EEffectObject* (*target)(EEffectGroup& group);
    bool         bloomDefaults;      // the blend pairs start at 0.5 / 1.0 and three amplitudes at 1.0, 0.9, 0.7
};

// A record's values in field order (integers kept as their value in a float).
struct Values {
    f32 v[kMaxFields] = {};
};

// Applies the preset to the element's effect; false when nothing changed (no group, element, effect,
// record or words).
bool Load(const Element& element, const FrameEffectsPreset& preset, EEffectGroup* group);
// Applies "name value" pairs to `values`; unknown names are skipped with their value.
void ApplyOverrides(const Element& element, const char* const* words, u32 wordCount, Values* values);

extern const Element kBloom;
extern const Element kMotionBlur;
extern const Element kDepthOfField;

} // namespace FrameEffectsTuning

// The three loaders.
struct FrameEffectsBloomDataElement {
    static bool Load(const FrameEffectsPreset& preset, EEffectGroup* group);
};
struct FrameEffectsMotionBlurDataElement {
    static bool Load(const FrameEffectsPreset& preset, EEffectGroup* group);
};
struct FrameEffectsDepthOfFieldDataElement {
    static bool Load(const FrameEffectsPreset& preset, EEffectGroup* group);
};
