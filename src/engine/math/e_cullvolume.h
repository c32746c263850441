// Tests that decide what stands between the camera and the player's focus, so that the world view can fade
// it out: a sight pyramid (`ECullVolume`), a fade band (`EFadeVolume`) and the sight line
// (`ELineSegment`), each asked about axis-aligned boxes; and three helpers for a convex four-sided region
// on the ground plane (containment, clamping, debug drawing).
//
// Boxes are six floats: minimum x, y, z, then maximum x, y, z. Planes are four floats (a, b, c, d); a point
// is outside a plane when a x + b y + c z + d > 0. The lot presentation fills the three shared instances once
// a frame on the thread that builds the frame, and the level and wall code read them while drawing it; no
// locks.
#pragma once

#include "base/e_types.h"
#include "math/e_vector.h"

class EInstance;

// A plane with the corners of a box nearest to and farthest from it, as indices into the six box floats.
struct ECullPlane {
    f32 plane[4];
    u8  nearIndex[3];
    u8  farIndex[3];

    void Set(const f32* abcd);                   // copies the plane and chooses the corner indices
    bool IsOutside(const f32* box) const;        // the near corner lies outside: the whole box does
};

class ECullVolume {
public:
    ECullVolume();

    // Builds the five planes from the eye E and an upright rectangle P0..P3 at the focus (P0, P1 on the
    // ground, P2 above P1, P3 above P0), then the axis tests.
    void BuildFromEye(const EVector3& eye, const EVector3* rectangle);
    void UpdateAxisTests();
    void SetEnabled(s32 enabled);                // rebuilds the axis tests when the flag changes
    s32  TestBox(const EInstance* instance, const f32* box) const;   // 1: outside or exempt; 0: may block

    const EInstance* exempt1;                    // never reported inside; null for none
    const EInstance* exempt2;
    ECullPlane       planes[5];                  // 0 eye-P1-P2, 1 from plane 4 and P3, 2 far through P1,
                                                 // 3 from P1 and plane 0, 4 from plane 0 and P2
    f32              footprint[2];               // x, y of the midpoint of P0 and P1
    f32              axisOffset[2];              // c_x, c_y
    f32              axisSign[2];                // s_x, s_y; s_x is 0 while the volume is disabled
    u8               axisIndex[2];               // box component tested on x (0 or 3) and on y (1 or 4)
    s32              enabled;                    // 0: the footprint-mode test reports every box outside
    s32              footprintMode;              // 1: axis tests and footprint exemption instead of plane 2
    f32              fadeHeight;                 // for the level renderer: only boxes topping it are tested
    f32              minimumAlpha;               // for the level renderer
    s32              instant;                    // for the level renderer: fade at once
};

class EFadeVolume {
public:
    void Rebuild();                              // recomputes the planes and clears `dirty`
    f32  GetFade(const f32* box);                // in (0, 1]; 1.0 is fully opaque (not in the way)

    f32 pointA[3];                               // the camera end
    f32 up[3];
    f32 pointB[3];                               // the focus end
    f32 origin[3];                               // A, with z 0 in ground mode
    f32 widthA;
    f32 widthB;
    f32 margin;
    f32 distanceBias;
    f32 fadeScale;
    f32 opaqueLimit;
    f32 lowerLimit;
    f32 floorAlpha;
    s32 spatialMode;                             // 0: band on the ground; otherwise full 3D
    s32 planeCount;                              // 3 (at most 5 are read)
    s32 enabled;
    s32 dirty;                                   // set by whoever writes the fields
    f32 planes[5][4];                            // 0 minus side, 1 far plane at B, 2 plus side
};

struct ELineSegment {
    void Set(const f32* start, const f32* end);  // start, end, delta, reciprocals, target point
    void SetEnabled(s32 enabled);                // runs Set again when the flag changes
    s32  IntersectsBox(const f32* box) const;    // 1 when the segment enters the box through a face

    f32 start[3];
    f32 end[3];
    f32 delta[3];
    f32 reciprocal[3];                           // 1/delta, or 10000 for a near-zero delta
    f32 target[3];                               // a copy of the end; far away while disabled
    s32 enabled;
};

// A convex quad on the ground plane, corners counter-clockwise seen from above; z is ignored.
s32 QuadContainsXY(const EVector3* quad, const EVector3& point);   // strictly inside all four edges
s32 QuadClampXY(const EVector3* quad, EVector3& point);            // 1 when an edge moved the point

// The shared instances the lot presentation fills each frame.
extern ECullVolume  gCullVolume;
extern EFadeVolume  gFadeVolume;
extern ELineSegment gLineSegment;
