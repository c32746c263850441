// The engine's resource sets: one static set object per resource kind.
//
// Each set names the heap its resources' memory comes from (GetHeap), whether unused resources stay cached
// until a heap purges them (KeepUnused), and how a resource of its kind is made from the archive stream
// standing at its payload (Create). The System initialises them at start-up in a fixed order, which also
// sizes each table by the set's name (EResourceSet::Init), and shuts them down at exit.
//
// A set whose resource kind is built elsewhere gets its Create from that kind's module; until a kind exists
// its set's Create is a stand-in that makes nothing (stubs/e_setcreate_stub.cpp).
//
// Data sets can be switched off as a whole: while off, the data-set set answers the placeholder
// EDatasetSet::kPlaceholder instead of a resource and ignores references to it.
#pragma once

#include "resource/e_resource.h"
#include "resource/e_resourceset.h"

class EHeap;

// A set of one resource kind: heap and caching fixed at construction.
class EKindSet : public EResourceSet {
public:
    typedef EHeap* (*HeapAccessor)();

    EKindSet(const char* name, HeapAccessor heap, bool keepUnused)
        : EResourceSet(name), mHeapOf(heap), mKeepUnused(keepUnused)
    {
    }

    EHeap* GetHeap() override;
    bool   KeepUnused(EResource*) override { return mKeepUnused; }

private:
    HeapAccessor mHeapOf;
    bool         mKeepUnused;
};

#define E_KIND_SET(Class)                                                                                    \
    class Class : public EKindSet {                                                                          \
    public:                                                                                                  \
        Class();                                                                                             \
        EResource* Create(EStream* stream, u32 size, u32 id) override;                                      \
    }

E_KIND_SET(EShaderSet);              // "shaders": VMHeap, cached
E_KIND_SET(ETextureSet);             // "textures": TextureHeap, cached
E_KIND_SET(EAnimationSet);           // "animations": VMHeap, cached
E_KIND_SET(EModelSet);               // "models": ModelHeap, cached
E_KIND_SET(ECharacterSet);           // "characters": ResourceHeap, cached
E_KIND_SET(EFlashSet);               // "flashes": VMHeap, cached
E_KIND_SET(EEmitterSet);             // "emitters": ResourceHeap, cached
E_KIND_SET(EEffectsAttachmentSet);   // "effectsAttachments": ResourceHeap, cached
E_KIND_SET(EEffectsEmitterSet);      // "effectsEmitters": ResourceHeap
E_KIND_SET(EEffectsSequencerSet);    // "effectsSequencers": ResourceHeap
E_KIND_SET(EFontSet);                // "fonts": ResourceHeap
E_KIND_SET(EQuillTreeSetSet);        // "quilltreesets": VMHeap, cached
E_KIND_SET(EBinarySet);              // "binaries": VMHeap
E_KIND_SET(EAmbientScoreSet);        // "ambientscores": VMHeap, cached
E_KIND_SET(ESoundTrackDataSet);      // "soundtrackdatas": ResourceHeap, cached
E_KIND_SET(ESoundEventSet);          // "soundevents": AudioHeap, cached

#undef E_KIND_SET

// "quickdatas": VMHeap, cached. The game selects which section of a quick-data image is read. The quick-data
// module (data/e_quickdata.h), above this layer, installs the reader; without it nothing is created.
class EQuickDataSet : public EKindSet {
public:
    typedef EResource* (*Reader)(EQuickDataSet* set, EStream* stream, u32 size, u32 id);
    static Reader sReader;

    EQuickDataSet();
    EResource* Create(EStream* stream, u32 size, u32 id) override;   // through sReader
    void       SetSelectedSection(u32 section) { mSelectedSection = section; }
    u32        GetSelectedSection() const { return mSelectedSection; }
    void       SetSection(u32 section);        // purges every cached quick-data resource first
    bool       ReloadById(u32 id);             // provided by the quick-data module: in place, the loader paused

private:
    u32 mSelectedSection;
};

