/*
 * Keeps lists of 32-bit values under ids, as an ordered list of separately allocated groups that
 * the table owns through raw pointers. Lookups scan that list from the front, and writes go
 * through a find-or-add step, so storing to an unknown id creates its group at the end. Streaming
 * uses one path for saving, measuring and current-form loading, and a separate one for old-form
 * loads; both share the routine for a group's body. While a current-form load runs, the list may
 * hold null places, which are squeezed out or cleared before streaming returns, because the other
 * methods dereference every entry unchecked.
 */
#include "simulator/core/relationshiptable.h"

#include "simulator/core/recon.h"
#include "simulator/core/reconlimits.h"

namespace {

// Stored versions 79 to 83 carry one word after the current form's marker.
bool HasWordAfterMarker(u32 version)
{
    return version > 78 && version <= 83;
}

} // namespace

RelationshipTableInterface::~RelationshipTableInterface() = default;

RelationshipTable::~RelationshipTable()
{
    Clear();
}

RelationshipTable* RelationshipTable::Create()
{
    return new RelationshipTable();
}

void RelationshipTable::Destroy(RelationshipTableInterface* table)
{
    delete table;
}

s32 RelationshipTable::Supports(u32) const
{
    return 1;
}

void RelationshipTable::CopyTo(RelationshipTableInterface& other) const
{
    // Groups that exist only in the target stay there, since nothing clears it first. Resizing
    // before the values are set cuts a longer target group and also creates groups that have no
    // values.
    for (const Group* group : mGroups) {
        const u32 count = group->values.Count();
        other.Resize(group->id, s32(count));
        for (u32 i = 0; i < count; ++i)
            other.Set(group->id, s32(i), group->values[i]);
    }
}

s32 RelationshipTable::Count(u32 id) const
{
    const Group* group = Find(id);
    return group ? s32(group->values.Count()) : 0;
}

void RelationshipTable::Resize(u32 id, s32 count)
{
    // The group is created even for a count of 0, and a negative count is taken as 0.
    if (Group* group = FindOrAdd(id))
        ResizeValues(*group, count > 0 ? u32(count) : 0);
}

void RelationshipTable::Remove(u32 id)
{
    const u32 count = mGroups.Count();
    for (u32 i = 0; i < count; ++i) {
        if (mGroups[i]->id != id)
            continue;
        delete mGroups[i];
        // Shifting down by one keeps the order that IdAt exposes: removing position 1 of 4 moves 2
        // to 1 and 3 to 2, and the count becomes 3.
        for (u32 j = i + 1; j < count; ++j)
            mGroups[j - 1] = mGroups[j];
        mGroups.Resize(count - 1, mGroups.Capacity());   // the same storage: cannot fail
        return;
    }
}

void RelationshipTable::Clear()
{
    DropGroupsFrom(0);
}

u32 RelationshipTable::Get(u32 id, s32 index) const
{
    const Group* group = Find(id);
    if (!group || index < 0 || u32(index) >= group->values.Count())
        return 0;
    return group->values[u32(index)];
}

// A negative index would write before the values: the original wrote there; here it changes nothing.
void RelationshipTable::Set(u32 id, s32 index, u32 value)
{
    if (index < 0)
        return;
    Group* group = FindOrAdd(id);
    if (!group)
        return;
    // With 2 values stored, index 5 grows the group to 6 and leaves positions 2 to 4 at 0.
    if (u32(index) >= group->values.Count())
        ResizeValues(*group, u32(index) + 1);
    // Tested again because the growth may have failed; the value is then dropped, though a group
    // added above remains.
    if (u32(index) < group->values.Count())
        group->values[u32(index)] = value;
}

s32 RelationshipTable::GroupCount() const
{
    return s32(mGroups.Count());
}

u32 RelationshipTable::IdAt(s32 position) const
{
    if (position < 0 || u32(position) >= mGroups.Count())
        return 0;
    return mGroups[u32(position)]->id;
}

RelationshipTable::Group* RelationshipTable::Find(u32 id) const
{
    for (Group* group : mGroups)
        if (group->id == id)
            return group;
    return nullptr;
}

RelationshipTable::Group* RelationshipTable::FindOrAdd(u32 id)
{
    if (Group* group = Find(id))
        return group;
    Group* group = new Group();
    group->id = id;
    // The list takes ownership only when the push succeeds; otherwise the new group has to be
    // freed here.
    if (!mGroups.PushBack(group)) {
        delete group;
        return nullptr;
    }
    return group;
}

