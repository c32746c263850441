// Marked-up text laid out in a box: words, the effect tags that style them, and lines.
//
// `JotTextMarkup::Parse` takes a UTF-16 text, a box, a base colour, a base font size and an alignment. It cuts
// the text into words at white space, "<", ">" and "|" (a hyphenation point, always shown as "-"), reads the
// tags written in capitals as words of their own ("<COLOR_aarrggbb>", "<FONT_ss>", "<PULSE_...>",
// "<BUTTON_ii>", "<ROCK_...>", "<ROTATE_ddqq>", "<BLINK_...>", "<PARTICLE_kk>", "<RUMBLE_rrmm>",
// "<WAVE_mmtt>", "<OUTLINE_rrggbb>", "<SEARCHLIGHT_rrggbb>", "<BULGE_ppww>", "<TIPSY>", "<REVEAL_vvww>"), each
// acting on the one word after it (a tag after a tag passes its effect on), and wraps the words into lines
// inside the box. There are no closing tags; a tag that is unknown, malformed or has no word after it is
// drawn as the word it is. A text with no "<", line feed or "|" that fits the box is one run without styles.
//
// The result is a list of lines, each a list of runs (a word or a controller-button picture), each run with
// an optional pair of styles: the effect while the run is drawn and what to put back after it. Sizes are
// sizes of the one UI font (ui/framework/text/jottextfont.h), positions and widths stage units; y grows
// down the box. A block is parsed once and read or drawn many times. Application thread only.
#pragma once

#include "base/e_types.h"
#include "font/e_rfont.h"

class ERenderDevice;
class EViewCamera;
class JotTextLine;
class JotTextMarkup;
class JotTextRun;
struct JotTextParticle;

// What a run looks like while it is drawn. Every style starts with the values in the initialisers.
class JotTextStyle {
public:
    explicit JotTextStyle(JotTextRun* owner) : owner(owner) {}
    ~JotTextStyle()
    {
        ReleaseParticles();
        delete glyphEffect;
    }
    JotTextStyle(const JotTextStyle&) = delete;
    JotTextStyle& operator=(const JotTextStyle&) = delete;

    // Every field but the owner; the effect into a record of its own; the particle effect moved over.
    void CopyFrom(JotTextStyle& other);
    EFontEffect& Effect();                      // the glyph effect, made (all bytes 0) when absent
    // This frame's look on the font: size, colour, pulse, blink, the rock and rotate angles (saving or putting
    // back the transform) and the glyph effect's state (jottextdraw.cpp). The transform may be null; the
    // colour multipliers and offsets (red, green, blue, alpha) may each be null.
    void Apply(EMatrix4* transform, const f32* multiply, const f32* add);
    bool SetsSize() const { return hasSize || pulse; }

    // ---- The particle effect (ui/framework/text/jottextparticles.h) ----
    // The kind's camera and emitters, any effect before replaced; each resource asked for and waited for.
    void SetupParticles(s32 kind);
    // The emitters made once every resource is present; false while one is missing.
    bool CreateEmitters();
    // The effect around the run (its centre and extent in movie units, through the transform), its key alphas
    // times the multiplier plus the offset while "textpsys" advances and draws.
    void DrawParticles(ERenderDevice* device, const EMatrix4* transform, f32 centreX, f32 centreY, f32 width,
                       f32 height, f32 alphaMultiply, f32 alphaAdd);
    void ReleaseParticles();                    // emitters taken down, references given back, camera gone
    void TakeParticles(JotTextStyle& other);    // the other's effect moved here

    bool hasSize = false;
    bool hasColour = false;
    bool blink = false;
    bool pulse = false;
    s32  rotationMode = 0;          // 0 none, 1 and 2 rock, 3 rotate, 4 put back what a rock or rotate saved
    bool hasParticles = false;
    bool outline = false;
    bool searchlight = false;
    bool enabled = true;
    f32  size = 12.0f;              // for a pulse, its peak
    f32  rotationStart = 0.0f;
    f32  blinkTimes[4] = {0.4f, 0.5f, 0.6f, 0.7f};
    f32  pulseTimes[4] = {0.4f, 0.5f, 0.6f, 0.7f};
    f32  restSize = 0.0f;
    f32  rotationSpeed = 0.0f;      // rock: radians a second; rotate: the turn's duration in seconds
    f32  rotationAmount = 0.0f;     // rock: amplitude in radians; rotate: the period in seconds
    f32  colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    s32  particleKind = 0;
    f32  particleTimeScale = 1.0f;
    f32  particleWidthDivisor = 0.01f;
    f32  particleHeightDivisor = 0.01f;
    EViewCamera*     particleCamera = nullptr;   // owned
    JotTextParticle* particleList = nullptr;     // owned
    bool particlesRegistered = false;            // the resources were asked for
    bool particlesReady = false;                 // the emitters are made
    EFontEffect* glyphEffect = nullptr;   // owned, or none
    f32  effectStart = 0.0f;
    f32  outlineColour[3] = {1.0f, 0.0f, 0.0f};
    f32  searchlightAngle = 0.0f;
    f32  searchlightColour[3] = {0.0f, 0.0f, 0.0f};
    JotTextRun* owner;
};

