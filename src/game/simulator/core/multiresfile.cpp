/*
 * Presents up to eight member files as one resource file by walking mMembers and forwarding each
 * call. The records in use sit packed at the front, so a walk may stop at the first null file;
 * AddFile fills the first free record and RemoveFile closes the gap it makes. Lookups stop at the
 * first member that answers, per-blob calls go through ToHolder or ToWritableHolder, and the type
 * filters matter only to AddResourceEx and CanWriteType. The last-error word is shared by these
 * paths and is overwritten as members are tried, so read it before making another call on the set.
 */
#include "simulator/core/multiresfile.h"

#include "foundation/fixedstring.h"

MultiResFile::MultiResFile() = default;

MultiResFile::~MultiResFile() = default;

ResFile* MultiResFile::GetInterface(u32 number)
{
    return number == kInterfaceMultiFileSet || number == kInterfaceResFile ? this : nullptr;
}

// ---- members --------------------------------------------------------------------------------------------

void MultiResFile::AddFile(ResFile* file)
{
    // The new member goes behind the others and so is asked last in lookups. The same file added
    // twice takes two records, and CountResources then counts its resources twice.
    for (Member& member : mMembers)
        if (!member.file) {
            member.file = file;
            member.filter.Clear();
            member.exclude = true;
            return;
        }
}

void MultiResFile::RemoveFile(ResFile* file)
{
    // The index stays put after a removal because the record shifted into slot i has not been
    // looked at yet. Removing A from A, A, B works on slot 0 twice and leaves B there.
    for (u32 i = 0; i < kMaxFiles && mMembers[i].file;) {
        if (mMembers[i].file != file) {
            ++i;
            continue;
        }
        // The filter and its mode move with their file, and the remaining members keep their
        // relative order, which is also their lookup priority.
        for (u32 k = i + 1; k < kMaxFiles; ++k) {
            mMembers[k - 1].file = mMembers[k].file;
            mMembers[k - 1].filter = mMembers[k].filter;
            mMembers[k - 1].exclude = mMembers[k].exclude;
        }
        // The shift copies slot 7 into slot 6 but leaves slot 7 as it was, so without this reset
        // the last file of a full set would be listed twice. When the match is in slot 7 itself,
        // the shift does nothing and this reset is the whole removal.
        mMembers[kMaxFiles - 1].file = nullptr;
        mMembers[kMaxFiles - 1].filter.Clear();
        mMembers[kMaxFiles - 1].exclude = true;
    }
}

u16 MultiResFile::CountFiles() const
{
    u16 count = 0;
    // The bound has to be tested first: a full set has no null record to stop at.
    while (count < kMaxFiles && mMembers[count].file)
        ++count;
    return count;
}

ResFile* MultiResFile::GetFile(s32 index) const
{
    return index >= 0 && index < s32(CountFiles()) ? mMembers[index].file : nullptr;
}

// Finds the first record only, so for a file added twice the filter calls change the earlier
// record and not the later one.
MultiResFile::Member* MultiResFile::RecordOf(ResFile* file)
{
    for (u32 i = 0; i < kMaxFiles && mMembers[i].file; ++i)
        if (mMembers[i].file == file)
            return &mMembers[i];
    return nullptr;
}

void MultiResFile::ExcludeType(ResFile* file, u32 type)
{
    Member* member = RecordOf(file);
    if (!member || (!member->filter.IsEmpty() && !member->exclude))
        return;
    member->exclude = true;
    member->filter.PushBack(type);
}

void MultiResFile::IncludeOnlyType(ResFile* file, u32 type)
{
    Member* member = RecordOf(file);
    if (!member || (!member->filter.IsEmpty() && member->exclude))
        return;
    // Mode and entry change together, because include-only mode with an empty list would make
    // Accepts refuse every type.
    member->exclude = false;
    member->filter.PushBack(type);
}

bool MultiResFile::Accepts(const Member& member, u32 type)
{
    bool listed = false;
    for (u32 t : member.filter)
        listed = listed || t == type;
    // With the list {A}, exclude mode refuses A and takes B, while include-only mode takes A and
    // refuses B. An empty list in exclude mode takes everything.
    return member.exclude ? !listed : listed;
}

bool MultiResFile::CanWriteType(u32 type)
{
    // One member must meet both conditions: a writable member that refuses the type beside a
    // read-only one that accepts it gives false.
    for (u32 i = 0; i < kMaxFiles && mMembers[i].file; ++i)
        if (Accepts(mMembers[i], type) && mMembers[i].file->IsWritable())
            return true;
    return false;
}

