// The cursor tools' shared arithmetic (see interactors/interactorutil.h).
#include "interactors/interactorutil.h"

#include <cmath>

#include "camera/lotcamera.h"
#include "camera/lotcamerapair.h"
#include "interactors/interactorinput.h"
#include "sdk_mtx.h"
#include "simulator/core/tilelocation.h"
#include "threads/e_frameclock.h"

namespace {

// Turns stick input into cursor motion on the lot and works out the tiles and sides of wall runs.
// Both cursor moves turn the stick with `ToWorld`, change the point and then pass it to the
// camera's `UpdateCursorBox`. `WallRunToTiles` gives two tiles in drawing order, and
// `OrderWallRun` expects such a pair: it shifts the tiles as it swaps them, so that both drawing
// directions end in the same pair. The input helpers join a player's lot camera to that player's
// entry of the input set.
constexpr f32 kPi = 3.1415927f;
constexpr f32 kTwoPi = 6.2831855f;
constexpr f32 kQuarterTile = 0.25f;

// A vector of unit length, or the zero vector.
EVector3 Normalised(EVector3 v)
{
    // A zero vector has no length to divide by; returning it unchanged lets callers recognise a
    // stick at rest.
    if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f)
        return v;
    Vec in = {v.x, v.y, v.z};
    Vec out = {0.0f, 0.0f, 0.0f};
    PSVECNormalize(&in, &out);
    return {out.x, out.y, out.z};
}

// The camera's viewing direction, eye to target, as a unit vector (zero when the two coincide).
EVector3 ViewDirection(const LotCamera& camera)
{
    EVector3 eye, focus, up;
    camera.GetFrame(&eye, &focus, &up);
    return Normalised({focus.x - eye.x, focus.y - eye.y, focus.z - eye.z});
}

// A ground vector turned from stick terms into world terms: up follows the camera's view on the ground.
void ToWorld(const LotCamera& camera, f32* x, f32* y)
{
    const EVector3 f = ViewDirection(camera);
    // The heading is measured from +y, so stick up lands on the view direction. Looking along +x
    // gives h = pi/2: stick (0, 1) becomes (1, 0) and stick (1, 0) becomes (0, -1).
    const f32 h = std::atan2(f.x, f.y);
    const f32 c = std::cos(h), s = std::sin(h);
    const f32 wx = *x * c + *y * s;
    const f32 wy = -*x * s + *y * c;
    *x = wx;
    *y = wy;
}

// A coordinate snapped through sixteenths of a tile: the whole part (toward zero), plus a half when asked.
f32 Snap(f32 v, bool half)
{
    // Sixteen steps make a tile, so bit 8 is the half: 3.7 gives 48, then 56 with the half, which
    // is 3.5.
    s32 fine = s32(v) * 16;
    if (half)
        fine |= 8;
    return f32(fine) * 0.0625f;
}

}  // namespace

namespace InteractorUtil {

void SnapPoint(const EVector3& in, EVector3* out, s32 mode)
{
    EVector3 p = in;
    switch (mode) {
    case kSnapTileCentre: p.x = Snap(in.x, true);  p.y = Snap(in.y, true);  break;
    case kSnapGridCorner: p.x = Snap(in.x, false); p.y = Snap(in.y, false); break;
    case kSnapEdgeAlongY: p.x = Snap(in.x, false); p.y = Snap(in.y, true);  break;
    case kSnapEdgeAlongX: p.x = Snap(in.x, true);  p.y = Snap(in.y, false); break;
    default: break;
    }
    *out = p;
}

void OffsetPoint(s32 direction, s32 n, EVector3* point)
{
    static const s8 kSteps[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, 1}, {-1, 1}, {1, -1}};
    if (direction >= 0 && direction < 8) {
        point->x += f32(kSteps[direction][0] * n);
        point->y += f32(kSteps[direction][1] * n);
    }
    point->z = 0.0f;
}

f32 GetStickHeading(const f32 stick[2], const LotCamera* camera, f32* stickAngle)
{
    f32 c = 0.0f;
    if (camera) {
        EVector3 f = ViewDirection(*camera);
        f.z = 0.0f;
        f = Normalised(f);
        c = std::atan2(f.y, f.x);
    }
    const EVector3 s = Normalised({stick[0], stick[1], 0.0f});
    // Negating both axes turns the angle by half a turn: stick (0, 1) gives -pi/2, not pi/2.
    // `ToWorld` measures from another axis, so the two results are not interchangeable.
    const f32 a = std::atan2(-s.y, -s.x);
    if (stickAngle)
        *stickAngle = a;
    // Both angles lie in [-pi, pi], so one wrap is enough: -2.5 + -2.0 = -4.5 becomes about 1.78.
    f32 heading = a + c;
    if (heading > kPi)
        heading -= kTwoPi;
    else if (heading < -kPi)
        heading += kTwoPi;
    return heading;
}

