// Loaded-file records and their list (see JotLoadedFile.h).
#include "JotLoadedFile.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Jot.h"
#include "JotImage.h"
#include "JotLinker.h"
#include "JotMemoryPool.h"
#include "JotMovieCheck.h"
#include "JotRelocate.h"
#include "JotUpdate.h"
#include "base/e_endian.h"
#include "sdk_memory.h"

namespace jotloadedfile {

// Keeps a list of reference-counted movie records and takes them from request through delivery and
// linking to unloading. Advance asks the host for files and links a movie once its imports are
// linked; OnDataLoaded receives the answer, checks and relocates the image, and has TakeImports
// find or create the records it names. Those references live in the image itself, as words holding
// record addresses, so they can be read only from kPresent on and must be dropped before the image
// goes back. Lookup and FindOrCreate give their caller a reference to release.
JotLoadedFile* gHead = nullptr;   // the newest record

// Both sides of a name comparison go through this, so "ui\Menu" and "UI/menu" name the same movie.
char Folded(char c)
{
    if (c >= 'a' && c <= 'z')
        return char(c - 'a' + 'A');
    return c == '\\' ? '/' : c;
}

// The exporting movie's record for an import, as the link pass asks for it.
const u8* ImportSource(u32 import, void* context)
{
    const JotLoadedFile* self = static_cast<const JotLoadedFile*>(context);
    if (self->ImportsItself(import))
        return self->MovieAddress();
    const JotLoadedFile* file = self->ImportedFile(import);
    return file && file->GetState() >= JotLoadedFile::kPresent ? file->MovieAddress() : nullptr;
}

}   // namespace jotloadedfile

using jotloadedfile::gHead;

namespace jotloadedfile {

// An import word whose low bit is set names its record without holding it: the import closes a ring of
// movies importing from each other, which would otherwise hold each other for ever.
constexpr u32 kWeakImport = 1;

}   // namespace jotloadedfile

JotLoadedFile* JotLoadedFile::Create(const char* name)
{
    JotLoadedFile* record = new (JotPoolAlloc(sizeof(JotLoadedFile))) JotLoadedFile();
    record->mName.Assign(name);
    return record;
}

void JotLoadedFile::Release()
{
    // A count already at zero goes straight to Destroy, so the decrement cannot wrap. The record
    // may be gone when this returns.
    if (mCount == 0 || --mCount == 0)
        Destroy();
}

void JotLoadedFile::DropLoad()
{
    if (mLoads > 0)
        --mLoads;
    Release();
}

void JotLoadedFile::Unlist()
{
    if (!mListed)
        return;
    // Walks the links rather than the records, so removing the head and removing a later record
    // are the same assignment.
    for (JotLoadedFile** link = &gHead; *link; link = &(*link)->mNext)
        if (*link == this) {
            *link = mNext;
            break;
        }
    mNext = nullptr;
    mListed = false;
}

void JotLoadedFile::Destroy()
{
    // Leaving the list first keeps the loop below from visiting this record.
    Unlist();
    // The movies whose imports name this record without holding it forget it.
    for (JotLoadedFile* r = gHead; r; r = r->mNext)
        r->ForgetImport(this);
    if (mState >= kPresent && mImage) {
        // The import words are found through relocated pointers, so they are dropped before the
        // relocation is undone, and the host gets the file back only after that.
        DropImports();
        JotUnrelocateMovie(mImage, mImageSize, mMovieRecord);
        if (gJotCallbacks.ReleaseFile)
            gJotCallbacks.ReleaseFile(mHandle);
    }
    // Counterpart of the placement new in Create: the destructor is called by hand, then the pool
    // gets the same size back.
    this->~JotLoadedFile();
    JotPoolFree(this, sizeof(JotLoadedFile));
}

// ---- Imports ------------------------------------------------------------------------------------------------

u32 JotLoadedFile::ImportCount() const
{
    // Zero until the file is present, which keeps the loops over imports away from a missing
    // image. A count with the top bit set, such as 0xFFFFFFFF, also reads as zero.
    if (mState < kPresent || !mImage)
        return 0;
    JotImageView view(mImage, mImageSize);
    u32 count = 0;
    return view.Read32(mMovieRecord + JotLayout::kMovieImportCount, &count) && s32(count) > 0 ? count : 0;
}

