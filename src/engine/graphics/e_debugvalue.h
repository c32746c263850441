// Debug values: named values that debug code shows on screen and steps with a controller.
//
// An EDebugValueItem writes its name and its value as text (each into a buffer of a given size, always
// terminated; the overlay gives kTextSize bytes), steps its value (direction 0 down, 1 up) and adjusts it by
// an amount. Items are linked through their first two words (mPrevious, mNext) into the engine's debug item
// list (graphics/e_debugitemlist.h), which does not own them.
//
// EDebugValueOverlay shows the items of that list one a line, "name:" then the value text at the width of
// the widest "name: " further right, the selected item in the highlight colours, the others in white, with
// the system font (the renderer's font hooks; without them it draws nothing). Update reads one controller:
// pad up and down move the selection (wrapping), pad left and right step the selected item down and up,
// L and R adjust it by 1.0 down and up. Application thread only.
#pragma once

#include "base/e_types.h"

class EController;
class ERenderDevice;

class EDebugValueItem {
public:
    static constexpr u32 kTextSize = 128;   // bytes of a name or a value text, the terminator included

    EDebugValueItem() = default;
    virtual ~EDebugValueItem() = default;

    EDebugValueItem(const EDebugValueItem&) = delete;
    EDebugValueItem& operator=(const EDebugValueItem&) = delete;

    virtual void GetName(char* buffer, u32 size) const = 0;
    virtual void GetValueText(char* buffer, u32 size) const = 0;
    virtual void Step(s32 direction) = 0;                      // 0 down, 1 up
    virtual void StepBy(s32 direction, f32 amount) = 0;        // amount: 1.0 from the overlay's buttons

    EDebugValueItem* mPrevious = nullptr;
    EDebugValueItem* mNext = nullptr;
};

class EDebugValueOverlay {
public:
    static constexpr f32 kLeft = 0.05f;
    static constexpr f32 kLineSpacing = 1.1f;

    // The name column's width: the widest "name: " of the items (0 without the font hooks).
    static void Measure();
    static void Draw(ERenderDevice* device);
    static void Update(EController* controller);
    // Asks Draw to measure again (items came or went).
    static void RequestMeasure() { sMeasureRequested = 1; }

    static EDebugValueItem* GetSelected();                      // null with no item
    static u32  GetSelectedIndex() { return sSelected; }
    static void Select(u32 index) { sSelected = index; }
    static f32  GetNameWidth() { return sNameWidth; }

    static u32 sEnabled;
    static f32 sTop;                   // the first line's y
    static f32 sNameColour[3];
    static f32 sValueColour[3];

private:
    static u32 sSelected;
    static u32 sMeasureRequested;
    static f32 sNameWidth;
};
