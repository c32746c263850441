// The elements of a game-drawn panel: the element base with its rectangle (centre, width, height, as
// fractions of the screen), the text element that shows a text block, and the label. A panel owns its
// elements (see uidialogpanel.h).
//
// A text element's size follows its text lazily: its setters mark the size stale and the size getters run
// Update, which measures the text when its layout is needed. A text element's text is not owned: whoever
// sets it keeps it alive while the element may draw it.
// Application thread only.
#pragma once

#include "base/e_types.h"
#include "ui/framework/panels/uitextblock.h"

class ERenderDevice;
class ERFont;

struct UIPair {
    f32 x = 0.0f, y = 0.0f;
};

class UIDialogElement {
public:
    static constexpr u32 kLabel = 0;                 // element kinds
    static constexpr u32 kVisible = 0x1;
    static constexpr u32 kSizeStale = 0x2;
    static constexpr u32 kFirstPass = 0x8;           // drawn in the panel's first pass

    explicit UIDialogElement(u32 elementKind = kLabel) : kind(elementKind) {}
    virtual ~UIDialogElement() = default;            // owners run Release first (Destroy)
    UIDialogElement(const UIDialogElement&) = delete;
    UIDialogElement& operator=(const UIDialogElement&) = delete;

    virtual void Init() {}
    virtual void Release() {}
    virtual void Reset() { flags = kVisible; }
    virtual void Update() {}
    virtual void Draw(ERenderDevice* renderer, f32 alpha) { (void)renderer; (void)alpha; }
    virtual void SetPosition(const UIPair& position) { centre = position; }
    virtual const UIPair* GetPosition() { return &centre; }
    virtual void SetX(f32 x) { centre.x = x; }
    virtual f32  GetX() { return centre.x; }
    virtual void SetY(f32 y) { centre.y = y; }
    virtual f32  GetY() { return centre.y; }
    virtual void SetSize(const UIPair& wh) { size = wh; flags &= ~kSizeStale; }
    virtual const UIPair* GetSize() { Update(); return &size; }
    virtual void SetWidth(f32 width) { size.x = width; flags &= ~kSizeStale; }
    virtual f32  GetWidth() { Update(); return size.x; }
    virtual void SetHeight(f32 height) { size.y = height; flags &= ~kSizeStale; }
    virtual f32  GetHeight() { Update(); return size.y; }

    // Release, then delete: how an owner ends an element.
    static void Destroy(UIDialogElement* element);

    u32    kind;
    u32    flags = kVisible;
    u32    value = 0;
    UIPair centre;
    UIPair size;                                      // width, height
};

// The ten colour schemes of the text elements: a colour and whether the text is shadowed.
struct UIColourScheme {
    f32  rgba[4];
    bool shadowed;
};
inline constexpr u32 kUIColourSchemeCount = 10;
extern const UIColourScheme UIColourSchemes[kUIColourSchemeCount];

// The font the text elements take at Init: set by a panel's owner before it builds the panel's elements.
void   UISetDialogFont(ERFont* font);
ERFont* UIGetDialogFont();

class UITextElement : public UIDialogElement {
public:
    static constexpr f32 kLineSpacing = 0.00223f;

    explicit UITextElement(u32 elementKind = kLabel);

    void Init() override;
    void Update() override;
    void Draw(ERenderDevice* renderer, f32 alpha) override;
    void SetPosition(const UIPair& position) override;
    const UIPair* GetPosition() override;
    void SetX(f32 x) override;
    void SetY(f32 y) override;

    virtual void SetColour(const f32* rgba);
    virtual const f32* GetColour() { return block.colour; }
    virtual void SetAlpha(f32 alpha) { block.colour[3] = alpha; }
    virtual f32  GetAlpha() { return block.colour[3]; }
    virtual void SetShadowAlpha(f32 alpha) { block.shadowAlpha = alpha; }
    virtual f32  GetShadowAlpha() { return block.shadowAlpha; }
    virtual void SetShadowOffset(f32 offset) { block.shadowOffset = offset; }
    virtual f32  GetShadowOffset() { return block.shadowOffset; }
    virtual f32  GetTextX() { return block.x; }
    virtual f32  GetTextY() { return block.y; }

    // Out of range: nothing changes.
    void SetColourScheme(u32 index);
    void SetText(const char16_t* text);               // null: the old text stays
    void SetFont(ERFont* font);
    void SetTextHeight(f32 height);

    UITextBlock block;
    u32         colourScheme = 0;

private:
    UIPair mTextPosition;
};

class UILabelElement : public UITextElement {
public:
    UILabelElement() : UITextElement(kLabel) { UILabelElement::Init(); }
    void Init() override;
};