// A word: its own copy of the text, its measured extent and where it is drawn.
class JotTextRun {
public:
    JotTextRun() = default;
    virtual ~JotTextRun();
    JotTextRun(const JotTextRun&) = delete;
    JotTextRun& operator=(const JotTextRun&) = delete;

    virtual bool IsButton() const { return false; }
    virtual void AddTrailingSpace();            // one space appended and measured (at the style's size)
    virtual void Remeasure(f32 baseSize);       // at the style's size when it sets one, then back to the base
    // Draws the run through the font with its styles (jottextdraw.cpp); the transform (movie units to the
    // stage) is required and comes back as it was given.
    virtual void Draw(ERenderDevice* device, EMatrix4* transform, const f32* multiply, const f32* add);

    // Centre, a terminated copy of `count` units of `text`, measured at the font's current size.
    void SetText(const char16_t* text, u32 count, f32 centreX, f32 centreY);
    void InheritStyles(JotTextRun& other);   // styles made when absent, then the other's copied (effect moved) in
    u32  TextLength() const;

    JotTextRun*   next = nullptr;
    JotTextLine*  line = nullptr;
    char16_t*     text = nullptr;
    JotTextStyle* style = nullptr;          // with restore, or neither
    JotTextStyle* restore = nullptr;
    s32           newlineCount = 0;
    s32           spaceCount = 0;
    f32           centreX = 0.5f, centreY = 0.5f;
    f32           width = 0.0f, height = 0.0f;
};

// A controller-button picture standing in the text: as high as a line of the current size, at least the
// picture's minimum height, and 1 / 0.93333334 as wide as high.
class JotButtonGlyphRun : public JotTextRun {
public:
    bool IsButton() const override { return true; }
    void AddTrailingSpace() override;
    void Remeasure(f32 baseSize) override;
    void Draw(ERenderDevice* device, EMatrix4* transform, const f32* multiply, const f32* add) override;
    void SetButton(s32 index);

    f32 spaceWidth = 0.0f;
    s32 buttonIndex = 0;   // 0..13, the picture in the inline icon set

private:
    void Measure();
};

class JotTextLine {
public:
    ~JotTextLine();
    JotTextLine*   next = nullptr;
    JotTextRun*    runs = nullptr;
    JotTextMarkup* owner = nullptr;
};

class JotTextMarkup {
public:
    JotTextMarkup() = default;
    virtual ~JotTextMarkup();
    JotTextMarkup(const JotTextMarkup&) = delete;
    JotTextMarkup& operator=(const JotTextMarkup&) = delete;

    // Lays the text out; the caller keeps the text. A block is parsed once.
    void Parse(f32 minX, f32 minY, f32 maxX, f32 maxY, const f32 colour[4], s32 alignment, const char16_t* text,
               f32 size);

    // Every run of every line, in order (jottextdraw.cpp). The caller sets the base size and colour first.
    void Draw(ERenderDevice* device, EMatrix4* transform, const f32* multiply, const f32* add);

    f32 GetWidth() const { return textWidth; }
    f32 GetHeight() const { return height; }
    u32 LineCount() const;

    JotTextLine* lines = nullptr;
    f32 centreX = 0.5f, centreY = 0.5f;
    f32 baseColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    f32 boxLeft = 0.0f, boxTop = 0.0f, boxRight = 0.0f, boxBottom = 0.0f;
    f32 baseSize = 0.0f;
    f32 textWidth = 0.0f;
    s32 alignment = 0;      // 0 left, 1 right, others centred
    f32 widestLine = 0.0f;
    f32 height = 0.0f;

private:
    JotTextRun* CutIntoWords(const char16_t* text) const;
    JotTextRun* ReadTags(JotTextRun* runs) const;
    void        LayOut(JotTextRun* runs, f32 lineHeight);
};

// Reads `count` hexadecimal digits from `start`, the last least significant; any other character counts 0.
u32 ParseHexDigits(const char16_t* text, u32 start, u32 count);