// ---- the whole set --------------------------------------------------------------------------------------

// The members' results, not their errors: the last nonzero result among them.
s32 MultiResFile::ForwardToAll(s32 (ResFile::*operation)())
{
    // The set's error word stays ok even when a member fails, so callers have to look at the
    // returned value. A failure does not stop the walk: results 0, -5, 0 come from three calls and
    // return -5.
    SetLastError(kResFileOk);
    s32 result = kResFileOk;
    for (u32 i = 0; i < kMaxFiles && mMembers[i].file; ++i)
        if (const s32 r = (mMembers[i].file->*operation)(); r != kResFileOk)
            result = r;
    return result;
}

s32 MultiResFile::Suspend()
{
    return ForwardToAll(&ResFile::Suspend);
}

s32 MultiResFile::Resume()
{
    return ForwardToAll(&ResFile::Resume);
}

// The records stay in the set after the members are closed, so later calls still go to the same
// files.
s32 MultiResFile::Close()
{
    return ForwardToAll(&ResFile::Close);
}

// Differs from ForwardToAll in three ways: read-only members are skipped, the members' error words
// are read instead of their return values, and the first error is kept rather than the last. Later
// members are still flushed after an error.
s32 MultiResFile::Flush()
{
    SetLastError(kResFileOk);
    s32 error = kResFileOk;
    for (u32 i = 0; i < kMaxFiles && mMembers[i].file; ++i) {
        ResFile* file = mMembers[i].file;
        if (!file->IsWritable())
            continue;
        file->Flush();
        if (error == kResFileOk)
            error = file->GetLastError();
    }
    SetLastError(error);
    return error;
}

bool MultiResFile::IsWritable()
{
    SetLastError(kResFileOk);
    for (u32 i = 0; i < kMaxFiles && mMembers[i].file; ++i)
        if (mMembers[i].file->IsWritable())
            return true;
    return false;
}

// One open member is enough, and an empty set is neither open nor writable.
bool MultiResFile::IsOpen()
{
    SetLastError(kResFileOk);
    for (u32 i = 0; i < kMaxFiles && mMembers[i].file; ++i)
        if (mMembers[i].file->IsOpen())
            return true;
    return false;
}

// Member order, and within a member from its last type to its first; a type is listed where first met.
void MultiResFile::UnionOfTypes(EVector<u32>& types)
{
    for (u32 i = 0; i < kMaxFiles && mMembers[i].file; ++i) {
        ResFile* file = mMembers[i].file;
        const u16 count = file->CountTypes();
        // A member that cannot count its types is skipped and the others still contribute. Its
        // error stays in the set's word, so a partial union can be told from a complete one.
        if (file->GetLastError() != kResFileOk) {
            SetLastError(file->GetLastError());
            continue;
        }
        // Positions are 1-based. If the first member lists A, B and the second A, C, the union
        // comes out as B, A, C.
        for (s32 k = count; k >= 1; --k) {
            const u32 type = file->GetTypeAt(k);
            bool known = false;
            for (u32 t : types)
                known = known || t == type;
            if (!known)
                types.PushBack(type);
        }
    }
}

u16 MultiResFile::CountTypes()
{
    SetLastError(kResFileOk);
    EVector<u32> types;
    UnionOfTypes(types);
    return u16(types.Count());
}

u32 MultiResFile::GetTypeAt(s32 position)
{
    SetLastError(kResFileOk);
    EVector<u32> types;
    // The union is rebuilt on each call, so a position keeps its meaning only while the members
    // and their types stay the same. Position 1 is types[0].
    UnionOfTypes(types);
    return position >= 1 && u32(position) <= types.Count() ? types[u32(position) - 1] : 0;
}

u16 MultiResFile::CountResources(u32 type)
{
    SetLastError(kResFileOk);
    u16 total = 0;
    for (u32 i = 0; i < kMaxFiles && mMembers[i].file; ++i) {
        ResFile* file = mMembers[i].file;
        const u16 count = file->CountResources(type);
        // One failing member voids the whole count, where UnionOfTypes would skip it.
        if (file->GetLastError() != kResFileOk) {
            SetLastError(file->GetLastError());
            return 0;
        }
        total = u16(total + count);
    }
    return total;
}

// ---- lookups --------------------------------------------------------------------------------------------

ResourceBlob* MultiResFile::FindResource(u32 type, s16 id, ResSwapCallback swap)
{
    // The qualified name turns off virtual dispatch, so an override of FindResourceEx in a derived
    // class is not reached from here.
    return MultiResFile::FindResourceEx(type, id, 0, swap);
}

