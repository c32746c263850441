// The script Color (type 26): reads and changes the colour transform of one character instance, either as a
// single RGB offset (setRGB, getRGB) or as a transform object of percentages and offsets (ra, rb, ga, gb, ba,
// bb, aa, ab). It holds a counted reference to its instance, so a Color keeps its instance value alive; a
// Color made for anything but a sprite, a movie root or a text field has no target and answers undefined.
#pragma once

#include "JotObject/JotObject.h"

class JotCIH;

class JotScriptColour final : public JotObject {
public:
    // A Color bound to the value when it is a defined sprite, text field or movie instance; otherwise to none.
    static JotScriptColour* Create(JotValue* target);

    JotCIH* Target() const { return mTarget; }

    // "setRGB", "getRGB", "getTransform" and "setTransform" in any letter case answer their cached methods;
    // any other name is left to the generic lookup.
    JotValue* objectMemberLookup(const JotNativeString& name) override;
    void      DestroyGCPointers() override;   // lets the target go, then the members
    void      MarkGCPointers() override;      // the members, then the target

    // Releases the cached method values (player shutdown).
    static void CleanNativeFunctions();

private:
    JotScriptColour() : JotObject(kJotTypeColor, 8) {}
    ~JotScriptColour() override;
    void      ReleaseTarget();

    JotCIH*   mTarget = nullptr;
};
