// The engine's resource sets: one static set object per resource kind.
//
// Each set names the heap its resources' memory comes from (GetHeap), whether unused resources stay cached
// until a heap purges them (KeepUnused), and how a resource of its kind is made from the archive stream
// standing at its payload (Create). The System initialises them at start-up in a fixed order, which also
// sizes each table by the set's name (EResourceSet::Init), and shuts them down at exit.
//
// A resource kind's reader lives in the kind's module, above the resource system, so the module installs it
// in the kind's set at start-up (`EKindSet::SetReader`; the System installs every kind's reader before it
// initialises the sets). A set without a reader makes nothing: a load from it answers null.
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

    // Makes a resource of the set's kind from the archive stream standing at its payload of `size` bytes;
    // runs on the Resource Loader thread.
    typedef EResource* (*Reader)(EKindSet& set, EStream* stream, u32 size, u32 id);

    EHeap*     GetHeap() override;
    bool       KeepUnused(EResource*) override { return mKeepUnused; }
    EResource* Create(EStream* stream, u32 size, u32 id) override;   // the reader's resource, or null
    void       SetReader(Reader reader) { mReader = reader; }
    Reader     GetReader() const { return mReader; }

private:
    HeapAccessor mHeapOf;
    bool         mKeepUnused;
    Reader       mReader = nullptr;
};

// The reader of a kind whose objects read their own payload through EStorable::ReadFromFile: a new object
// (its class's operator new chooses the memory) with the id, read from the stream.
template <class Kind> EResource* EReadStorableKind(EKindSet&, EStream* stream, u32, u32 id)
{
    Kind* resource = new Kind();
    if (!resource)
        return nullptr;
    resource->SetId(id);
    if (stream)
        resource->ReadFromFile(*stream);
    return resource;
}

// The reader of a kind whose objects read their payload through `ReadPayload (stream, size)`, or
// `ReadPayload (stream)` when the payload's own header gives its size: a new object (its class's operator
// new chooses the memory) with the id, read from the stream. The object is answered even when its payload
// did not read, as every kind's set does.
template <class Kind> EResource* EReadPayloadKind(EKindSet&, EStream* stream, u32 size, u32 id)
{
    Kind* resource = new Kind();
    if (!resource)
        return nullptr;
    resource->SetId(id);
    if constexpr (requires { resource->ReadPayload(stream, size); })
        resource->ReadPayload(stream, size);
    else
        resource->ReadPayload(stream);
    return resource;
}

#define E_KIND_SET(Class)                                                                                    \
    class Class : public EKindSet {                                                                          \
    public:                                                                                                  \
        Class();                                                                                             \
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
E_KIND_SET(ELevelSet);               // "levels": ResourceHeap; the scene's level files

#undef E_KIND_SET

// "quickdatas": VMHeap, cached. The game selects which section of a quick-data image is read.
class EQuickDataSet : public EKindSet {
public:
    EQuickDataSet();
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
// movie the set creates.
class EMovieSet : public EKindSet {
public:
    EMovieSet();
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
extern ELevelSet             gLevelSet;