ResourceBlob* MultiResFile::FindResourceEx(u32 type, s16 id, u32 variant, ResSwapCallback swap)
{
    // This code survives only when the set is empty, since each miss below replaces it with the
    // member's own error.
    SetLastError(kResFileNoSuchResource);
    for (u32 i = 0; i < kMaxFiles && mMembers[i].file; ++i) {
        ResFile* file = mMembers[i].file;
        if (ResourceBlob* blob = file->FindResourceEx(type, id, variant, swap)) {
            // Wipes the error that misses in earlier members left behind.
            SetLastError(kResFileOk);
            return blob;
        }
        SetLastError(file->GetLastError());
    }
    return nullptr;
}

ResourceBlob* MultiResFile::FindResourceByName(u32 type, const FixedString& name, ResSwapCallback swap)
{
    SetLastError(kResFileNoSuchResource);
    for (u32 i = 0; i < kMaxFiles && mMembers[i].file; ++i) {
        ResFile* file = mMembers[i].file;
        if (ResourceBlob* blob = file->FindResourceByName(type, name, swap)) {
            SetLastError(kResFileOk);
            return blob;
        }
        SetLastError(file->GetLastError());
    }
    return nullptr;
}

ResourceBlob* MultiResFile::GetResourceAt(u32 type, s32 position, ResSwapCallback swap)
{
    SetLastError(kResFileNoSuchResource);
    // Turns a position in the whole set into one inside a member. With counts 3 and 4, position 5
    // passes the first member, leaves 2, and becomes the second member's position 2. A position of
    // 0 or less never enters the loop and keeps the initial error.
    s32 remaining = position;
    ResourceBlob* result = nullptr;
    for (u32 i = 0; i < kMaxFiles && mMembers[i].file && remaining > 0; ++i) {
        ResFile* file = mMembers[i].file;
        const u16 count = file->CountResources(type);
        if (file->GetLastError() != kResFileOk) {
            SetLastError(file->GetLastError());
            return nullptr;
        }
        if (remaining <= s32(count)) {
            result = file->GetResourceAt(type, remaining, swap);
            SetLastError(file->GetLastError());
            break;
        }
        remaining -= count;
    }
    if (result)
        SetLastError(kResFileOk);
    return result;
}

// ---- per-blob operations --------------------------------------------------------------------------------

// Calls the operation on each member in turn, taking its error, until one reports none (the member that
// holds the blob); the answer of the last call made, or a default one when there is no member.
template <typename Call>
auto MultiResFile::ToHolder(Call call)
{
    SetLastError(kResFileUnknownBlob);
    // Value-initialised, so an empty set answers 0 or false along with kResFileUnknownBlob.
    decltype(call(static_cast<ResFile*>(nullptr))) result{};
    for (u32 i = 0; i < kMaxFiles && mMembers[i].file; ++i) {
        result = call(mMembers[i].file);
        SetLastError(mMembers[i].file->GetLastError());
        // The member's error word, not the returned value, decides who holds the blob. If no
        // member reports ok, both the result and the error are those of the last one asked.
        if (GetLastError() == kResFileOk)
            break;
    }
    return result;
}

// As ToHolder, over the writable members only; answers the set's error.
template <typename Call>
s32 MultiResFile::ToWritableHolder(Call call)
{
    SetLastError(kResFileUnknownBlob);
    for (u32 i = 0; i < kMaxFiles && mMembers[i].file; ++i) {
        ResFile* file = mMembers[i].file;
        // Read-only members leave the error untouched, so a set without a writable member reports
        // kResFileUnknownBlob.
        if (!file->IsWritable())
            continue;
        call(file);
        SetLastError(file->GetLastError());
        if (GetLastError() == kResFileOk)
            break;
    }
    return GetLastError();
}

s32 MultiResFile::GetResourceName(ResourceBlob* blob, FixedString& name)
{
    return ToHolder([&](ResFile* file) { return file->GetResourceName(blob, name); });
}

u32 MultiResFile::GetResourceType(ResourceBlob* blob)
{
    return ToHolder([&](ResFile* file) { return file->GetResourceType(blob); });
}

s32 MultiResFile::GetResourceId(ResourceBlob* blob, s16& id)
{
    return ToHolder([&](ResFile* file) { return file->GetResourceId(blob, id); });
}

s32 MultiResFile::GetResourceAux(ResourceBlob* blob, s16& value)
{
    return ToHolder([&](ResFile* file) { return file->GetResourceAux(blob, value); });
}

