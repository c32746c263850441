#include "simulator/navigation/regiongraph.h"

#include <cmath>
#include <initializer_list>

RegionGraph gRegionGraph;

namespace {

constexpr s32 kUnlimitedStep = 32;

bool WithinLimit(s64 value)
{
    return value >= -RegionGraph::kCoordinateLimit && value <= RegionGraph::kCoordinateLimit;
}

bool BoundsWithinLimit(const RegionRect& rect)
{
    return WithinLimit(rect.xMin) && WithinLimit(rect.yMin) && WithinLimit(rect.xMax) && WithinLimit(rect.yMax);
}

s64 Width(const RegionRect& rect)  { return s64(rect.xMax) - rect.xMin; }
s64 Height(const RegionRect& rect) { return s64(rect.yMax) - rect.yMin; }

// Every rectangle lies inside a null region.
bool Inside(const RegionRect& rect, const RegionRect* region)
{
    return !region || (rect.xMin >= region->xMin && rect.yMin >= region->yMin && rect.xMax <= region->xMax &&
                       rect.yMax <= region->yMax);
}

// The unit cell at a point; the point lies within the coordinate limit plus one, so the sums cannot overflow.
RegionRect UnitCell(s32 y, s32 x, s32 value)
{
    RegionRect cell;
    cell.Set(y, x, y + 1, x + 1, value);
    return cell;
}

// Cuts the range [low, high) to `length` units centred on `centre`, then shifts the cut back inside the
// range where it sticks out. The centre lies inside the range, so the cut keeps it.
void CutRange(s32& low, s32& high, s64 length, s64 centre)
{
    if (length < 0)
        length = 0;
    if (length > s64(high) - low)
        length = s64(high) - low;
    s64 cutLow = centre - length / 2;
    s64 cutHigh = cutLow + length;
    if (cutLow < low) {
        cutHigh += low - cutLow;
        cutLow = low;
    }
    if (cutHigh > high) {
        cutLow -= cutHigh - high;
        cutHigh = high;
    }
    low = s32(cutLow);
    high = s32(cutHigh);
}

} // namespace

// ---- Rectangles and points ---------------------------------------------------------------------------

void RegionRect::Set(const RegionRect& rect, s32 newValue)
{
    *this = rect;
    value = newValue;
}

void RegionRect::Set(s32 lowY, s32 lowX, s32 highY, s32 highX, s32 newValue)
{
    xMin = lowX;
    yMin = lowY;
    xMax = highX;
    yMax = highY;
    value = newValue;
}

bool RegionRect::Overlaps(const RegionRect& other) const
{
    return xMin < other.xMax && xMax > other.xMin && yMin < other.yMax && yMax > other.yMin;
}

RegionPoint RegionCentre(const RegionRect& rect)
{
    return {s32((s64(rect.yMin) + rect.yMax) / 2), s32((s64(rect.xMin) + rect.xMax) / 2)};
}

f32 RegionDistance(const RegionPoint& a, const RegionPoint& b)
{
    const f32 dy = f32(s64(a.y) - b.y);
    const f32 dx = f32(s64(a.x) - b.x);
    return std::sqrt(dy * dy + dx * dx);
}

// ---- Building and clearing ---------------------------------------------------------------------------

bool RegionGraph::Build(const RegionSearchInput& input)
{
    Clear();
    mInput = input;
    mBaseList1 = input.baseList1;
    mBaseList2 = input.baseList2;
    if (!WithinLimit(input.startY) || !WithinLimit(input.startX))
        return false;

    // The start cell becomes rect 0 even when it cannot grow (it lies in a blocked region, or growing
    // emptied it): the start node needs a rectangle.
    const RegionRect* startBase = FindBaseRegion(UnitCell(input.startY, input.startX, 0));
    const RegionRect cell = UnitCell(input.startY, input.startX, startBase ? startBase->value : input.defaultWeight);
    RegionRect start = cell;
    if (!GrowRect(start))
        start = cell;
    if (AppendRect(start) != 0 || AppendNode(-1, 0, 0) != kStartNode || AppendNode(-1, -1, 0) != kGoalNode) {
        Clear();
        return false;
    }

    const s32 goals = GetGoalCount();
    for (s32 g = 0; g < goals; ++g) {
        // A goal whose slots cannot be stored ends the list: later goals would find the wrong slots.
        const s32 none = -1;
        if (!mGoalEntryNodes.PushBack(none) || !mGoalStartNodes.PushBack(none))
            break;
        const RegionRect& goal = (*mInput.goals)[u32(g)];
        const RegionRect* base = FindBaseRegion(goal);
        if (base && base->IsBlocked())
            continue;
        s32 rect = FindRect(goal);
        if (rect < 0) {
            RegionRect grown;
            grown.Set(goal, base ? base->value : 0);
            if (!GrowRect(grown) || (rect = AppendRect(grown)) < 0)
                continue;
        }
        const s32 entry = AppendNode(g, rect, mRects[u32(rect)].value);
        const s32 goalStart = AppendNode(g, 0, goal.value);
        if (entry < 0 || goalStart < 0)
            continue;
        mGoalEntryNodes[u32(g)] = entry;
        mGoalStartNodes[u32(g)] = goalStart;
    }
    return true;
}

