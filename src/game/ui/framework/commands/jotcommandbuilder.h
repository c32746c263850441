// The commands the game sends to the root movie's function "cmdProc".
//
// Every call passes a verb and texts. Element changes and animated transitions are small tag texts framed by
// "<reflow>"/"</reflow>" or "<tween>"/"</tween>" ("<id>0MDI_title</id><x>24</x>..."), built here either one
// property at a time in a buffer that grows in 4096-byte steps (a composed command, open from a Begin until
// its End, which sends it) or as one-shot commands that send at once. Ids and tween callbacks carry the
// player's digit in front: a composed command adds "0" or "1" unless the id already begins with one; a
// one-shot command always adds it. A Begin while a command is open is ignored (its elements join the open
// command); setters and Ends on an idle builder, and one-shots or focus while a command is open, do nothing.
// Destroying a builder drops an open command unsent. Texts of any length are built whole: the buffer grows
// until the piece and the terminator fit. Everything goes through the one host's `CallMovieFunction`, so
// nothing is sent while no root movie is loaded. Application thread only.
#pragma once

#include "base/e_types.h"

class JotCommandBuilder {
public:
    static constexpr u32 kGrowStep = 4096;
    static constexpr const char* kFunction = "cmdProc";

    // Where a screen's name comes from (the screen manager's table): false when the id has no name; the name
    // is written into `out` (at most capacity - 1 characters, terminated).
    using ScreenNameSource = bool (*)(s32 screenId, char* out, u32 capacity);
    static void SetScreenNameSource(ScreenNameSource source);

    JotCommandBuilder() = default;
    ~JotCommandBuilder();
    JotCommandBuilder(const JotCommandBuilder&) = delete;
    JotCommandBuilder& operator=(const JotCommandBuilder&) = delete;

    void BeginReflow();
    void BeginTween(const char* id, s32 duration, s32 method, const char* callback, u32 player);
    void EndReflow();   // sends "Reflow"
    void EndTween();    // sends "Tween"

    void AddId(const char* id, u32 player);
    void SetX(s32 x);
    void SetY(s32 y);
    void SetZ(s32 z);
    void SetHeight(s32 height);
    void SetWidth(s32 width);
    void SetXScale(f32 factor);   // written as a percentage
    void SetYScale(f32 factor);
    void SetRotation(f32 degrees);
    void SetVisible(bool visible);
    void SetAlpha(u32 alpha);     // 0..255, written as a percentage
    void SetStringVar(const char* textName);
    void SetColor(u32 rgb);       // the low 24 bits
    void SetColorAlpha(u32 rgba); // red in the top byte, alpha in the low byte
    void SetFont(s32 font);
    void SetMovieAnimation(const char* label);
    void SetMovieFunction(const char* fileName);

    void ReflowSize(const char* id, s32 height, s32 width, u32 player);
    void ReflowPosition(const char* id, s32 x, s32 y, u32 player);
    void ReflowDepth(const char* id, s32 z, u32 player);
    void ReflowVisible(const char* id, s32 visible, u32 player);
    void ReflowAlpha(const char* id, u32 alpha, u32 player);
    void ReflowStringVar(const char* id, const char* textName, u32 player);
    void ReflowColor(const char* id, u32 rgba, u32 player);
    void ReflowFont(const char* id, s32 font, u32 player);
    void ReflowMovieAnimation(const char* id, const char* label, u32 player);
    void ReflowMovieFunction(const char* id, const char* fileName, u32 player);

    void SetFocus(s32 screenId);   // "SetFocus" with the screen's name; nothing for a screen without one

    bool        IsOpen() const { return mText.data != nullptr; }
    const char* GetText() const { return mText.data ? mText.data : ""; }
    u32         GetCapacity() const { return mText.capacity; }
    u32         GetLength() const { return mText.length; }

    // A text that grows in 4096-byte steps (also the one-shots' scratch text).
    struct Text {
        char* data = nullptr;
        u32   capacity = 0;
        u32   length = 0;

        ~Text();
        void Open();   // an empty text of one step
        void Append(const char* piece);
        void Free();
    };

private:
    void Append(const char* piece);
    void AppendTagged(const char* open, const char* value, const char* close);
    void AppendNumber(const char* open, s32 value, const char* close);
    void AppendId(const char* id, u32 player, bool alwaysDigit);
    void End(const char* closing, const char* verb);
    void SendOneShot(const char* id, u32 player, const char* payload);

    Text mText;
};
