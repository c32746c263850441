// The button pictures that marked-up texts draw inline, by index.
//
// Fourteen icons, each a shader of the "shaders" set and the smallest size it is drawn at. The registry's
// UI start-up makes the set once (`Init`: the ids filled and every shader the disc holds asked for at once)
// and its shutdown takes it down (`Shutdown`: each id taken given back). A shader the disc does not list is
// not asked for: its icon stays absent. An icon's shader is looked up without loading
// the first time it is asked for and kept. Without the set every icon is absent and its minimum size 0.
// Application thread only.
#pragma once

#include "base/e_types.h"

class EResource;

namespace UIInlineIconSet {

constexpr u32 kIcons = 14;

void       Init();       // once; nothing while the set exists
void       Shutdown();   // nothing without the set
bool       Exists();
EResource* GetIconTexture(u32 index);   // null without the set, for an index out of range or an absent shader
f32        GetIconMinSize(u32 index);   // 0 without the set or out of range
u32        GetIconShaderId(u32 index);  // 0 without the set or out of range

} // namespace UIInlineIconSet