void RegionGraph::Clear()
{
    ClearKeepingStorage(mRects);
    ClearKeepingStorage(mNodes);
    ClearKeepingStorage(mAdjacency);
    ClearKeepingStorage(mGoalEntryNodes);
    ClearKeepingStorage(mGoalStartNodes);
}

void RegionGraph::ReleaseMemory()
{
    mRects.Clear();
    mNodes.Clear();
    mAdjacency.Clear();
    mGoalEntryNodes.Clear();
    mGoalStartNodes.Clear();
}

s32 RegionGraph::AppendRect(const RegionRect& rect)
{
    const s32 index = s32(mRects.Count());
    return mRects.PushBack(rect) ? index : -1;
}

s32 RegionGraph::AppendNode(s32 goal, s32 rect, s32 weight)
{
    RegionNode node;
    node.goal = goal;
    node.rect = rect;
    node.neighbourCount = -1;
    node.firstNeighbour = 0;
    node.weight = weight;
    node.entryY = 0;
    node.entryX = 0;
    node.parent = -1;
    node.f = 0.0f;
    node.g = 0.0f;
    node.h = 0.0f;
    const s32 index = s32(mNodes.Count());
    return mNodes.PushBack(node) ? index : -1;
}

s32 RegionGraph::FindOrAddNode(s32 goal, s32 rect)
{
    for (u32 i = 0; i < mNodes.Count(); ++i)
        if (mNodes[i].goal == goal && mNodes[i].rect == rect)
            return s32(i);
    return AppendNode(goal, rect, mRects[u32(rect)].value);
}

// ---- Lookups -----------------------------------------------------------------------------------------

const RegionRect* RegionGraph::FindBaseRegion(const RegionRect& rect) const
{
    // The last overlapping region of a list governs; a blocked one answers at once. List 2 is walked after
    // list 1, so its regions win over list 1's.
    const RegionRect* found = nullptr;
    for (const RegionRectList* list : {mBaseList1, mBaseList2}) {
        if (!list)
            continue;
        for (const RegionRect& region : *list) {
            if (!region.Overlaps(rect))
                continue;
            found = &region;
            if (region.IsBlocked())
                return found;
        }
    }
    return found;
}

s32 RegionGraph::FindRect(const RegionRect& rect) const
{
    return FindOverlappingRect(rect, &mRects);
}

s32 RegionGraph::FindOverlappingRect(const RegionRect& rect, const RegionRectList* list)
{
    if (!list)
        return -1;
    for (u32 i = 0; i < list->Count(); ++i)
        if ((*list)[i].Overlaps(rect))
            return s32(i);
    return -1;
}

s32 RegionGraph::GetGoalCount() const
{
    return mInput.goals ? s32(mInput.goals->Count()) : 0;
}

const RegionRect* RegionGraph::GetGoal(s32 goal) const
{
    return goal >= 0 && goal < GetGoalCount() ? &(*mInput.goals)[u32(goal)] : nullptr;
}

const RegionRect* RegionGraph::GetRect(s32 index) const
{
    return index >= 0 && u32(index) < mRects.Count() ? &mRects[u32(index)] : nullptr;
}

RegionNode* RegionGraph::GetNode(s32 index)
{
    return index >= 0 && u32(index) < mNodes.Count() ? &mNodes[u32(index)] : nullptr;
}

const RegionNode* RegionGraph::GetNode(s32 index) const
{
    return index >= 0 && u32(index) < mNodes.Count() ? &mNodes[u32(index)] : nullptr;
}

s32 RegionGraph::GetGoalEntryNode(s32 goal) const
{
    return goal >= 0 && u32(goal) < mGoalEntryNodes.Count() ? mGoalEntryNodes[u32(goal)] : -1;
}

s32 RegionGraph::GetGoalStartNode(s32 goal) const
{
    return goal >= 0 && u32(goal) < mGoalStartNodes.Count() ? mGoalStartNodes[u32(goal)] : -1;
}

// ---- Growing -----------------------------------------------------------------------------------------

