// Screens without a movie of their own, described in the program: a description is an array of 8-bit texts
// spelling a tag tree ("<scrn>" ... "</scrn>") of sub-screens, masks, shaders, texts, buttons and embedded
// movies with their positions, sizes, colours, fonts, text sources and ids, ended by a null pointer.
//
// `UIScreenDescriptionLoader::Load` writes the description as one text, the player's digit in front of every
// id ("<scrnid>", "<swfid>", "<shdrid>", "<subscrnid>", "<txtid>", "<mskid>", "<lboxid>", "<setvar>") and
// of every "getloc:" text name, "<plyr>" always "0", and sends it to the root movie's "cmdProc" as
// ("LoadWidget", text, player argument digit). The text is sized by a first walk and written by a second,
// into a buffer exactly one byte longer. An element is its opening tag, at most one value, its children and
// its closing tag; a tag outside the table, an empty element, two values in a row or a value after a
// closing tag make the description invalid: the walk stops there and what was written is sent, with a log
// line. Application thread only.
#pragma once

#include "base/e_types.h"

class UIScreenDescriptionLoader {
public:
    enum State : u32 { kRunning = 0, kFinished = 1, kInvalid = 2 };
    enum Pass : u32 { kSize = 2, kWrite = 3 };

    // Sizes, writes and sends the description; an invalid one is sent as far as it was written.
    void Load(const char* const* description, u32 playerNumber, u32 playerArgument);
    // 1 when the walk reached "</scrn>"; 0 when the first text is not "<scrn>" (nothing is done) or the
    // description is invalid. The write pass needs `Size()` + 1 bytes at `SetOutput`.
    u32  ParseScreen(const char* const* description, u32 pass);

    void        SetPlayer(u32 playerNumber) { mPlayer = playerNumber ? 1 : 0; }
    void        SetOutput(char* buffer) { mOutput = mWrite = buffer; }
    u32         Size() const { return mSize; }
    State       GetState() const { return mState; }
    const char* Output() const { return mOutput; }

private:
    void        WalkElement(const char* const* d, u32 pass);
    void        ReadValues(const char* const* d, u32 pass);
    void        Emit(const char* text, u32 pass);
    void        EmitValue(const char* value, u32 pass);

    State       mState = kRunning;
    u32         mPosition = 0;
    const char* mValue = nullptr;
    u32         mSize = 0;
    char*       mOutput = nullptr;
    char*       mWrite = nullptr;
    const char* mCurrentTag = nullptr;
    u32         mPlayer = 0;
};

// True when the text is a tag of the descriptions' table (opening form, "<x>").
bool UIScreenDescriptionTag(const char* text);
