// The script Sound (see JotSound.h).
#include "JotSound.h"

#include "Jot.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotCollector.h"
#include "JotMemberNames.h"
#include "JotTimeline.h"
#include "base/e_endian.h"
#include "movie/JotImage.h"
#include "sdk_memory.h"

namespace jotsound {



// The ids start at 1 and index both gMethods and kFunctions, so slot 0 of each stays null. They
// must agree with the ids that kJotSoundNames gives.
enum : u32 { kAttachSound = 1, kStart = 2, kStop = 3, kMethodCount = 3 };
// A sound character's game handle, filled in when its movie was relocated.
constexpr u32 kSoundHandleAt = 0x08;

JotNativeFunction* gMethods[kMethodCount + 1] = {};

// Follows a 32-bit address word stored in the movie image; zero stands for no pointer and becomes
// null.
const u8* Ptr(const u8* word)
{
    const u32 address = EBE::Read32(word);
    return address ? static_cast<const u8*>(FromAddr32(address)) : nullptr;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

bool SameIgnoringCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (Lower(*a) != Lower(*b))
            return false;
    // The loop ends when either text does, so the names match only if both are at their
    // terminator: "Ding" against "dingo" compares 0 with 'o' and fails.
    return *a == *b;
}

// Checks the type before the cast, because the receiver arrives as a plain value. On null the
// methods do nothing and still answer undefined.
JotSound* ThisSound(JotValue* self)
{
    return self && self->IsDefined() && self->GetType() == kJotTypeSound ? static_cast<JotSound*>(self) : nullptr;
}

JotValue* AttachSound(JotValue* self, int argc)
{
    JotSound* sound = ThisSound(self);
    JotValue* name = JotNativeArgument(0);
    if (sound && argc >= 1 && name) {
        JotNativeString text;
        name->toString(text);
        sound->Attach(text);
    }
    return JotUndefined();
}

JotValue* Start(JotValue* self, int)
{
    if (JotSound* sound = ThisSound(self))
        sound->Start();
    return JotUndefined();
}

JotValue* Stop(JotValue*, int) { return JotUndefined(); }

// The order must follow the enum, as objectMemberLookup picks the function by id.
const JotNativeFunctionPtr kFunctions[kMethodCount + 1] = {nullptr, AttachSound, Start, Stop};

}   // namespace jotsound


JotSound* JotSound::Create(JotValue* target)
{
    JotSound* sound = new JotSound();
    if (target && target->IsInstance()) {
        sound->mTarget = static_cast<JotCIH*>(target);
        sound->mTarget->AddRef(JOT_HERE);
    }
    return sound;
}

// The counted reference keeps the instance's cell but does not promise that its data is still
// there, so each call tests both again.
const u8* JotSound::Movie() const
{
    if (!mTarget || !mTarget->IsDefined() || !mTarget->Data())
        return nullptr;
    const u8* character = mTarget->Data()->character;
    // A movie root's record is the movie itself; any other instance's names its movie.
    return mTarget->GetType() == kJotTypeMovie ? character : JotTimeline::MovieOf(character);
}

void JotSound::Attach(const JotNativeString& name)
{
    const u8* movie = Movie();
    if (!movie)
        return;
    const s32 count = EBE::ReadS32(movie + JotLayout::kMovieExportCount);
    const u8* exports = jotsound::Ptr(movie + JotLayout::kMovieExports);
    for (s32 e = 0; exports && e < count; ++e) {
        const u8* record = exports + JotLayout::kExportSize * u32(e);
        const char* exportName = reinterpret_cast<const char*>(jotsound::Ptr(record));
        if (!exportName || !jotsound::SameIgnoringCase(exportName, name.c_str()))
            continue;
        const s32 index = EBE::ReadS32(record + 4);   // negated once its init actions ran
        // A negative index still names its character: -7 looks up character 7.
        const u8* character = JotTimeline::CharacterAt(movie, index < 0 ? -index : index);
        // The type is tested before the handle is read, because the word at that offset is a game
        // handle only in a sound character.
        if (character && EBE::Read32(character + JotLayout::kCharType) == JotLayout::kSound) {
            mSound = EBE::Read32(character + jotsound::kSoundHandleAt);
            // Takes the export's own spelling, not the script's, so the host gets the name as the
            // movie has it.
            mExportName = JotNativeString(exportName);
            mAttached = true;
        }
        // The first match ends the search even when it is no sound; a later export of the same
        // name is not tried.
        return;
    }
}

void JotSound::Start()
{
    // Movie() is called only to learn whether the instance is live; the handle and name come from
    // Attach.
    if (mAttached && Movie() && gJotCallbacks.SoundCommand)
        gJotCallbacks.SoundCommand(mSound, mExportName.c_str());
}

JotValue* JotSound::objectMemberLookup(const JotNativeString& name)
{
    const JotMemberName* entry = kJotSoundNames.Lookup(name.c_str(), name.Length());
    // The range check keeps an id outside the method table from indexing the two arrays.
    if (!entry || entry->id < 1 || entry->id > jotsound::kMethodCount)
        return JotObject::objectMemberLookup(name);
    // A reference to the slot, so the assignment below fills the cache shared by every Sound. The
    // lock count and the reference hold the method until CleanNativeFunctions.
    JotNativeFunction*& cache = jotsound::gMethods[entry->id];
    if (!cache) {
        cache = JotNativeFunction::Create(jotsound::kFunctions[entry->id]);
        cache->SetLockCount(1);
        cache->AddRef(JOT_HERE);
    }
    return cache;
}

void JotSound::ReleaseTarget()
{
    if (JotCIH* target = mTarget) {
        // Cleared before the release, so that a call coming back here during Release finds no
        // target and cannot release it twice.
        mTarget = nullptr;
        target->Release(JOT_HERE);
    }
}

void JotSound::DestroyGCPointers()
{
    ReleaseTarget();
    JotObject::DestroyGCPointers();
}

void JotSound::MarkGCPointers()
{
    JotObject::MarkGCPointers();
    JotMarkReference(this, mTarget, "target");
}

// In the collector's sweep the target was let go through DestroyGCPointers already.
JotSound::~JotSound()
{
    if (!gJotSweepInProgress)
        ReleaseTarget();
}

void JotSound::CleanNativeFunctions()
{
    for (JotNativeFunction*& cache : jotsound::gMethods)
        if (cache) {
            // Undoes the lock and the reference taken in objectMemberLookup. The emptied slot
            // makes the next lookup create the method afresh.
            cache->SetLockCount(0);
            cache->Release(JOT_HERE);
            cache = nullptr;
        }
}
