// Dialog elements (see ui/framework/panels/uidialogelements.h).
#include "ui/framework/panels/uidialogelements.h"

#include "registry/sharedcolours.h"

namespace {

// Read only when a text element runs Init, so changing it later leaves the fonts of existing
// elements alone.
ERFont* gDialogFont = nullptr;

constexpr UIColourScheme Scheme(const f32* c, bool shadowed) { return {{c[0], c[1], c[2], c[3]}, shadowed}; }

} // namespace

// The position in this table is the scheme number passed to SetColourScheme, so reordering
// recolours existing callers. Only schemes 5 and 6 are shadowed.
const UIColourScheme UIColourSchemes[kUIColourSchemeCount] = {
    Scheme(SharedColours::kWhite, false),     Scheme(SharedColours::kIndigo, false),
    Scheme(SharedColours::kNavy, false),      Scheme(SharedColours::kDarkGrey, false),
    Scheme(SharedColours::kLightGrey, false), Scheme(SharedColours::kWhite, true),
    Scheme(SharedColours::kYellow, true),     Scheme(SharedColours::kNavy, false),
    Scheme(SharedColours::kWhite, false),     Scheme(SharedColours::kGold, false),
};

void UISetDialogFont(ERFont* font) { gDialogFont = font; }
ERFont* UIGetDialogFont() { return gDialogFont; }

// Release has to run while the object is still whole: the base destructor doesn't call it, and
// from there a derived override could no longer be reached.
void UIDialogElement::Destroy(UIDialogElement* element)
{
    if (!element)
        return;
    element->Release();
    delete element;
}

UITextElement::UITextElement(u32 elementKind) : UIDialogElement(elementKind)
{
    // The block comes first: its Init allocates the colour array and clears the font and flags
    // that the element's Init then sets.
    block.Init();
    UITextElement::Init();
}

void UITextElement::Init()
{
    block.font = gDialogFont;
    block.lineSpacing = kLineSpacing;
    block.flags = (block.flags & ~UITextBlock::kLeftAligned) | UITextBlock::kBlockCentred | UITextBlock::kXIsCentre |
                  UITextBlock::kYIsCentre;
    block.MarkDirty();
    flags |= kSizeStale;
}

void UITextElement::Update()
{
    if (block.flags & UITextBlock::kLayoutNeeded)
        block.Measure();
    // The measured size replaces any size set by hand, and because the size getters run Update
    // first, a width given to SetWidth is not what GetWidth returns. The base call also clears
    // kSizeStale.
    UIDialogElement::SetSize(UIPair{block.measuredWidth, block.measuredHeight});
}

void UITextElement::Draw(ERenderDevice* renderer, f32 alpha)
{
    if (flags & kVisible)
        block.DrawAt(renderer, alpha);
}

// The position lives in the block, which draws from it; the base's centre is not touched.
void UITextElement::SetPosition(const UIPair& position)
{
    block.x = position.x;
    block.y = position.y;
    block.MarkDirty();
}

const UIPair* UITextElement::GetPosition()
{
    // The pointer returned is to a copy refreshed on each call, so writing a new position needs
    // SetPosition.
    mTextPosition = UIPair{block.x, block.y};
    return &mTextPosition;
}

void UITextElement::SetX(f32 x)
{
    block.x = x;
    block.MarkDirty();
}

void UITextElement::SetY(f32 y)
{
    block.y = y;
    block.MarkDirty();
}

void UITextElement::SetColour(const f32* rgba)
{
    for (u32 i = 0; i < 4; ++i)
        block.colour[i] = rgba[i];
}

void UITextElement::SetColourScheme(u32 index)
{
    if (index >= kUIColourSchemeCount)
        return;
    colourScheme = index;
    // The scheme's alpha is copied too, replacing one set earlier through SetAlpha.
    SetColour(UIColourSchemes[index].rgba);
    if (UIColourSchemes[index].shadowed)
        block.flags |= UITextBlock::kShadowed;
    else
        block.flags &= ~UITextBlock::kShadowed;
}

void UITextElement::SetText(const char16_t* text)
{
    if (!text)
        return;
    block.text = text;
    block.MarkDirty();
    flags |= kSizeStale;
}

void UITextElement::SetFont(ERFont* font)
{
    block.font = font;
    block.MarkDirty();
    flags |= kSizeStale;
}

void UITextElement::SetTextHeight(f32 height)
{
    block.textHeight = height;
    block.MarkDirty();
    flags |= kSizeStale;
}

// Running this again drops the colour scheme and text height chosen since, so callers set those
// afterwards.
void UILabelElement::Init()
{
    UITextElement::Init();
    SetColourScheme(0);
    block.textHeight = 0.0f;
}
