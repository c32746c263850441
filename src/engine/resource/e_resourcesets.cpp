// The engine's resource-set objects: heaps, caching, the audio-stream and data-set sets.
#include "resource/e_resourcesets.h"

#include <new>

#include "io/e_stream.h"
#include "graphics/e_shaderpass.h"
#include "memory/e_heap.h"
#include "resource/e_resourceloader.h"

// Binds each resource kind to the heap, caching rule and maker that the general set code in
// EResourceSet works with. A load that reaches Create goes to the reader installed in the kind's
// set, except for audio streams, whose set builds a record of where the data lie. The data-set set
// puts an on/off switch in front of the base lookups and reference counting. The set objects are
// statics that link themselves into the list of constructed sets, and they need a reader and Init
// before they can load.
E_STORABLE_DEFINE(ERAudioStream, EResource, 0)

EHeap* EKindSet::GetHeap()
{
    // The accessor is called on every request instead of storing a heap at construction, because
    // the static sets are constructed before main. The base's Alloc and Free both come through
    // here, so it must answer the same heap for as long as a block lives.
    return mHeapOf();
}

EResource* EKindSet::Create(EStream* stream, u32 size, u32 id)
{
    return mReader ? mReader(*this, stream, size, id) : nullptr;
}

// The last argument decides what the final Release does: true leaves the resource in the table on
// the purge list, false removes and destroys it.
EShaderSet::EShaderSet() : EKindSet("shaders", &EShaderPass::GetHeap, true) {}
ETextureSet::ETextureSet() : EKindSet("textures", &EHeap::GetTextureHeap, true) {}
EAnimationSet::EAnimationSet() : EKindSet("animations", &EHeap::GetVMHeap, true) {}
EModelSet::EModelSet() : EKindSet("models", &EHeap::GetModelHeap, true) {}
ECharacterSet::ECharacterSet() : EKindSet("characters", &EHeap::GetResourceHeap, true) {}
EFlashSet::EFlashSet() : EKindSet("flashes", &EHeap::GetVMHeap, true) {}
EEmitterSet::EEmitterSet() : EKindSet("emitters", &EHeap::GetResourceHeap, true) {}
EEffectsAttachmentSet::EEffectsAttachmentSet() : EKindSet("effectsAttachments", &EHeap::GetResourceHeap, true) {}
EEffectsEmitterSet::EEffectsEmitterSet() : EKindSet("effectsEmitters", &EHeap::GetResourceHeap, false) {}
EEffectsSequencerSet::EEffectsSequencerSet() : EKindSet("effectsSequencers", &EHeap::GetResourceHeap, false) {}
EFontSet::EFontSet() : EKindSet("fonts", &EHeap::GetResourceHeap, false) {}
EQuillTreeSetSet::EQuillTreeSetSet() : EKindSet("quilltreesets", &EHeap::GetVMHeap, true) {}
EBinarySet::EBinarySet() : EKindSet("binaries", &EHeap::GetVMHeap, false) {}
EAmbientScoreSet::EAmbientScoreSet() : EKindSet("ambientscores", &EHeap::GetVMHeap, true) {}
ESoundTrackDataSet::ESoundTrackDataSet() : EKindSet("soundtrackdatas", &EHeap::GetResourceHeap, true) {}
// This name has no entry in the capacity table, so Init with it reserves the default 16 entries,
// against 800 for "textures".
ESoundEventSet::ESoundEventSet() : EKindSet("soundevents", &EHeap::GetAudioHeap, true) {}
ELevelSet::ELevelSet() : EKindSet("levels", &EHeap::GetResourceHeap, false) {}

EQuickDataSet::EQuickDataSet() : EKindSet("quickdatas", &EHeap::GetVMHeap, true), mSelectedSection(0) {}

void EQuickDataSet::SetSection(u32 section)
{
    // Resident images hold the old section: none may be revived from the cache.
    PurgeAll();
    // Only unreferenced resources are on the purge list, so an image somebody still holds stays
    // resident with the section it was read with.
    mSelectedSection = section;
}

EMovieSet::EMovieSet() : EKindSet("movies", &EHeap::GetResourceHeap, false), mMovieWord(0)
{
    mKeepArchiveOpen = 1;
}

