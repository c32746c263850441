// A panel of dialog elements drawn by the game over the vector-UI layer: a background picture over a
// rectangle of the screen (fractions, left, top, right, bottom) and a list of elements drawn in two passes,
// all faded together by the panel's opacity. The panel owns its elements; Release ends them.
//
// The element setters by kind and index do nothing when the panel has no such element.
// Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "ui/framework/panels/uidialogelements.h"

class ERenderDevice;
class EResource;

class UIDialogPanel {
public:
    static constexpr u32 kVisible = 0x1;

    explicit UIDialogPanel(u32 panelKind = 0, u32 reserve = 0);
    virtual ~UIDialogPanel();
    UIDialogPanel(const UIDialogPanel&) = delete;
    UIDialogPanel& operator=(const UIDialogPanel&) = delete;

    virtual void Reset() { mElements.clear(); }      // the elements are not ended
    virtual void Release();
    virtual UIDialogPanel* AsPanel() { return this; }
    // Draws the background (the owning target runs it once a drawn frame).
    virtual void Update(ERenderDevice* renderer);
    // Draws the elements whose first-pass bit matches `firstPass` (1 or 0) with the panel's opacity.
    virtual void DrawElements(ERenderDevice* renderer, u32 firstPass);

    void AddElement(UIDialogElement* element);        // owned from now on
    UIDialogElement* GetElement(u32 elementKind, u32 n) const;
    u32  GetElementCount() const { return u32(mElements.size()); }
    void SetBackground(u32 shaderId);                 // from the "shaders" set
    void ReleaseBackground();
    EResource* GetBackground() const { return mBackground; }

    void SetText(u32 elementKind, u32 n, const char16_t* text);
    void SetFont(u32 elementKind, u32 n, ERFont* font);
    void SetTextHeight(u32 elementKind, u32 n, f32 height);
    void SetColourScheme(u32 elementKind, u32 n, u32 scheme);
    void SetPosition(u32 elementKind, u32 n, const UIPair& position);
    void SetX(u32 elementKind, u32 n, f32 x);
    void SetY(u32 elementKind, u32 n, f32 y);
    void SetSize(u32 elementKind, u32 n, const UIPair& size);
    void SetWidth(u32 elementKind, u32 n, f32 width);
    void SetHeight(u32 elementKind, u32 n, f32 height);

    u32 kind;
    u32 flags = 0;
    f32 left = 0.0f, top = 0.0f, right = 1.0f, bottom = 1.0f;
    f32 backgroundOpacity = 1.0f;
    f32 opacity = 1.0f;

private:
    UITextElement* TextAt(u32 elementKind, u32 n) const;
    // The change applied to the element when the panel has it.
    template <class Change>
    void WithElement(u32 elementKind, u32 n, Change change) const
    {
        if (UIDialogElement* e = GetElement(elementKind, n))
            change(*e);
    }
    template <class Change>
    void WithText(u32 elementKind, u32 n, Change change) const
    {
        if (UITextElement* e = TextAt(elementKind, n))
            change(*e);
    }

    std::vector<UIDialogElement*> mElements;
    EResource* mBackground = nullptr;
};