void MoveCursorFree(EVector3* point, f32 stick[2], LotCamera* camera, f32 speed)
{
    if (!camera)
        return;
    stick[0] *= std::fabs(stick[0]);
    stick[1] *= std::fabs(stick[1]);
    const f32 t = EFrameClock::sFrameTime > kMaxCursorStep ? kMaxCursorStep : EFrameClock::sFrameTime;
    f32 d[2] = {stick[0] * speed * t, stick[1] * speed * t};
    // The stick is already squared here, so the threshold is squared too: 0.9 became 0.81, which
    // passes 0.64. The boost comes before the turn and so follows the stick's axes, not the
    // world's.
    const f32 threshold = kCursorBoostThreshold * kCursorBoostThreshold;
    for (int axis = 0; axis < 2; ++axis)
        if (stick[axis] > threshold || stick[axis] < -threshold)
            d[axis] *= kCursorBoostFactor;
    if (d[0] != 0.0f || d[1] != 0.0f) {
        ToWorld(*camera, &d[0], &d[1]);
        point->x += d[0];
        point->y += d[1];
    }
    camera->UpdateCursorBox(point);
}

void MoveCursorOnGrid(EVector3* point, const f32 stick[2], LotCamera* camera, s32 mode)
{
    if (!camera)
        return;
    SnapPoint(*point, point, mode);
    EVector3 v = Normalised({stick[0], stick[1], 0.0f});
    if (v.x != 0.0f || v.y != 0.0f) {
        ToWorld(*camera, &v.x, &v.y);
        // At 30 degrees the unit vector (0.87, 0.5) passes the limit on both axes and steps
        // diagonally; at 10 degrees (0.98, 0.17) steps along x alone.
        if (mode == kSnapGridCorner) {
            point->x += v.x > kGridStepSector ? 1.0f : v.x < -kGridStepSector ? -1.0f : 0.0f;
            point->y += v.y > kGridStepSector ? 1.0f : v.y < -kGridStepSector ? -1.0f : 0.0f;
        } else if (mode == kSnapTileCentre) {
            // From centre 5.5 a straight step reaches 6.92 and a diagonal one about 6.504 on each
            // axis; the second snap brings both to 6.5.
            point->x += v.x * kCentreStep;
            point->y += v.y * kCentreStep;
            SnapPoint(*point, point, kSnapTileCentre);
        }
    }
    camera->UpdateCursorBox(point);
}

void WallRunToTiles(const EVector3& from, const EVector3& to, TileLocation* first, TileLocation* last)
{
    // Picks the tile beside each corner, on the side the run heads for. Both ends get the same
    // shift, so the two tiles lie as far apart as the corners: x = 5 from y 3 to 6 gives y 3 and
    // 6, while drawn downward it gives 5 and 2.
    f32 a = from.x - 0.5f, b = from.y + 0.5f, c = to.x - 0.5f, d = to.y + 0.5f;
    const f32 dx = to.x - from.x, dy = to.y - from.y;
    bool moveX = false, moveY = false;
    if (dx == 0.0f) {
        moveX = true;
        moveY = dy < 0.0f;
    } else if (dy == 0.0f) {
        moveX = dx > 0.0f;
    } else if (dx > 0.0f) {
        moveX = true;
        moveY = dy < 0.0f;
    } else {
        moveY = dy < 0.0f;
    }
    if (moveX) {
        a += 1.0f;
        c += 1.0f;
    }
    if (moveY) {
        b -= 1.0f;
        d -= 1.0f;
    }
    first->SetAll(s32(b), s32(a), 0);
    last->SetAll(s32(d), s32(c), 0);
}

void OrderWallRun(TileLocation* a, TileLocation* b)
{
    const s32 firstA = a->GetX(), secondA = a->GetY(), firstB = b->GetX(), secondB = b->GetY();
    // A reversed run has its tiles on the other side of its corners, so a bare swap would be one
    // tile off. Tiles at y 5 and 2 swap to 2 and 5, and adding 1 gives 3 and 6, as for the upward
    // run.
    auto swap = [&](s32 addFirst, s32 addSecond) {
        const TileLocation keep = *a;
        *a = *b;
        *b = keep;
        a->SetXY(a->GetX() + addFirst, a->GetY() + addSecond);
        b->SetXY(b->GetX() + addFirst, b->GetY() + addSecond);
    };
    if (firstA == firstB) {
        if (secondA > secondB)
            swap(0, 1);
    } else if (secondA == secondB) {
        if (firstA > firstB)
            swap(1, 0);
    } else {
        const f32 slope = f32(secondB - secondA) / f32(firstB - firstA);
        if (slope <= 0.0f) {
            if (secondA > secondB)
                swap(-1, 1);
        } else if (firstA > firstB) {
            swap(1, 1);
        }
    }
}

