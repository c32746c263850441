// Dialog panels (see ui/framework/panels/uidialogpanel.h).
#include "ui/framework/panels/uidialogpanel.h"

#include "graphics/e_renderdevice.h"
#include "material/e_rshader.h"
#include "resource/e_resourcesets.h"

namespace {

constexpr u32 kTranslucentState = 64;   // the device state a quad of partial alpha draws under

} // namespace

// The reserve only sets room aside; the list starts empty. With flags at 0 the panel stays hidden
// until its owner sets kVisible.
UIDialogPanel::UIDialogPanel(u32 panelKind, u32 reserve) : kind(panelKind)
{
    mElements.reserve(reserve);
    UIDialogPanel::Reset();
}

UIDialogPanel::~UIDialogPanel()
{
    // In a destructor this reaches only this class's Release, so an owner of a derived panel calls
    // Release before deleting it. The second run then finds an empty list and a null background
    // and does nothing.
    Release();
}

void UIDialogPanel::Release()
{
    ReleaseBackground();
    for (UIDialogElement* element : mElements)
        UIDialogElement::Destroy(element);
    mElements.clear();
}

void UIDialogPanel::AddElement(UIDialogElement* element)
{
    if (element)
        mElements.push_back(element);
}

UIDialogElement* UIDialogPanel::GetElement(u32 elementKind, u32 n) const
{
    // The index counts only elements of the asked kind, in the order added, since n drops only on
    // a match. With kinds 0, 1, 0, asking for kind 0 and n 1 returns the third element.
    for (UIDialogElement* element : mElements)
        if (element->kind == elementKind && n-- == 0)
            return element;
    return nullptr;
}

void UIDialogPanel::SetBackground(u32 shaderId)
{
    ReleaseBackground();
    mBackground = gShaderSet.Get(shaderId);
}

// Clearing the pointer lets this run repeatedly without giving the same reference back twice.
void UIDialogPanel::ReleaseBackground()
{
    if (mBackground) {
        mBackground->Release();
        mBackground = nullptr;
    }
}

void UIDialogPanel::Update(ERenderDevice* renderer)
{
    if (!renderer || !(flags & kVisible) || !mBackground)
        return;
    // The cast relies on SetBackground being the only place that fills mBackground, from the
    // shader set.
    static_cast<const ERShader*>(mBackground)->ApplyPass(renderer);
    // The two opacities multiply: 0.5 and 0.5 draw the picture at 0.25.
    const f32 alpha = opacity * backgroundOpacity;
    if (alpha <= 0.0f)
        return;
    const bool translucent = alpha != 1.0f;
    // The state is turned on only for partial alpha and off again after the quad, so it doesn't
    // carry over into what is drawn next.
    if (translucent)
        renderer->EnableStates(kTranslucentState);
    const f32 c0[2] = {left, top};
    const f32 c1[2] = {right, bottom};
    // The v coordinate runs from 1 at the top edge to 0 at the bottom, opposite to the screen
    // rectangle.
    const f32 uv0[2] = {0.0f, 1.0f};
    const f32 uv1[2] = {1.0f, 0.0f};
    const f32 colour[4] = {1.0f, 1.0f, 1.0f, alpha};
    renderer->DrawRect(c0, c1, uv0, uv1, colour, 0.0f);
    if (translucent)
        renderer->DisableStates(kTranslucentState);
}

void UIDialogPanel::DrawElements(ERenderDevice* renderer, u32 firstPass)
{
    if (!(flags & kVisible) || opacity == 0.0f || mElements.empty())
        return;
    // Any non-zero firstPass counts as the first pass. Within a pass, elements draw in the order
    // they were added, so later ones land on top.
    const bool wantFirst = firstPass != 0;
    for (UIDialogElement* element : mElements)
        if (((element->flags & UIDialogElement::kFirstPass) != 0) == wantFirst)
            element->Draw(renderer, opacity);
}

UITextElement* UIDialogPanel::TextAt(u32 elementKind, u32 n) const
{
    // The kind is just a number and doesn't prove the type, so the cast is checked: an element
    // that is not a text element gives null and the text setters skip it.
    return dynamic_cast<UITextElement*>(GetElement(elementKind, n));
}

void UIDialogPanel::SetText(u32 k, u32 n, const char16_t* text) { WithText(k, n, [&](UITextElement& e) { e.SetText(text); }); }
void UIDialogPanel::SetFont(u32 k, u32 n, ERFont* font) { WithText(k, n, [&](UITextElement& e) { e.SetFont(font); }); }
void UIDialogPanel::SetTextHeight(u32 k, u32 n, f32 height)
{
    WithText(k, n, [&](UITextElement& e) { e.SetTextHeight(height); });
}
void UIDialogPanel::SetColourScheme(u32 k, u32 n, u32 scheme)
{
    WithText(k, n, [&](UITextElement& e) { e.SetColourScheme(scheme); });
}
// Position and size setters take any element; the virtual call lets a text element store the
// position in its block instead.
void UIDialogPanel::SetPosition(u32 k, u32 n, const UIPair& position)
{
    WithElement(k, n, [&](UIDialogElement& e) { e.SetPosition(position); });
}
void UIDialogPanel::SetX(u32 k, u32 n, f32 x) { WithElement(k, n, [&](UIDialogElement& e) { e.SetX(x); }); }
void UIDialogPanel::SetY(u32 k, u32 n, f32 y) { WithElement(k, n, [&](UIDialogElement& e) { e.SetY(y); }); }
void UIDialogPanel::SetSize(u32 k, u32 n, const UIPair& size)
{
    WithElement(k, n, [&](UIDialogElement& e) { e.SetSize(size); });
}
void UIDialogPanel::SetWidth(u32 k, u32 n, f32 width) { WithElement(k, n, [&](UIDialogElement& e) { e.SetWidth(width); }); }
void UIDialogPanel::SetHeight(u32 k, u32 n, f32 height)
{
    WithElement(k, n, [&](UIDialogElement& e) { e.SetHeight(height); });
}