bool RelationshipTable::ResizeValues(Group& group, u32 count)
{
    const u32 old = group.values.Count();
    if (!group.values.Resize(count, 0))
        return false;
    // Only positions past the old count are zeroed, so existing values survive; when cutting, the
    // loop does not run.
    for (u32 i = old; i < count; ++i)
        group.values[i] = 0;
    return true;
}

void RelationshipTable::DropGroupsFrom(u32 position)
{
    const u32 count = mGroups.Count();
    if (position >= count)
        return;
    // Places may be null when a current-form load stopped partway; deleting null does nothing.
    for (u32 i = position; i < count; ++i)
        delete mGroups[i];
    mGroups.Resize(position, position == 0 ? 0 : mGroups.Capacity());
}

void RelationshipTable::Stream(Recon& recon, u32 version)
{
    const bool loading = recon.GetMode() == Recon::kLoad;
    u32 first = kCurrentFormMarker;
    recon.StreamWords(&first, 1);
    // The sign bit picks the form: 0xFFFFFFFF reads as -1 and means current, while a first word of
    // 3 is an old-form count of three groups.
    const bool loaded = !loading || s32(first) < 0 ? LoadCurrentForm(recon, version)
                                                   : LoadOldForm(recon, version, first);
    // Clearing must follow a refused load, as the list may still hold null places or half-loaded
    // groups.
    if (!loaded) {
        Clear();
        ReconLimits::FailShort(recon);
    }
}

// The current form in every mode (the name says what a load does with it).
bool RelationshipTable::LoadCurrentForm(Recon& recon, u32 version)
{
    const bool loading = recon.GetMode() == Recon::kLoad;
    if (HasWordAfterMarker(version)) {
        u32 ignored = 0;
        recon.StreamWords(&ignored, 1);
    }
    u32 count = mGroups.Count();
    recon.StreamWords(&count, 1);
    if (loading) {
        // Every place stores at least its presence flag.
        if (count > ReconLimits::WordsLeft(recon))
            return false;
        const u32 kept = mGroups.Count();
        if (count <= kept) {
            DropGroupsFrom(count);
        } else {
            if (!mGroups.Resize(count, 0))
                return false;
            // New places start as null so that the loop below can tell them from reused groups,
            // and so that a clear after a failure can delete every place.
            for (u32 i = kept; i < count; ++i)
                mGroups[i] = nullptr;
        }
    }

    for (u32 i = 0; i < count; ++i) {
        u32 present = 1;
        recon.StreamWords(&present, 1);
        // A reused group at a place stored as empty is freed at once; the null left behind is
        // removed after the loop.
        if (loading && present == 0) {
            delete mGroups[i];
            mGroups[i] = nullptr;
            continue;
        }
        if (!mGroups[i])
            mGroups[i] = new Group();
        if (!StreamBody(recon, version, *mGroups[i]))
            return false;
    }

    // Places stored as empty leave no gap: every group in the list is a real one.
    if (loading) {
        // Compacts in place, keeping order: A, null, C becomes A, C with filled at 2. Since filled
        // never passes i, no unread entry is overwritten.
        u32 filled = 0;
        for (u32 i = 0; i < count; ++i)
            if (mGroups[i])
                mGroups[filled++] = mGroups[i];
        mGroups.Resize(filled, mGroups.Capacity());
    }
    return true;
}

bool RelationshipTable::LoadOldForm(Recon& recon, u32 version, u32 count)
{
    Clear();
    // Every body stores at least its value count.
    if (count > ReconLimits::WordsLeft(recon))
        return false;
    for (u32 i = 0; i < count && recon.GetError() == 0; ++i) {
        Group* group = new Group();
        // The group joins the list only once its body is read, so on either failure it is not yet
        // in the list and the caller's clear would miss it.
        if (!StreamBody(recon, version, *group) || !mGroups.PushBack(group)) {
            delete group;
            return false;
        }
    }
    return true;
}

bool RelationshipTable::StreamBody(Recon& recon, u32 version, Group& group)
{
    // Version 0 bodies carry no id, so a newly made group keeps id 0 and a reused one keeps the id
    // it had.
    if (version > 0)
        recon.StreamWords(&group.id, 1);
    u32 count = group.values.Count();
    recon.StreamWords(&count, 1);
    if (recon.GetMode() == Recon::kLoad) {
        // The limit is tested before the resize, so an impossible count never reaches the
        // allocation. In the other modes the count is the group's own and needs no check.
        if (count > ReconLimits::WordsLeft(recon) || !ResizeValues(group, count))
            return false;
    }
    recon.StreamWords(group.values.Data(), count);
    return true;
}