u32 MultiResFile::GetResourceFlagsHigh(ResourceBlob* blob)
{
    return ToHolder([&](ResFile* file) { return file->GetResourceFlagsHigh(blob); });
}

// Uses ToHolder because a blob found in a read-only member has to be releasable too.
s32 MultiResFile::ReleaseResource(ResourceBlob* blob)
{
    return ToHolder([&](ResFile* file) { return file->ReleaseResource(blob); });
}

s32 MultiResFile::ChangeResourceId(ResourceBlob* blob, s16 id)
{
    return ToHolder([&](ResFile* file) { return file->ChangeResourceId(blob, id); });
}

bool MultiResFile::IsByteSwapped(ResourceBlob* blob)
{
    // Unlike ToHolder, this does not copy the members' errors: if nobody holds the blob,
    // kResFileUnknownBlob stands. The error word therefore tells a false that means "not swapped"
    // from one that means "not held".
    SetLastError(kResFileUnknownBlob);
    for (u32 i = 0; i < kMaxFiles && mMembers[i].file; ++i) {
        ResFile* file = mMembers[i].file;
        const bool swapped = file->IsByteSwapped(blob);
        if (file->GetLastError() == kResFileOk) {
            SetLastError(kResFileOk);
            return swapped;
        }
    }
    return false;
}

s32 MultiResFile::MakeUniqueName(u32 type, FixedString& name)
{
    SetLastError(kResFileOk);
    if (name.Length() == 0)
        name.Assign("anonymous 0");
    // One name object passes through the members in order, so a change made by one is what the
    // next receives.
    for (u32 i = 0; i < kMaxFiles && mMembers[i].file; ++i)
        mMembers[i].file->MakeUniqueName(type, name);
    return kResFileOk;
}

s16 MultiResFile::GetUnusedId(u32 type)
{
    SetLastError(kResFileOk);
    return mMembers[0].file ? mMembers[0].file->GetUnusedId(type) : s16(0);
}

// ---- writing --------------------------------------------------------------------------------------------

s32 MultiResFile::AddResource(ResourceBlob* blob, u32 type, s16 id, const FixedString& name, u32 flags)
{
    return MultiResFile::AddResourceEx(blob, type, id, name, 0, flags);
}

s32 MultiResFile::AddResourceEx(ResourceBlob* blob, u32 type, s16 id, const FixedString& name, u32 variant,
                                u32 flags)
{
    SetLastError(kResFileOk);
    // The search covers read-only members as well. A match there that no writable member can
    // remove ends the call with RemoveResource's error, and nothing is added.
    ResourceBlob* existing = MultiResFile::FindResourceEx(type, id, variant, nullptr);
    if (existing) {
        // The blob being added may be the stored one: it goes back to its file (written if it never was)
        // before the old resource is removed, so the removal does not free what is being added.
        if (existing == blob) {
            MultiResFile::ReleaseResource(existing);
            existing = MultiResFile::FindResourceEx(type, id, variant, nullptr);
        }
        if (existing) {
            MultiResFile::RemoveResource(existing);
            if (GetLastError() != kResFileOk)
                return GetLastError();
        }
    }
    // Replaces the miss code that the search above leaves in the word.
    SetLastError(kResFileNoWritableMember);
    for (u32 i = 0; i < kMaxFiles && mMembers[i].file; ++i) {
        ResFile* file = mMembers[i].file;
        if (!Accepts(mMembers[i], type)) {
            // A refusal outlasts later read-only members, which do not touch the error. If the
            // first member refuses the type and the second accepts it but is read-only, the result
            // is kResFileMemberRefused.
            SetLastError(kResFileMemberRefused);
            continue;
        }
        if (!file->IsWritable())
            continue;
        file->AddResourceEx(blob, type, id, name, variant, flags);
        SetLastError(file->GetLastError());
        // Only the first member that qualifies is tried; its failure is returned instead of moving
        // on to the next.
        break;
    }
    return GetLastError();
}

s32 MultiResFile::WriteResource(ResourceBlob* blob)
{
    return ToWritableHolder([&](ResFile* file) { file->WriteResource(blob); });
}

s32 MultiResFile::RemoveResource(ResourceBlob* blob)
{
    return ToWritableHolder([&](ResFile* file) { file->RemoveResource(blob); });
}

s32 MultiResFile::SetResourceInfo(ResourceBlob* blob, s16 id, const FixedString& name, u32 variant)
{
    return ToWritableHolder([&](ResFile* file) { file->SetResourceInfo(blob, id, name, variant); });
}
