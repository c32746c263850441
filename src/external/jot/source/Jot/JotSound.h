// The script Sound (type 21): plays one of a movie's exported sounds through the game. attachSound picks an
// exported sound character by name (any letter case), start hands its game handle and export name to the
// host's SoundCommand; the player decodes and mixes nothing itself.
//
// A Sound searches the exports of the movie that defines the instance it was made for. It holds a counted
// reference to that instance and finds the movie through it at each attachSound, and start plays only while
// the instance is live, so that a Sound never reads a movie image or hands on a sound handle after the
// movie was released. The export name is kept as a copy.
#pragma once

#include "JotObject/JotObject.h"

class JotCIH;

class JotSound final : public JotObject {
public:
    // A detached Sound bound to the instance (none when the value is no live instance).
    static JotSound* Create(JotValue* target);

    JotCIH* Target() const { return mTarget; }
    u32     SoundHandle() const { return mSound; }
    bool    Attached() const { return mAttached; }
    const JotNativeString& ExportName() const { return mExportName; }

    // Attaches the first export of that name (ASCII letter case ignored) when it exports a sound character;
    // an export of another kind, or no export, leaves the Sound as it was.
    void    Attach(const JotNativeString& name);
    // SoundCommand (handle, export name) when a sound is attached and the instance is live.
    void    Start();

    // "attachSound", "start" and "stop" answer their cached methods; other names are left to the generic
    // lookup.
    JotValue* objectMemberLookup(const JotNativeString& name) override;
    void      DestroyGCPointers() override;
    void      MarkGCPointers() override;

    static void CleanNativeFunctions();

private:
    JotSound() : JotObject(kJotTypeSound, 8) {}
    ~JotSound() override;
    void      ReleaseTarget();
    // The movie record whose exports the Sound searches; null when the instance is gone.
    const u8* Movie() const;

    JotCIH*         mTarget = nullptr;
    u32             mSound = 0;
    bool            mAttached = false;
    JotNativeString mExportName;
};