bool RegionGraph::GrowRect(RegionRect& rect) const
{
    const RegionSearchInput& in = mInput;
    if (!BoundsWithinLimit(rect))
        return false;
    if (in.sizeLimit && (Width(rect) > in.maxSize || Height(rect) > in.maxSize))
        return false;
    const RegionRect* base = FindBaseRegion(rect);
    if ((base && base->IsBlocked()) || FindRect(rect) >= 0)
        return false;
    const RegionRect initial = rect;

    // Sides in the order x_min, y_min, x_max, y_max; the low sides move down, the high ones up.
    s32 step = kUnlimitedStep;
    if (in.sizeLimit)
        step = in.maxSize / 4 > 1 ? in.maxSize / 4 : 1;
    s32 steps[4] = {step, step, step, step};
    s32* const sides[4] = {&rect.xMin, &rect.yMin, &rect.xMax, &rect.yMax};

    s32 side = 0;
    s32 budget = kGrowthBudget;
    s32 zeroSides = 0;
    while (budget > 0) {
        if (steps[side] == 0) {
            --budget;
            side = (side + 1) & 3;
            if (++zeroSides == 4)
                break;
            continue;
        }
        zeroSides = 0;
        const s32 before = *sides[side];
        const s64 moved = s64(before) + (side < 2 ? -s64(steps[side]) : s64(steps[side]));
        bool kept = WithinLimit(moved);
        if (kept) {
            *sides[side] = s32(moved);
            const RegionRect* movedBase = FindBaseRegion(rect);
            kept = !(in.sizeLimit && (Width(rect) > in.maxSize || Height(rect) > in.maxSize)) &&
                   movedBase == base && !(movedBase && movedBase->IsBlocked()) && FindRect(rect) < 0 &&
                   Inside(rect, base);
        }
        if (!kept) {
            // A failed move stays on the same side with half the step and costs nothing.
            *sides[side] = before;
            steps[side] /= 2;
            continue;
        }
        --budget;
        side = (side + 1) & 3;
    }

    if (in.aspectLimit) {
        const s64 width = Width(rect);
        const s64 height = Height(rect);
        const f32 ratio = f32(in.maxAspectRatio);
        if (width > 0 && height > 0) {
            if (height > width && f32(height) / f32(width) > ratio)
                CutRange(rect.yMin, rect.yMax, width * in.maxAspectRatio, (s64(initial.yMin) + initial.yMax) / 2);
            else if (f32(width) / f32(height) > ratio)
                CutRange(rect.xMin, rect.xMax, height * in.maxAspectRatio, (s64(initial.xMin) + initial.xMax) / 2);
        }
    }
    return !rect.IsEmpty();
}

// ---- Neighbours --------------------------------------------------------------------------------------

s32 RegionGraph::GetNeighbourCount(s32 node)
{
    const RegionNode* record = GetNode(node);
    if (!record)
        return 0;
    if (record->neighbourCount < 0)
        DiscoverNeighbours(node);
    return mNodes[u32(node)].neighbourCount;
}

s32 RegionGraph::GetNeighbour(s32 node, s32 i)
{
    const s32 count = GetNeighbourCount(node);
    if (i < 0 || i >= count)
        return -1;
    const u32 at = u32(mNodes[u32(node)].firstNeighbour) + u32(i);
    return at < mAdjacency.Count() ? mAdjacency[at] : -1;
}

bool RegionGraph::AddNeighbour(s32 neighbour)
{
    return mAdjacency.PushBack(neighbour);
}

// A node's run is contiguous: discovery appends rectangles and nodes but never discovers another node's
// neighbours on the way.
void RegionGraph::DiscoverNeighbours(s32 node)
{
    const s32 first = s32(mAdjacency.Count());
    if (node == kStartNode) {
        for (s32 g = 0; g < GetGoalCount(); ++g)
            if (GetGoalStartNode(g) >= 0)
                AddNeighbour(GetGoalStartNode(g));
    } else if (node != kGoalNode) {
        const RegionNode record = mNodes[u32(node)];
        if (GetRect(record.rect))
            WalkSides(node);
        if (record.goal >= 0 && GetGoalEntryNode(record.goal) == node)
            AddNeighbour(kGoalNode);
        if (record.goal >= 0 && GetGoalStartNode(record.goal) == node) {
            const RegionNode* entry = GetNode(GetGoalEntryNode(record.goal));
            if (entry && entry->rect == record.rect)
                AddNeighbour(GetGoalEntryNode(record.goal));
        }
    }
    RegionNode& record = mNodes[u32(node)];
    record.firstNeighbour = first;
    record.neighbourCount = s32(mAdjacency.Count()) - first;
}

