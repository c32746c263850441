/*
 * Ticks the sound script threads and passes volume changes on to their voices. The thread table
 * owns the thread objects in fixed slots, while a circular list linked through the threads
 * themselves says which of them run in a tick. Update walks that list with a shared cursor, which
 * RemoveFromRunList moves on, so a script may leave the list during its own run. Changes of
 * category volume or duck value walk the same list to refresh voices. Init has to come before
 * Update, which does nothing until then.
 */
#include "audio/soundengine.h"

#include "audio/soundeventfields.h"

SoundEngine* gSoundEngine = nullptr;

void SoundCategory::SetVolume(s32 volume)
{
    mVolume = volume;
    // Reaches threads through the run list, so a thread that is off the list is not refreshed
    // here.
    for (SoundScriptThread* t = mEngine->FirstRunning(); t; t = mEngine->NextRunning(t))
        if (SoundEventFields::Category(*t->GetEvent()) == mNumber && mEngine->GetThreads().Holds(t))
            t->UpdateVoice();
}

// ---- The thread table ----

SoundScriptThread* SoundThreadTable::FindThread(ERSoundEvent* event, bool create)
{
    for (SoundScriptThread* t : mSlots)
        if (t && t->GetEvent() == event) {
            // A hit moves the index on too, so where the next new thread goes depends on lookups
            // as well as on creations.
            mRoundRobin = (mRoundRobin + 1) % kSlots;
            return t;
        }
    if (!create || !event)
        return nullptr;
    // Tries each slot once, starting at the round-robin index and wrapping from 63 to 0. With no
    // free slot the index ends where it began and the caller gets null.
    for (u32 tried = 0; tried < kSlots; ++tried) {
        const u32 slot = mRoundRobin;
        mRoundRobin = (mRoundRobin + 1) % kSlots;
        if (!mSlots[slot]) {
            mSlots[slot] = new SoundScriptThread(mEngine, event);
            return mSlots[slot];
        }
    }
    return nullptr;
}

bool SoundThreadTable::Contains(const ERSoundEvent* event) const
{
    for (const SoundScriptThread* t : mSlots)
        if (t && t->GetEvent() == event)
            return true;
    return false;
}

// Compares addresses and never reads through `thread`, so the pointer need not refer to a live
// object.
bool SoundThreadTable::Holds(const SoundScriptThread* thread) const
{
    for (const SoundScriptThread* t : mSlots)
        if (t && t == thread)
            return true;
    return false;
}

// Empties the slot without deleting the thread; the object remains the caller's concern.
void SoundThreadTable::RemoveThread(const SoundScriptThread* thread)
{
    for (SoundScriptThread*& t : mSlots)
        if (t == thread)
            t = nullptr;
}

void SoundThreadTable::ResetAll()
{
    for (SoundScriptThread* t : mSlots)
        if (t)
            t->Reset();
}

void SoundThreadTable::PauseAll(s32 category)
{
    for (SoundScriptThread* t : mSlots)
        if (t && (category == -1 || SoundEventFields::Category(*t->GetEvent()) == category))
            t->Pause();
}

void SoundThreadTable::ResumeAll(s32 category)
{
    for (SoundScriptThread* t : mSlots)
        if (t && (category == -1 || SoundEventFields::Category(*t->GetEvent()) == category))
            t->Resume();
}

// The slot must be occupied. The hook runs first, while the thread can still name its event; the
// reset and the emptying of the slot come before the delete.
void SoundThreadTable::DeleteSlot(u32 slot, ForgetEventHook forget, void* context)
{
    SoundScriptThread* t = mSlots[slot];
    if (forget)
        forget(context, t->GetEvent());
    t->Reset();
    mSlots[slot] = nullptr;
    delete t;
}

// Idle threads all go in the first pass. The second removes running ones, from the round-robin
// index onwards, until 32 are left: with 10 idle and 40 running, it deletes 8.
void SoundThreadTable::Purge(ForgetEventHook forget, void* context)
{
    u32 running = 0;
    for (u32 slot = 0; slot < kSlots; ++slot) {
        if (!mSlots[slot])
            continue;
        if (mSlots[slot]->IsRunning())
            ++running;
        else
            DeleteSlot(slot, forget, context);
    }
    for (u32 step = 0; running > kRunningAfterPurge && step < kSlots; ++step) {
        const u32 slot = (mRoundRobin + step) % kSlots;
        if (!mSlots[slot])
            continue;
        DeleteSlot(slot, forget, context);
        --running;
    }
}

SoundDuckLevels SoundThreadTable::ComputeDuckLevels() const
{
    SoundDuckLevels levels;
    for (const SoundScriptThread* t : mSlots) {
        if (!t || !t->IsRunning())
            continue;
        const ERSoundEvent& e = *t->GetEvent();
        levels.AddRunningEvent(SoundEventFields::Priority(e), SoundEventFields::DuckFlags(e),
                               SoundEventFields::Silence(e));
    }
    return levels;
}

void SoundThreadTable::DeleteAll()
{
    for (SoundScriptThread*& t : mSlots) {
        // The slot is emptied before the delete, so a lookup made during destruction no longer
        // finds the thread.
        SoundScriptThread* thread = t;
        t = nullptr;
        delete thread;
    }
}

