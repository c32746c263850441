// The UI's sounds: names movies and screens play by, and the five voices they play on.
//
// A pool of 70 nodes (see uiregistrypool.h), each: the name (kept by pointer), the id of the sound in the
// "samples" set and the group (the name of the target that registered it). Beside it a ring of five voices,
// each a sample handle of the audio device made with the registry; a play takes the next voice, asks for its
// sound and starts it as soon as the sound is resident (at once, or from the once-a-frame `UpdateVoices`),
// and silences the voice after it, which the next play reuses. Sounds play only while the game's sound
// option is on, at the settings' effects volume (0..10, a tenth each). One registry, made on first use and
// kept until the program ends. Application thread only.
#pragma once

#include "base/e_types.h"
#include "ui/framework/targets/uiregistrypool.h"

class EAudioDevice;
class EAudioSample;
class EResource;
class EResourceSet;

class UISoundRegistry {
public:
    static constexpr u32 kNodes = 70;
    static constexpr u32 kVoices = 5;

    struct Voice {
        EAudioSample* handle;     // null when the device made none: the voice never plays
        EResource*    sound;      // the resident sound once bound, else null
        u32           pendingId;  // 0 while idle
        f32           left;
        f32           right;
    };

    static UISoundRegistry* Get();   // made on first use, on the published audio device
    // Makes `registry` the one `Get` answers (null: the one made on first use again); answers the one it
    // replaces. Tests play through a registry on a device of their own; targets keep the registry they
    // fetched when they were made.
    static UISoundRegistry* Use(UISoundRegistry* registry);

    // The voices' handles come from `device` (null: no voice plays); sounds from `sounds` (null: the
    // "samples" set of the moment).
    explicit UISoundRegistry(EAudioDevice* device, EResourceSet* sounds = nullptr);
    ~UISoundRegistry();
    UISoundRegistry(const UISoundRegistry&) = delete;
    UISoundRegistry& operator=(const UISoundRegistry&) = delete;

    // 1, or 0 when the pool is empty (a name registered again replaces its first node).
    u32 Register(const char* name, u32 soundId, const char* group);
    u32 UnregisterGroup(const char* group);   // the number removed
    u32 Find(const char* name);               // the sound id, 0 when none
    u32 Count() const { return mPool.Used(); }

    void Play(u32 soundId);
    void UpdateVoices();   // once a frame

    const Voice& GetVoice(u32 index) const { return mVoices[index < kVoices ? index : 0]; }
    u32          GetNextVoice() const { return mNext; }

private:
    struct Node {
        Node*       prev;
        Node*       next;
        const char* name;
        u32         soundId;
        const char* group;
    };
    EResourceSet* Sounds() const;
    void          Start(Voice& voice);
    void          Drop(Voice& voice);

    UIRegistryPool<Node, kNodes> mPool;
    EAudioDevice*                mDevice;
    EResourceSet*                mSounds;
    Voice                        mVoices[kVoices] = {};
    u32                          mNext = 0;
};