// A unit probe walks the four sides just outside the node's rectangle, without the corner cells: side 1
// (x = x_min - 1, y rising), side 2 (y = y_max, x rising), side 3 (x = x_max, y falling), side 4
// (y = y_min - 1, x falling). Each probe finds an area (a blocked base region, a graph rectangle, or one grown
// from the probe) and jumps past it. Free areas become neighbours with the node's goal.
void RegionGraph::WalkSides(s32 node)
{
    const s32 goal = mNodes[u32(node)].goal;
    const RegionRect r = mRects[u32(mNodes[u32(node)].rect)];

    // The area found at a probe; a free probe that cannot grow is skipped as a unit cell of its own.
    auto probe = [&](s32 y, s32 x) -> RegionRect {
        const RegionRect* base = FindBaseRegion(UnitCell(y, x, 0));
        if (base && base->IsBlocked())
            return *base;
        const RegionRect cell = UnitCell(y, x, base ? base->value : mInput.defaultWeight);
        s32 found = FindRect(cell);
        if (found < 0) {
            RegionRect grown = cell;
            if (!GrowRect(grown))
                return cell;
            if ((found = AppendRect(grown)) < 0)
                return grown;
        }
        const s32 neighbour = FindOrAddNode(goal, found);
        if (neighbour >= 0)
            AddNeighbour(neighbour);
        return mRects[u32(found)];
    };

    // Each jump lands past the found area, which holds the probe, so the walk always advances.
    for (s32 y = r.yMin; y < r.yMax;) {
        const s32 next = probe(y, r.xMin - 1).yMax;
        y = next > y ? next : y + 1;
    }
    for (s32 x = r.xMin; x < r.xMax;) {
        const s32 next = probe(r.yMax, x).xMax;
        x = next > x ? next : x + 1;
    }
    for (s32 y = r.yMax - 1; y >= r.yMin;) {
        const s32 next = probe(y, r.xMax).yMin - 1;
        y = next < y ? next : y - 1;
    }
    for (s32 x = r.xMax - 1; x >= r.xMin;) {
        const s32 next = probe(r.yMin - 1, x).xMin - 1;
        x = next < x ? next : x - 1;
    }
}

// ---- Costs -------------------------------------------------------------------------------------------

f32 RegionGraph::EdgeCost(s32 from, s32 to, RegionPoint* entry)
{
    const RegionNode* source = GetNode(from);
    const RegionNode* target = GetNode(to);
    if (!source || !target)
        return 0.0f;
    const RegionPoint sourceEntry = {source->entryY, source->entryX};
    if (from == kStartNode) {
        // Leaving the start charges the cost of choosing the target's goal.
        if (entry)
            *entry = sourceEntry;
        const RegionRect* goal = GetGoal(target->goal);
        return goal ? f32(goal->value) : 0.0f;
    }
    if (to == kGoalNode)
        return 0.0f;
    const RegionPoint point = source->rect == target->rect ? sourceEntry : GetWindowCentre(from, to);
    if (entry)
        *entry = point;
    const s64 weight = (s64(source->weight) + target->weight + 2) >> 1;
    return (RegionDistance(sourceEntry, point) + 1.0f) * f32(weight);
}

f32 RegionGraph::Heuristic(s32 node) const
{
    if (node == kStartNode || node == kGoalNode)
        return 0.0f;
    const RegionNode* record = GetNode(node);
    if (!record || !GetRect(record->rect))
        return 0.0f;
    const RegionRect* goal = GetGoal(record->goal);
    if (!goal)
        return 0.0f;
    return RegionDistance({record->entryY, record->entryX}, RegionCentre(*goal));
}

RegionRect RegionGraph::GetWindow(s32 nodeA, s32 nodeB) const
{
    RegionRect window = {0, 0, 0, 0, 0};
    const RegionNode* a = GetNode(nodeA);
    const RegionNode* b = GetNode(nodeB);
    const RegionRect* ra = a ? GetRect(a->rect) : nullptr;
    const RegionRect* rb = b ? GetRect(b->rect) : nullptr;
    if (!ra || !rb)
        return window;
    // Graph rectangles lie within the coordinate limit, so one unit more on every side cannot overflow.
    const s32 xMin = (ra->xMin > rb->xMin ? ra->xMin : rb->xMin) - 1;
    const s32 yMin = (ra->yMin > rb->yMin ? ra->yMin : rb->yMin) - 1;
    const s32 xMax = (ra->xMax < rb->xMax ? ra->xMax : rb->xMax) + 1;
    const s32 yMax = (ra->yMax < rb->yMax ? ra->yMax : rb->yMax) + 1;
    if (xMin >= xMax || yMin >= yMax)
        return window;
    window.Set(yMin, xMin, yMax, xMax, 0);
    return window;
}

RegionPoint RegionGraph::GetWindowCentre(s32 nodeA, s32 nodeB) const
{
    return RegionCentre(GetWindow(nodeA, nodeB));
}