u32 JotLoadedFile::ImportWordAt(u32 import) const
{
    JotImageView view(mImage, mImageSize);
    u32 imports = 0;
    if (!view.Read32(mMovieRecord + JotLayout::kMovieImports, &imports) || imports == 0)
        return 0;
    // The table pointer is a relocated address, so subtracting the image base gives an offset.
    // With the table at offset 0x200, import 2 has its run-time word at 0x200 + 32 + 12 = 0x22C. A
    // result of zero means there is no such word.
    const u32 at = imports - ToAddr32(mImage) + JotLayout::kImportSize * import + 12;
    u32 word = 0;
    return view.Read32(at, &word) ? at : 0;
}

JotLoadedFile* JotLoadedFile::ImportedFile(u32 import) const
{
    if (import >= ImportCount())
        return nullptr;
    const u32 at = ImportWordAt(import);
    const u32 word = at ? EBE::Read32(mImage + at) & ~jotloadedfile::kWeakImport : 0;
    return word ? static_cast<JotLoadedFile*>(FromAddr32(word)) : nullptr;
}

bool JotLoadedFile::HoldsImport(u32 import) const
{
    const u32 at = import < ImportCount() ? ImportWordAt(import) : 0;
    const u32 word = at ? EBE::Read32(mImage + at) : 0;
    // A word of 0x1000 is a held record, 0x1001 the same record merely named, and 0 no record.
    return word != 0 && !(word & jotloadedfile::kWeakImport);
}

// Depth-first search along the import words, weak ones included. The depth limit ends it when
// movies form a ring without the target; TakeImports passes the list length.
bool JotLoadedFile::Reaches(const JotLoadedFile* target, u32 depth) const
{
    if (this == target)
        return true;
    if (depth == 0)
        return false;
    const u32 count = ImportCount();
    for (u32 i = 0; i < count; ++i) {
        const JotLoadedFile* file = ImportedFile(i);
        if (file && file != this && file->Reaches(target, depth - 1))
            return true;
    }
    return false;
}

void JotLoadedFile::ForgetImport(const JotLoadedFile* file)
{
    const u32 count = ImportCount();
    // A held import is left alone, since clearing its word would lose a reference that DropImports
    // has to release.
    for (u32 i = 0; i < count; ++i)
        if (ImportedFile(i) == file && !HoldsImport(i))
            EBE::Write32(mImage + ImportWordAt(i), 0);
}

const char* JotLoadedFile::ImportName(u32 import) const
{
    const u32 at = import < ImportCount() ? ImportWordAt(import) : 0;
    // The run-time word is the last of the entry's four, so the name pointer lies 12 bytes before
    // it.
    const u32 nameWord = at ? EBE::Read32(mImage + at - 12) : 0;
    const u32 nameAt = nameWord ? nameWord - ToAddr32(mImage) : 0;
    u32 length = 0;
    if (!nameWord || !JotImageView(mImage, mImageSize).StringAt(nameAt, &length))
        return nullptr;
    return reinterpret_cast<const char*>(mImage + nameAt);
}

bool JotLoadedFile::ImportsItself(u32 import) const
{
    const char* name = ImportName(import);
    return name && NamesEqual(name, u32(std::strlen(name)), mName.c_str(), mName.Length());
}

bool JotLoadedFile::ImportsReady() const
{
    const u32 count = ImportCount();
    for (u32 i = 0; i < count; ++i) {
        if (ImportsItself(i))
            continue;   // resolved against the movie's own exports
        const JotLoadedFile* file = ImportedFile(i);
        // One import without a linked record holds the movie back; a movie with no imports is
        // ready at once.
        if (!file || !file->IsLinked())
            return false;
    }
    return true;
}

// Each import holds the record of the movie it names. What a stored file holds in the run-time word is no
// reference of ours and is overwritten.
// An import of the movie itself holds no reference (the record would hold itself and never go).
void JotLoadedFile::TakeImports()
{
    const u32 count = ImportCount();
    for (u32 i = 0; i < count; ++i) {
        const u32 at = ImportWordAt(i);
        if (!at)
            continue;
        // Cleared before the checks below, so that an import they skip reads as having no record.
        EBE::Write32(mImage + at, 0);
        const char* name = ImportName(i);
        if (!name || ImportsItself(i))
            continue;
        JotLoadedFile* file = FindOrCreate(name);
        // Reaches stops on meeting this record, so it does not follow words later in this table
        // that still hold stored values. Example: A holds B, and B's file arrives naming A. A
        // reaches B, so B stores A's address with the low bit set and gives back the reference
        // from FindOrCreate.
        if (file->Reaches(this, ListCount())) {
            // The imported movie imports (through others perhaps) from this one: naming it is enough.
            EBE::Write32(mImage + at, ToAddr32(file) | jotloadedfile::kWeakImport);
            file->Release();
        } else {
            EBE::Write32(mImage + at, ToAddr32(file));
        }
    }
}

