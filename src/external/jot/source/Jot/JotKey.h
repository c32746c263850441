// The Key object: what the running script's controller or key event was. It polls no device: every query
// answers from the interpreter's current event word, the word of the queued entry running (or of the last one
// that ran, for a script not run from the queue), and getAnalogStickInfo from the stick samples the player
// object keeps. Key also adds and removes the key listeners of the player object's listener set.
//
// Event word: bits 0-1 the kind (1 for a key or controller event), bits 2-9 the source (the controller
// number plus 2), bits 10-16 the input state, bits 17-31 the key code (501 and 502 the analog sticks).
#pragma once

#include "JotObject/JotObject.h"

class JotKey final : public JotObject {
public:
    // The one Key object of a run (type 24); the caller keeps it.
    static JotKey* Create();

    // The key constants (BACKSPACE .. UP) and the methods, for the Key object itself only.
    JotValue* objectMemberLookup(const JotNativeString& name) override;
    // Releases the cached method values (reset and shutdown).
    static void CleanNativeFunctions();

    // The key code scripts see: a lower-case letter as its capital, the navigation codes 0-19 remapped
    // (1 left 37, 2 right 39, 14 up 38, 15 down 40, ...; -1 for codes without a key), others as they are.
    static s32 NormalisedCode(u32 word);
    // The ASCII code: the raw key code for source 0, else the code remapped when it is 19 or less.
    static s32 AsciiCode(u32 word);

private:
    JotKey() : JotObject(kJotTypeKey, 8) {}
};