// ---- Audio streams ------------------------------------------------------------------------------------

EAudioStreamSet::EAudioStreamSet() : EKindSet("audiostreams", &EHeap::GetResourceHeap, false)
{
    // Each ERAudioStream keeps the archive's stream pointer and is read after Create has returned.
    mKeepArchiveOpen = 1;
}

EResource* EAudioStreamSet::Create(EStream* stream, u32 size, u32 id)
{
    if (!stream)
        return nullptr;
    ERAudioStream* audio = new ERAudioStream();
    if (!audio)
        return nullptr;
    audio->SetId(id);
    audio->mStream = stream;
    // The position must be taken before the seek below moves the stream.
    audio->mStart = stream->Tell();
    // Inclusive end: a start of 4096 and a size of 100 give 4195.
    audio->mLast = audio->mStart + size - 1;
    // Nothing is read now: the stream is only moved past the data.
    stream->Seek(s32(size), 1);
    return audio;
}

// ---- Data sets ----------------------------------------------------------------------------------------

EResource* const EDatasetSet::kPlaceholder = reinterpret_cast<EResource*>(uintptr_t(1));
bool             EDatasetSet::sEnabled = true;

EDatasetSet::EDatasetSet() : EKindSet("datasets", &EHeap::GetResourceHeap, true), mReadValue(-1.0f) {}

EResource* EDatasetSet::LoadByName(const char* name)
{
    return sEnabled ? GetAndWaitByName(name) : kPlaceholder;
}

EResource* EDatasetSet::GetByName(const char* name)
{
    return sEnabled ? EResourceSet::GetByName(name) : kPlaceholder;
}

// Not virtual in the base: a call through an EResourceSet pointer skips the switch. The same holds
// for FindByName, PreloadByName, AddRef and Release.
EResource* EDatasetSet::FindById(u32 id)
{
    return sEnabled ? EResourceSet::FindById(id) : kPlaceholder;
}

EResource* EDatasetSet::FindByName(const char* name)
{
    return sEnabled ? EResourceSet::FindByName(name) : kPlaceholder;
}

bool EDatasetSet::PreloadByName(const char* name)
{
    return sEnabled ? EResourceSet::PreloadByName(name) : true;
}

void EDatasetSet::AddRef(EResource* resource)
{
    // The base writes the count through the pointer, and the placeholder is the bare address 1,
    // with no object behind it.
    if (resource && resource != kPlaceholder)
        EResourceSet::AddRef(resource);
}

void EDatasetSet::Release(EResource* resource, bool allowKeep)
{
    if (resource && resource != kPlaceholder)
        EResourceSet::Release(resource, allowKeep);
}

EResource* EDatasetSet::LoadIfAbsent(const char* name)
{
    // Adds no reference, and a data set that is cached but unreferenced counts as absent. While
    // data sets are off the placeholder is found here, so nothing is purged.
    if (EResource* found = FindByName(name))
        return found;
    gResourceLoader->PurgeAllSets();
    // Unlike the lookup above, this takes a reference, or queues the load and answers null.
    return GetByName(name);
}

// ---- The set objects, in the order start-up initialises them ------------------------------------------

EShaderSet            gShaderSet;
ETextureSet           gTextureSet;
EAnimationSet         gAnimationSet;
EModelSet             gModelSet;
ECharacterSet         gCharacterSet;
EDatasetSet           gDatasetSet;
EQuickDataSet         gQuickDataSet;
EFlashSet             gFlashSet;
EEmitterSet           gEmitterSet;
EEffectsAttachmentSet gEffectsAttachmentSet;
EEffectsEmitterSet    gEffectsEmitterSet;
EEffectsSequencerSet  gEffectsSequencerSet;
EFontSet              gFontSet;
EQuillTreeSetSet      gQuillTreeSetSet;
EAudioStreamSet       gAudioStreamSet;
EMovieSet             gMovieSet;
EBinarySet            gBinarySet;
EAmbientScoreSet      gAmbientScoreSet;
ESoundTrackDataSet    gSoundTrackDataSet;
ESoundEventSet        gSoundEventSet;
// Each constructor links its set at the head of the list, so a walk from GetFirstSet meets this
// one before the others defined above.
ELevelSet             gLevelSet;