void JotLoadedFile::DropImports()
{
    const u32 count = ImportCount();
    for (u32 i = 0; i < count; ++i) {
        JotLoadedFile* file = ImportedFile(i);
        if (!file)
            continue;
        // Read before the word is cleared, as the weak bit lives in it. Clearing in turn comes
        // before Release, which may destroy the other record.
        const bool held = HoldsImport(i);
        EBE::Write32(mImage + ImportWordAt(i), 0);
        if (held)
            file->Release();
    }
}

bool JotLoadedFile::Imports(const JotLoadedFile* other) const
{
    const u32 count = ImportCount();
    for (u32 i = 0; i < count; ++i)
        if (ImportedFile(i) == other)
            return true;
    return false;
}

// ---- Delivery -------------------------------------------------------------------------------------------------

void JotLoadedFile::OnDataLoaded(void* image, u32 imageSize, JotConstFile* constFile, u32 constSize, u32 handle)
{
    if (image && mState == kLoading) {
        u8* bytes = static_cast<u8*>(image);
        const u8* constBytes = reinterpret_cast<const u8*>(constFile);
        JotMovieCheckResult result;
        u8* scratch = imageSize ? static_cast<u8*>(JotPoolAlloc(JotMovieCheckScratchBytes(imageSize))) : nullptr;
        // The check comes before relocation and before the record keeps the image pointer. A
        // refused file leaves the state at kLoading, for which Advance has no step, so Advance
        // does not request it again.
        const bool sound = JotCheckMovie(bytes, imageSize, constBytes, constFile ? constSize : 0, scratch, &result);
        if (scratch)
            JotPoolFree(scratch, JotMovieCheckScratchBytes(imageSize));
        if (!sound) {
            if (gJotCallbacks.ReleaseFile)
                gJotCallbacks.ReleaseFile(handle);
            char line[160];
            std::snprintf(line, sizeof(line), "JotFileLoaded: movie \"%.80s\" refused (%s at 0x%X)", mName.c_str(),
                          JotMovieFaultText(result.fault), result.offset);
            JotTraceText(line);
        } else {
            JotImageView constView(constBytes, constSize);
            u32 movie = 0;
            u32 itemTable = 0;
            constView.Read32(JotLayout::kConstMovieRecord, &movie);
            constView.Read32(JotLayout::kConstItemTable, &itemTable);
            const JotConstItems items = {constBytes, constSize, itemTable};
            JotRelocateMovie(bytes, imageSize, movie, items, handle);
            mHandle = handle;
            mMovieRecord = movie;
            mImage = bytes;
            mImageSize = imageSize;
            mState = kPresent;
            // Needs the relocated image, the stored pointers and a state of kPresent, since
            // ImportCount answers zero before that.
            TakeImports();
            if (gJotCallbacks.ConstFileDone)
                gJotCallbacks.ConstFileDone(constFile);
        }
    } else if (image && gJotCallbacks.ReleaseFile) {
        // Files for a record that asked for none (or has its files already) go straight back.
        gJotCallbacks.ReleaseFile(handle);
    }
    // Gives back the reference Advance took for the host, whether or not a file came.
    Release();
}

// ---- The list -------------------------------------------------------------------------------------------------

bool JotLoadedFile::NamesEqual(const char* a, u32 lengthA, const char* b, u32 lengthB)
{
    if (lengthA != lengthB)
        return false;
    for (u32 i = 0; i < lengthA; ++i)
        if (jotloadedfile::Folded(a[i]) != jotloadedfile::Folded(b[i]))
            return false;
    return true;
}

JotLoadedFile* JotLoadedFile::Lookup(const char* name)
{
    const JotNativeString key(name);
    for (JotLoadedFile* r = gHead; r; r = r->mNext)
        if (NamesEqual(r->mName.c_str(), r->mName.Length(), key.c_str(), key.Length())) {
            r->AddRef();
            return r;
        }
    return nullptr;
}