// "audiostreams": ResourceHeap. The audio system plays a stream from the archive while the resource lives,
// so the archive stays open.
class EAudioStreamSet : public EKindSet {
public:
    EAudioStreamSet();
    EResource* Create(EStream* stream, u32 size, u32 id) override;
};

// "movies": ResourceHeap; the archive stays open while movies play. The movie word is handed to every
// movie the set creates. The movie module (data/e_movie.h), above this layer, installs the reader; without
// it nothing is created.
class EMovieSet : public EKindSet {
public:
    typedef EResource* (*Reader)(EMovieSet* set, EStream* stream, u32 size, u32 id);
    static Reader sReader;

    EMovieSet();
    EResource* Create(EStream* stream, u32 size, u32 id) override;   // through sReader
    void       SetMovieWord(u32 word) { mMovieWord = word; }
    u32        GetMovieWord() const { return mMovieWord; }

private:
    u32 mMovieWord;
};

// "datasets": ResourceHeap, cached; can be switched off as a whole.
class EDatasetSet : public EKindSet {
public:
    // What lookups and loads answer while data sets are off.
    static EResource* const kPlaceholder;

    EDatasetSet();
    EResource* Create(EStream* stream, u32 size, u32 id) override;

    static void SetDisabled(bool disabled) { sEnabled = !disabled; }
    static bool IsEnabled() { return sEnabled; }

    // While off these answer kPlaceholder (Preload: true); while on, the base operations.
    EResource* LoadByName(const char* name);               // GetAndWaitByName
    EResource* GetByName(const char* name) override;
    EResource* FindById(u32 id);
    EResource* FindByName(const char* name);
    bool       PreloadByName(const char* name);
    // Ignore null and the placeholder.
    void       AddRef(EResource* resource);
    void       Release(EResource* resource, bool allowKeep = true);
    // The resident data set, or (after purging every set to make room) a plain get of it.
    EResource* LoadIfAbsent(const char* name);

    // Written by the data-set reader while it reads; -1 until then.
    void       SetReadValue(f32 value) { mReadValue = value; }
    f32        GetReadValue() const { return mReadValue; }

private:
    static bool sEnabled;
    f32         mReadValue;
};

// The audio-stream resource: where its data lie in the open archive. The audio system reads them itself.
class ERAudioStream : public EResource {
    E_STORABLE_DECLARE(ERAudioStream)

public:
    ERAudioStream() : mStream(nullptr), mStart(0), mLast(0) {}

    EStream* GetStream() const { return mStream; }
    u32      GetStart() const { return mStart; }
    u32      GetLast() const { return mLast; }           // start + size - 1

private:
    friend class EAudioStreamSet;
    EStream* mStream;
    u32      mStart;
    u32      mLast;
};

extern EShaderSet            gShaderSet;
extern ETextureSet           gTextureSet;
extern EAnimationSet         gAnimationSet;
extern EModelSet             gModelSet;
extern ECharacterSet         gCharacterSet;
extern EDatasetSet           gDatasetSet;
extern EQuickDataSet         gQuickDataSet;
extern EFlashSet             gFlashSet;
extern EEmitterSet           gEmitterSet;
extern EEffectsAttachmentSet gEffectsAttachmentSet;
extern EEffectsEmitterSet    gEffectsEmitterSet;
extern EEffectsSequencerSet  gEffectsSequencerSet;
extern EFontSet              gFontSet;
extern EQuillTreeSetSet      gQuillTreeSetSet;
extern EAudioStreamSet       gAudioStreamSet;
extern EMovieSet             gMovieSet;
extern EBinarySet            gBinarySet;
extern EAmbientScoreSet      gAmbientScoreSet;
extern ESoundTrackDataSet    gSoundTrackDataSet;
extern ESoundEventSet        gSoundEventSet;
