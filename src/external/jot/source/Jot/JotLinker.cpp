// The loader (see JotLinker.h).
#include "JotLinker.h"

#include <cstring>
#include <new>

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotAnimation.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotMemoryPool.h"
#include "JotUpdate.h"
#include "movie/JotImage.h"
#include "movie/JotLoadedFile.h"

namespace jotlinker {

// A request to show a movie in an instance: counted, newest first in the list. The load holds a reference
// to the record and one to the target.
struct PendingLoad {
    u32            count;
    JotLoadedFile* file;
    JotCIH*        target;
    u32            done;
    PendingLoad*   next;
};

struct Linker {
    PendingLoad*    pending = nullptr;
    JotLoadedFile** active = room;   // movies linked since the last activation, each once
    u32             activeCount = 0;
    u32             activeCapacity = 2;
    JotLoadedFile*  room[2] = {nullptr, nullptr};
};
Linker gLinker;

void Drop(PendingLoad* load)
{
    if (--load->count != 0)
        return;
    load->file->Release();
    load->target->Release(JOT_HERE);
    JotPoolFree(load, sizeof(PendingLoad));
}

// Takes the first pending load that targets the instance out of the list and drops it.
bool CancelFirst(const JotCIH* instance)
{
    for (PendingLoad** link = &gLinker.pending; *link; link = &(*link)->next)
        if ((*link)->target == instance) {
            PendingLoad* load = *link;
            *link = load->next;
            Drop(load);
            return true;
        }
    return false;
}

void EmptyActivations()
{
    // A record whose last reference this is may unload other movies: the list is taken first.
    while (gLinker.activeCount > 0) {
        JotLoadedFile* file = gLinker.active[--gLinker.activeCount];
        gLinker.active[gLinker.activeCount] = nullptr;
        file->Release();
    }
}

// The target becomes the root instance of the movie: new instance data holding the record, type 18, before
// its first frame.
void Show(PendingLoad* load)
{
    JotLoadedFile* file = load->file;
    JotCIH* target = load->target;
    JotTimelineInst* data = static_cast<JotTimelineInst*>(JotCharacterInst::Create(JotLayout::kMovie));
    data->character = file->MovieAddress();
    data->file = file;
    file->AddRef();
    if (JotGetScriptVersion() == 0)
        JotSetScriptVersion(JotImageScriptVersion(JotImageView(file->Image(), file->ImageSize())));
    target->ClearCIH(true);
    target->SetData(data);
    target->SetType(kJotTypeMovie);
    target->SetDefined(true);
    data->currentFrame = -1;
    data->flags |= kJotTimelineLoadPending;
    target->Tick();
    load->done = 1;
    if (gJotCallbacks.FileLoadedNotify)
        gJotCallbacks.FileLoadedNotify(file->Name().c_str(), target->Name().c_str());
    JotRecordMovie(file->Name().c_str());
}

}   // namespace jotlinker

using jotlinker::gLinker;

JotCIH* JotLinker::ResolveTarget(const JotNativeString& target)
{
    JotActionInterpreter* interpreter = JotGetInterpreter();
    JotValue* root = JotGetLevel(0);
    if (!interpreter || !root)
        return nullptr;
    JotValue* at = interpreter->_getVariable(root, nullptr, target, 1, 1, 0);
    return at && at->IsInstance() ? static_cast<JotCIH*>(at) : nullptr;
}

void JotLinker::Load(const JotNativeString& movie, const JotNativeString& target)
{
    JotCIH* placeholder = ResolveTarget(target);
    if (!placeholder)
        return;
    placeholder->AddRef(JOT_HERE);   // held while its old contents go
    JotLoadedFile* file = nullptr;
    if (movie.Length() != 0) {
        file = JotLoadedFile::FindLinked(movie.c_str());
        if (file)
            Activate(file);
        else
            file = JotLoadedFile::FindOrCreate(movie.c_str());
    }
    placeholder->ClearCIH(true);
    placeholder->SetType(kJotTypeLevelPlaceholder);
    placeholder->SetData(nullptr);
    while (jotlinker::CancelFirst(placeholder)) {
    }
    if (file) {
        auto* load = static_cast<jotlinker::PendingLoad*>(JotPoolAlloc(sizeof(jotlinker::PendingLoad)));
        *load = {1, file, placeholder, 0, gLinker.pending};   // the lookup's and the hold's references
        gLinker.pending = load;
    } else {
        placeholder->Release(JOT_HERE);
    }
}

void JotLinker::Activate(JotLoadedFile* record)
{
    for (u32 i = 0; i < gLinker.activeCount; ++i)
        if (gLinker.active[i] == record)
            return;
    if (gLinker.activeCount == gLinker.activeCapacity) {
        const u32 capacity = gLinker.activeCapacity * 2;
        JotLoadedFile** grown = new JotLoadedFile*[capacity];
        std::memcpy(grown, gLinker.active, sizeof(JotLoadedFile*) * gLinker.activeCount);
        if (gLinker.active != gLinker.room)
            delete[] gLinker.active;
        gLinker.active = grown;
        gLinker.activeCapacity = capacity;
    }
    record->AddRef();
    gLinker.active[gLinker.activeCount++] = record;
}

void JotLinker::Update()
{
    JotLoadedFile::Advance();
    for (u32 a = 0; a < gLinker.activeCount; ++a) {
        JotLoadedFile* file = gLinker.active[a];
        // Showing a movie clears the target, which may cancel other loads: the search starts again from the
        // newest load each time, and the done flag keeps a load from being shown twice.
        for (;;) {
            jotlinker::PendingLoad* load = gLinker.pending;
            while (load && (load->done || load->file != file))
                load = load->next;
            if (!load)
                break;
            ++load->count;
            jotlinker::Show(load);
            jotlinker::Drop(load);
        }
    }
    if (JotAnimationPoolData* player = JotGetPlayerObject())
        player->RunActionQueue();
    jotlinker::EmptyActivations();
}

void JotLinker::CancelFor(const JotCIH* instance) { jotlinker::CancelFirst(instance); }

void JotLinker::Destroy()
{
    while (jotlinker::PendingLoad* load = gLinker.pending) {
        gLinker.pending = load->next;
        jotlinker::Drop(load);
    }
    jotlinker::EmptyActivations();
    if (gLinker.active != gLinker.room)
        delete[] gLinker.active;
    gLinker.active = gLinker.room;
    gLinker.activeCapacity = 2;
}

u32 JotLinker::PendingCount()
{
    u32 n = 0;
    for (jotlinker::PendingLoad* load = gLinker.pending; load; load = load->next)
        ++n;
    return n;
}

u32 JotLinker::ActivationCount() { return gLinker.activeCount; }