JotLoadedFile* JotLoadedFile::FindOrCreate(const char* name)
{
    if (JotLoadedFile* found = Lookup(name))
        return found;
    JotLoadedFile* record = Create(name);
    // New records go in front, so a walk already under way in Advance meets them in a later pass
    // at the earliest.
    record->mNext = gHead;
    record->mListed = true;
    gHead = record;
    record->AddRef();
    return record;
}

JotLoadedFile* JotLoadedFile::FindLinked(const char* name)
{
    JotLoadedFile* found = Lookup(name);
    if (found && !found->IsLinked()) {
        // Lookup's reference goes back here, so a null result leaves the caller nothing to
        // release.
        found->Release();
        return nullptr;
    }
    return found;
}

JotLoadedFile* JotLoadedFile::First() { return gHead; }

u32 JotLoadedFile::ListCount()
{
    u32 n = 0;
    for (JotLoadedFile* r = gHead; r; r = r->mNext)
        ++n;
    return n;
}

void JotLoadedFile::Advance()
{
    // Linking one movie can make another, earlier in the list, ready, so a pass that linked
    // something is followed by another.
    bool linked = true;
    while (linked) {
        linked = false;
        JotLoadedFile* record = gHead;
        while (record) {
            // Holds the record across the host and linker calls, during which other references to
            // it may be released.
            record->AddRef();
            // Repeating for the same record lets a file delivered inside RequestFile be linked in
            // this pass, if its imports are ready.
            for (bool changed = true; changed;) {
                changed = false;
                if (record->mState == kRequested) {
                    // Set before the request because OnDataLoaded accepts an image only in this
                    // state, and the host may answer inside the call.
                    record->mState = kLoading;
                    changed = true;
                    if (gJotCallbacks.RequestFile) {
                        record->AddRef();   // the host's, until it answers
                        gJotCallbacks.RequestFile(record->mName.c_str(), record);
                    }
                } else if (record->mState == kPresent && record->ImportsReady()) {
                    record->mState = kLinked;
                    JotLinkMovie(record->mImage, record->mImageSize, record->mMovieRecord, record->mHandle,
                                 jotloadedfile::ImportSource, record);
                    JotLinker::Activate(record);
                    JotReplayNoteLinked(record->mName);
                    linked = changed = true;
                }
            }
            // A record that left the list while it was held ends the pass; the next pass starts afresh.
            JotLoadedFile* next = record->mListed ? record->mNext : nullptr;
            if (!record->mListed)
                linked = true;
            record->Release();
            record = next;
        }
    }
}

void JotLoadedFile::UnloadByName(const char* name)
{
    JotLoadedFile* record = Lookup(name);
    if (!record)
        return;
    if (record->mUnloading) {
        // Reached again through a ring of imports while it is being unloaded: the outer unload finishes it.
        record->Release();
        return;
    }
    // With A and B importing only each other, unloading A unloads B, whose import A comes back
    // here and stops at this flag; B then drops its load, and A after it.
    record->mUnloading = true;
    if (record->mState == kLoading && record->mHandle != 0 && gJotCallbacks.ReleaseFile)
        gJotCallbacks.ReleaseFile(record->mHandle);
    if (record->mState >= kPresent) {
        const u32 count = record->ImportCount();
        for (u32 i = 0; i < count; ++i) {
            JotLoadedFile* imported = record->ImportedFile(i);
            if (!imported || !imported->mListed)
                continue;
            // Another listed movie that names the import, whether held or weak, keeps it from
            // being unloaded here.
            bool shared = false;
            for (JotLoadedFile* r = gHead; r && !shared; r = r->mNext)
                shared = r != record && r->Imports(imported);
            if (!shared) {
                const JotNativeString importedName = imported->mName;
                UnloadByName(importedName.c_str());
            }
        }
    }
    // The lookup's reference is held meanwhile, so the record outlives the drop of the load's.
    record->mUnloading = false;
    if (record->mLoads > 0)
        record->DropLoad();
    record->Release();
}

void JotLoadedFile::DestroyList()
{
    // Each turn takes the head off the list, through the unload or through Unlist, so the loop
    // ends even when references remain.
    while (JotLoadedFile* head = gHead) {
        const JotNativeString name = head->mName;
        UnloadByName(name.c_str());
        if (gHead == head)
            head->Unlist();   // still held: it goes with its last reference
    }
}