u32 SoundThreadTable::CountThreads() const
{
    u32 n = 0;
    for (const SoundScriptThread* t : mSlots)
        n += t ? 1 : 0;
    return n;
}

u32 SoundThreadTable::CountRunning() const
{
    u32 n = 0;
    for (const SoundScriptThread* t : mSlots)
        n += (t && t->IsRunning()) ? 1 : 0;
    return n;
}

// ---- The engine ----

SoundEngine::SoundEngine() : mThreads(this)
{
    // An empty list is the head linked to itself, which lets insertion and removal work without
    // null checks on neighbours.
    mRunList.prev = &mRunList;
    mRunList.next = &mRunList;
}

SoundEngine::~SoundEngine()
{
    mThreads.DeleteAll();
    for (auto& [number, category] : mCategories)
        delete category;
    // Withdraws the global only if it still points here, so another engine published since then
    // stays in place.
    if (gSoundEngine == this)
        gSoundEngine = nullptr;
}

bool SoundEngine::Init(SoundPlayer* player)
{
    mGroups.Clear();
    gSoundEngine = this;
    mPlayer = player;
    mClockEnabled = true;
    // Steps the time rather than setting it: the first Init takes it from 0 to 1, and a repeated
    // one carries on from the current value.
    ++mTime;
    mUpdateEnabled = true;
    return true;
}

bool SoundEngine::Shutdown()
{
    mThreads.ResetAll();
    mThreads.DeleteAll();
    for (auto& [number, category] : mCategories)
        delete category;
    // Without this the destructor would delete the same categories again. Pointers handed out by
    // GetCategory end here too.
    mCategories.clear();
    mClockEnabled = false;
    return true;
}

void SoundEngine::Update()
{
    if (!mUpdateEnabled)
        return;
    if (mClockEnabled)
        ++mTime;
    mCursor = mRunList.next;
    while (mCursor != &mRunList) {
        SoundRunLink* node = mCursor;
        SoundScriptThread* thread = node->thread;
        if (mThreads.Holds(thread))
            thread->Run();
        // If the run took the thread off the list, the cursor has already moved and `node` may be
        // gone, so it is not read. With A, B, C listed and A leaving, the cursor stands at B and
        // must not be advanced again.
        if (mCursor == node)        // the run left it on the list
            mCursor = node->next;
    }
    mCursor = nullptr;
}

// The engine keeps ownership of the category it returns; callers must not delete it.
SoundCategory* SoundEngine::GetCategory(s32 category)
{
    auto it = mCategories.find(category);
    if (it != mCategories.end())
        return it->second;
    SoundCategory* made = new SoundCategory(this, category);
    mCategories.emplace(category, made);
    return made;
}

s32 SoundEngine::GetCategoryVolume(s32 category) const
{
    auto it = mCategories.find(category);
    return it != mCategories.end() ? it->second->GetVolume() : 1024;
}

bool SoundEngine::RequestSourceParameter(s32 object, s32 index, s32* value) const
{
    return mSourceParameter && mSourceParameter(object, index, value);
}

void SoundEngine::SetDuckValue(const SoundScriptThread* thread, s32 value)
{
    // A value of 0 removes the thread's entry, so the global value falls back to the largest of
    // the others.
    mDuckValues.Set(thread, value);
    mDuckValue = mDuckValues.Global();
    RefreshVoices();
}

void SoundEngine::ClearDuckValues()
{
    mDuckValues.Clear();
    mDuckValue = 0;
    RefreshVoices();
}

void SoundEngine::RefreshVoices()
{
    u32 n = 0;
    // The count limits the walk to 64 steps, the most threads the table can hold.
    for (SoundScriptThread* t = FirstRunning(); t && n < SoundThreadTable::kSlots; t = NextRunning(t), ++n)
        t->UpdateVoice();
}

void SoundEngine::ReportError(const SoundScriptThread* thread, const char* message) const
{
    if (mErrorHook)
        mErrorHook(thread, message);
}

void SoundEngine::AddToRunList(SoundScriptThread* thread)
{
    // Unlinking first keeps a thread from being linked twice; one already listed moves to the end.
    RemoveFromRunList(thread);
    SoundRunLink* link = &thread->mLink;
    link->prev = mRunList.prev;
    link->next = &mRunList;
    mRunList.prev->next = link;
    mRunList.prev = link;
}

void SoundEngine::RemoveFromRunList(SoundScriptThread* thread)
{
    SoundRunLink* link = &thread->mLink;
    // A null `prev` marks a thread that is not on the list, so removing it again does nothing.
    if (!link->prev)
        return;
    if (mCursor == link)
        mCursor = link->next;
    link->prev->next = link->next;
    link->next->prev = link->prev;
    link->prev = nullptr;
    link->next = nullptr;
}

SoundScriptThread* SoundEngine::FirstRunning() const
{
    return mRunList.next != &mRunList ? mRunList.next->thread : nullptr;
}

SoundScriptThread* SoundEngine::NextRunning(const SoundScriptThread* thread) const
{
    // A thread that has left the list has a null `next`, which ends the caller's walk.
    const SoundRunLink* next = thread->mLink.next;
    return (next && next != &mRunList) ? next->thread : nullptr;
}

u32 SoundEngine::CountRunList() const
{
    u32 n = 0;
    for (const SoundRunLink* l = mRunList.next; l != &mRunList; l = l->next)
        ++n;
    return n;
}