bool WallSideOffset(const EVector3& from, const EVector3& to, const LotCamera* camera, EVector3* out)
{
    EVector3 p = from, q = to;
    bool swapped = false;
    if (p.x == q.x)
        swapped = p.y > q.y;
    else if (p.y == q.y)
        swapped = p.x > q.x;
    else if ((q.y - p.y) / (q.x - p.x) > 0.0f)
        swapped = p.x > q.x;
    else
        swapped = p.y > q.y;
    // Ordering the ends first makes the answer independent of the direction in which the run was
    // drawn.
    if (swapped) {
        p = to;
        q = from;
    }
    const f32 dx = q.x - p.x, dy = q.y - p.y;
    // For a run along +x the normal is (0, -1). An eye on the low-y side then gives true and
    // offset (0, -0.25), one on the high-y side false and (0, 0.25). Without a camera, or with
    // equal ends, the result is false.
    f32 wx = dy, wy = -dx;
    const f32 length = std::sqrt(wx * wx + wy * wy);
    if (length != 0.0f) {
        wx /= length;
        wy /= length;
    }
    EVector3 v = {0.0f, 0.0f, 0.0f};
    if (camera) {
        EVector3 eye, focus, up;
        camera->GetFrame(&eye, &focus, &up);
        v = Normalised({eye.x - focus.x, eye.y - focus.y, eye.z - focus.z});
    }
    const bool cameraSide = v.x * wx + v.y * wy > 0.0f;
    const f32 sign = cameraSide ? kQuarterTile : -kQuarterTile;
    if (out)
        *out = {sign * wx, sign * wy, 0.0f};
    return cameraSide;
}

void FlipWallSide(u32* edge, s32 side, s32* face, TileLocation* first, TileLocation* last)
{
    // The neighbour offset perpendicular to each direction class 0..7 (8: the same tile, no offset).
    static const s32 kPerpendicular[9] = {2, 3, 1, 0, 7, 6, 4, 5, 8};
    const s32 direction = TileLocation::DirectionTo(*first, *last);
    const TileLocation offset = TileLocation::FromDirection(kPerpendicular[direction], 0);
    // Both tiles move together, which keeps the run's length; the edge is renamed in the same case
    // because its number is relative to the tile.
    auto step = [&](s32 sign) {
        first->SetXY(first->GetX() + sign * offset.GetX(), first->GetY() + sign * offset.GetY());
        last->SetXY(last->GetX() + sign * offset.GetX(), last->GetY() + sign * offset.GetY());
    };
    switch (*edge) {
    case 16: *face = side != 0 ? 2 : 4; break;
    case 32: *face = side == 0 ? 3 : 1; break;
    case 1:
        if (side == 0) {
            *edge = 4;
            step(-1);
        }
        break;
    case 2:
        if (side == 1) {
            *edge = 8;
            step(1);
        }
        break;
    default: break;
    }
}

void CountEntry(std::vector<CountedId>* list, u32 id)
{
    for (CountedId& entry : *list) {
        if (entry.id == id) {
            ++entry.count;
            return;
        }
    }
    list->push_back({id, 1});
}

LotCamera* GetPlayerCamera(s32 player)
{
    // The unsigned cast turns negative players into huge values, so one test covers both ends.
    if (u32(player) >= 2)
        return nullptr;
    return LotCameraPair::Instance()->Get(player);
}

bool AttachCameraInput(s32 player, InteractorInputSet* inputs)
{
    InteractorInputManager* entry = inputs && player >= 0 ? inputs->Get(u32(player)) : nullptr;
    LotCamera* camera = GetPlayerCamera(player);
    if (!entry || !camera)
        return false;
    camera->SetInputFocus(entry->GetFocusHandle());
    return true;
}

bool DetachCameraInput(s32 player, InteractorInputSet* inputs)
{
    InteractorInputManager* entry = inputs && player >= 0 ? inputs->Get(u32(player)) : nullptr;
    LotCamera* camera = GetPlayerCamera(player);
    if (!entry || !camera)
        return false;
    camera->ClearInputFocus();
    return true;
}

void GetCameraFocus(s32 player, EVector3* out)
{
    *out = EVector3{0.0f, 0.0f, 0.0f};
    if (const LotCamera* camera = GetPlayerCamera(player)) {
        EVector3 eye, up;
        camera->GetFrame(&eye, out, &up);
    }
}

void ReleaseToolInput(const Interactor* tool, s32 player, InteractorInputSet* inputs)
{
    if (!inputs)
        return;
    // The camera gives up its input focus whichever tool is bound, but the binding is torn down
    // only if it still targets this tool, so one that already targets another tool survives.
    DetachCameraInput(player, inputs);
    if (InteractorInputManager* bound = player >= 0 ? inputs->Get(u32(player)) : nullptr)
        if (bound->GetTarget() == tool)
            bound->Teardown();
}

}  // namespace InteractorUtil
