// Shape builders.
#include "graphics/e_shapes.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "graphics/e_rendercommand.h"
#include "graphics/e_renderdevice.h"
#include "math/e_matrix.h"
#include "math/e_vector.h"
#include "memory/e_heap.h"
#include "math/e_angles.h"

namespace {
using EMath::kPi;
using EMath::kTwoPi;

// Builds simple solids and wire figures as vertex records and hands them to the render device.
// Small fixed shapes keep their records on the stack; most of the others take them from Records,
// one strip at a time, and the torus first computes a grid that its strips share. Float colours
// and computed normals pass through ColourByte and NormalWord, which limit them to the integer
// ranges of the records. DrawSphereStreams also answers records to its caller, so it uses scratch
// memory alone. A null device draws nothing, and neither does a missing required pointer or too
// small a count.
constexpr f32 kGrey[4] = {1.0f, 1.0f, 1.0f, 1.0f};   // 128s

// Records for one draw: the device list's scratch memory, or a MainHeap block freed when this goes (the
// device copies what it draws).
class Records {
public:
    Records(ERenderDevice* device, u32 count)
    {
        const u32 bytes = count * u32(sizeof(ERenderVertex));
        mRecords = static_cast<ERenderVertex*>(device->AllocScratch(bytes, 32));
        if (!mRecords) {
            mRecords = static_cast<ERenderVertex*>(EHeap::GetMainHeap()->AllocAligned(bytes, 32));
            // Set only when a heap block was really obtained, so the destructor leaves scratch
            // memory and null alone.
            mOwned = mRecords != nullptr;
        }
        // The wire shapes fill in only positions and colours; without this their normals and
        // texture coordinates would hold whatever the memory held before.
        if (mRecords)
            std::memset(static_cast<void*>(mRecords), 0, bytes);
    }
    ~Records()
    {
        if (mOwned)
            EHeap::GetMainHeap()->Free(mRecords);
    }
    // A copy would free the same heap block a second time.
    Records(const Records&) = delete;
    Records& operator=(const Records&) = delete;

    ERenderVertex* Get() const { return mRecords; }
    bool           FromScratch() const { return mRecords && !mOwned; }

private:
    ERenderVertex* mRecords = nullptr;
    bool           mOwned = false;
};

void SetPosition(ERenderVertex& v, f32 x, f32 y, f32 z)
{
    v.position[0] = x;
    v.position[1] = y;
    v.position[2] = z;
    v.position[3] = 1.0f;
}

void SetColour(ERenderVertex& v, const f32* colour)
{
    for (u32 c = 0; c < 4; ++c)
        v.colour[c] = EShapes::ColourByte(colour[c]);
}

void SetColourBytes(ERenderVertex& v, u32 r, u32 g, u32 b, u32 a)
{
    v.colour[0] = r;
    v.colour[1] = g;
    v.colour[2] = b;
    v.colour[3] = a;
}

void SetNormal(ERenderVertex& v, f32 x, f32 y, f32 z)
{
    v.normal[0] = EShapes::NormalWord(x);
    v.normal[1] = EShapes::NormalWord(y);
    v.normal[2] = EShapes::NormalWord(z);
}

void SetNormalWords(ERenderVertex& v, s32 x, s32 y, s32 z)
{
    v.normal[0] = x;
    v.normal[1] = y;
    v.normal[2] = z;
}

void SetUv(ERenderVertex& v, f32 u, f32 t)
{
    v.uv[0] = u;
    v.uv[1] = t;
}

// One band of a sphere: 2 (n + 1) records, the last two closing the seam on the first two's positions.
void SphereBand(ERenderVertex* band, const f32* sphere, s32 n, s32 i, f32 uRepeat, f32 vRepeat, const f32* colour)
{
    const f32 radius = sphere[3];
    // t runs from 0 at the lowest point of the sphere to 1 at the highest. With n = 4, band 0 has
    // t = 0.25 and 0: the even records lie on a ring of 0.7071 radius at z = -0.7071 radius, the
    // odd ones all on the lower pole.
    const f32 t[2] = {f32(i + 1) / f32(n), f32(i) / f32(n)};   // records 2j, 2j + 1
    for (s32 j = 0; j <= n; ++j) {
        const f32 phi = kTwoPi * f32(j) / f32(n);
        for (u32 k = 0; k < 2; ++k) {
            const f32 ring = std::sin(kPi * t[k]);
            // Kept relative to the centre, because the same vector serves as the normal below.
            f32 p[3] = {radius * std::cos(phi) * ring, radius * std::sin(phi) * ring,
                        radius * std::sin(kPi * (t[k] - 0.5f))};
            ERenderVertex& v = band[2 * j + s32(k)];
            SetPosition(v, sphere[0] + p[0], sphere[1] + p[1], sphere[2] + p[2]);
            SetUv(v, uRepeat * f32(j) / f32(n), vRepeat * t[k]);
            SetColour(v, colour);
            // Done after the position is stored, since it overwrites the offset in place. On a
            // sphere the direction away from the centre is the surface normal.
            EVector3::NormalizeOrKeep(p);
            SetNormal(v, p[0], p[1], p[2]);
        }
    }
    // At j = n the angle is a rounded 2 pi, whose sine is not exactly 0, so the end could miss the
    // start by a little. Only positions are copied: the last records need u = uRepeat, not the 0
    // of the first.
    for (u32 k = 0; k < 2; ++k)
        std::memcpy(band[2 * n + s32(k)].position, band[k].position, sizeof band[k].position);
}

} // namespace

u32 EShapes::ColourByte(f32 value)
{
    // 1.0 maps to 128, not 255: 0.5 gives 64, and 2.0 would give 256 and is held at 255.
    const f32 scaled = value * 128.0f;
    // Written as a negated comparison so that a NaN also answers 0; converting one to an integer
    // is undefined.
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255u : u32(scaled);
}

s32 EShapes::NormalWord(f32 value)
{
    const f32 scaled = value * 127.0f;
    // Only a NaN differs from itself. It would pass both limits below and reach the integer
    // conversion.
    if (scaled != scaled)
        return 0;
    // Limited before the conversion, which drops the fraction towards zero: 0.5 scales to 63.5 and
    // gives 63, and -0.5 gives -63.
    return scaled >= 127.0f ? 127 : scaled <= -127.0f ? -127 : s32(scaled);
}

void EShapes::DrawCenteredRect(ERenderDevice* device, f32 w, f32 h)
{
    if (!device)
        return;
    ERenderVertex v[4] = {};
    // Each row is x, y, u, v. The corners zigzag from right to left, upper pair first, so that the
    // strip's two triangles share a diagonal and fill the rectangle.
    const f32 corners[4][4] = {{w / 2, h / 2, 1, 1}, {-w / 2, h / 2, 0, 1}, {w / 2, -h / 2, 1, 0}, {-w / 2, -h / 2, 0, 0}};
    for (u32 i = 0; i < 4; ++i) {
        SetPosition(v[i], corners[i][0], corners[i][1], 0.0f);
        SetUv(v[i], corners[i][2], corners[i][3]);
        SetNormalWords(v[i], 0, 0, 127);
        SetColour(v[i], kGrey);
    }
    device->DrawVertexStrip(v, 4);
}

void EShapes::DrawGrid(ERenderDevice* device, s32 columns, s32 rows, s32 uRepeat, s32 vRepeat, f32 w, f32 h)
{
    if (!device || columns < 1 || rows < 1)
        return;
    // Each of the columns + 1 vertical edges needs an upper and a lower record: 4 columns take 10.
    const u32 count = 2 * (u32(columns) + 1);
    for (s32 r = 0; r < rows; ++r) {
        // Made anew for each row, so a heap block is given back before the next row asks for one.
        Records strip(device, count);
        ERenderVertex* v = strip.Get();
        // Rows already sent stay drawn; only the remaining ones are given up.
        if (!v)
            return;
        // t grows downwards from the upper edge. With 4 rows and h = 8, row 1 has t from 0.25 to
        // 0.5 and runs from y = 2 to y = 0.
        const f32 t0 = f32(r) / f32(rows), t1 = f32(r + 1) / f32(rows);
        const f32 y0 = h / 2 - t0 * h, y1 = h / 2 - t1 * h;
        for (s32 c = 0; c <= columns; ++c) {
            const f32 s = f32(c) / f32(columns);
            const f32 x = -w / 2 + s * w;
            SetPosition(v[2 * c], x, y0, 0.0f);
            SetUv(v[2 * c], s * f32(uRepeat), t0 * f32(vRepeat));
            SetPosition(v[2 * c + 1], x, y1, 0.0f);
            SetUv(v[2 * c + 1], s * f32(uRepeat), t1 * f32(vRepeat));
            for (ERenderVertex* at : {&v[2 * c], &v[2 * c + 1]}) {
                SetNormalWords(*at, 0, 0, 127);
                SetColour(*at, kGrey);
            }
        }
        device->DrawVertexStrip(v, count);
    }
}

void EShapes::DrawCube(ERenderDevice* device, f32 s)
{
    if (!device)
        return;
    struct Face {
        s32 normal[3];
        f32 records[4][5];   // x, y, z in units of s; u, v
    };
    // Faces do not share records, because the normal and texture coordinates of a corner differ
    // from face to face.
    static const Face kFaces[6] = {
        {{0, 0, -127}, {{1, -1, -1, 0, 0}, {-1, -1, -1, 1, 0}, {1, 1, -1, 0, 1}, {-1, 1, -1, 1, 1}}},
        {{0, 127, 0}, {{1, 1, -1, 0, 0}, {-1, 1, -1, 1, 0}, {1, 1, 1, 0, 1}, {-1, 1, 1, 1, 1}}},
        {{0, 0, 127}, {{1, 1, 1, 1, 1}, {-1, 1, 1, 0, 1}, {1, -1, 1, 1, 0}, {-1, -1, 1, 0, 0}}},
        {{0, -127, 0}, {{1, -1, 1, 1, 1}, {-1, -1, 1, 0, 1}, {1, -1, -1, 1, 0}, {-1, -1, -1, 0, 0}}},
        {{127, 0, 0}, {{1, -1, 1, 0, 1}, {1, -1, -1, 0, 0}, {1, 1, 1, 1, 1}, {1, 1, -1, 1, 0}}},
        {{-127, 0, 0}, {{-1, -1, -1, 1, 0}, {-1, -1, 1, 1, 1}, {-1, 1, -1, 0, 0}, {-1, 1, 1, 0, 1}}},
    };
    ERenderVertex v[24] = {};
    for (u32 f = 0; f < 6; ++f)
        for (u32 i = 0; i < 4; ++i) {
            const f32* r = kFaces[f].records[i];
            ERenderVertex& out = v[4 * f + i];
            // The corners lie at plus and minus s, so an edge is 2 s long.
            SetPosition(out, r[0] * s, r[1] * s, r[2] * s);
            SetUv(out, r[3], r[4]);
            SetNormalWords(out, kFaces[f].normal[0], kFaces[f].normal[1], kFaces[f].normal[2]);
            SetColour(out, kGrey);
        }
    // Sent face by face: a single strip of all 24 records would add triangles between one face and
    // the next.
    for (u32 f = 0; f < 6; ++f)
        device->DrawVertexStrip(&v[4 * f], 4);
}

void EShapes::DrawSphere(ERenderDevice* device, const f32* sphere, s32 n, f32 uRepeat, f32 vRepeat,
                         const f32* colour)
{
    if (!device || !sphere || n < 1)
        return;
    const f32* c = colour ? colour : kGrey;
    const u32 count = 2 * (u32(n) + 1);
    // n sets both the number of bands from pole to pole and the segments round each of them: n = 8
    // sends 8 strips of 18 records.
    for (s32 i = 0; i < n; ++i) {
        Records band(device, count);
        if (!band.Get())
            return;
        SphereBand(band.Get(), sphere, n, i, uRepeat, vRepeat, c);
        device->DrawVertexStrip(band.Get(), count);
    }
}

ERenderVertex* EShapes::DrawSphereStreams(ERenderDevice* device, const f32* sphere, s32 n, f32 uRepeat,
                                          f32 vRepeat, const f32* colour)
{
    if (!device || !sphere || n < 1)
        return nullptr;
    const f32* c = colour ? colour : kGrey;
    const u32 count = 2 * (u32(n) + 1);
    // Rounds up to a multiple of four for the stream sizes: n = 8 gives 18 records and room for
    // 20. The draw call still gets the unrounded count.
    const u32 rounded = (count + 3) & ~3u;
    ERenderVertex* first = nullptr;
    for (s32 i = 0; i < n; ++i) {
        // The records are answered to the caller, so they must live in the list's scratch memory.
        ERenderVertex* band = static_cast<ERenderVertex*>(device->AllocScratch(count * sizeof(ERenderVertex), 32));
        f32* positions = static_cast<f32*>(device->AllocScratch(rounded * 16, 32));
        f32* uvs = static_cast<f32*>(device->AllocScratch(rounded * 8, 32));
        u8* colours = static_cast<u8*>(device->AllocScratch(rounded * 4, 32));
        // Running out of memory ends the sphere early. The answer is then the first band if it was
        // drawn, or null if that one already failed.
        if (!band || !positions || !uvs || !colours)
            return first;
        std::memset(static_cast<void*>(band), 0, count * sizeof(ERenderVertex));
        SphereBand(band, sphere, n, i, uRepeat, vRepeat, c);
        for (u32 k = 0; k < count; ++k) {
            for (u32 a = 0; a < 3; ++a)
                positions[4 * k + a] = band[k].position[a];
            positions[4 * k + 3] = 0.0f;
            uvs[2 * k] = band[k].uv[0];
            uvs[2 * k + 1] = band[k].uv[1];
            // ColourByte has kept each channel within 255, so the narrowing loses nothing.
            for (u32 a = 0; a < 4; ++a)
                colours[4 * k + a] = u8(band[k].colour[a]);
        }
        device->DrawStrip(count, positions, uvs, colours, nullptr, nullptr, 0);
        // Each band is a separate allocation and only the first is answered, so a caller can count
        // on 2 (n + 1) records behind the pointer, not on the whole sphere.
        if (!first)
            first = band;
    }
    return first;
}

void EShapes::DrawTorus(ERenderDevice* device, s32 rings, s32 sides, f32 major, f32 minor, f32 uRepeat,
                        f32 vRepeat)
{
    if (!device || rings < 1 || sides < 1)
        return;
    // The grid holds each point once; the strips close both seams by wrapping their indices back
    // to ring 0 and side 0.
    const u32 cells = u32(rings) * u32(sides);
    ERenderVertex* grid = static_cast<ERenderVertex*>(EHeap::GetMainHeap()->Alloc(cells * sizeof(ERenderVertex)));
    if (!grid)
        return;
    std::memset(static_cast<void*>(grid), 0, cells * sizeof(ERenderVertex));
    for (s32 i = 0; i < rings; ++i) {
        EMatrix4 m;
        // The tube's circle lies in the xz plane, is moved out along x by the major radius and is
        // then turned about z to its place on the ring.
        EMatrix4::SetTranslation(m, EVector3{major, 0.0f, 0.0f});
        EMatrix4::RotateZ(m, kTwoPi * f32(i) / f32(rings));
        for (s32 j = 0; j < sides; ++j) {
            const f32 phi = kTwoPi * f32(j) / f32(sides);
            const EVector3 q{minor * std::cos(phi), 0.0f, minor * std::sin(phi)};
            EVector3 p, n;
            EMatrix4::TransformPoint(p, q, m);
            // The normal is the direction from the tube's centre line, so it starts from q without
            // the major radius and is transformed as a direction, not as a point.
            f32 unit[3] = {q.x, q.y, q.z};
            EVector3::NormalizeOrKeep(unit);
            EMatrix4::TransformDirection(n, EVector3{unit[0], unit[1], unit[2]}, m);
            ERenderVertex& v = grid[i * sides + j];
            SetPosition(v, p.x, p.y, p.z);
            SetNormal(v, n.x, n.y, n.z);
            SetColour(v, kGrey);
        }
    }
    const u32 count = 2 * (u32(rings) + 1);
    for (s32 j = 0; j < sides; ++j) {
        Records strip(device, count);
        ERenderVertex* v = strip.Get();
        // Leaves the loop instead of returning, so that the grid below is still freed.
        if (!v)
            break;
        // With 8 sides, the last strip joins side 7 to side 0.
        const s32 j1 = (j + 1) % sides;
        for (s32 i = 0; i <= rings; ++i) {
            const f32 u = uRepeat * f32(i) / f32(rings);
            // The whole record is copied and then gets its own texture coordinates. They cannot be
            // kept in the grid: ring 0 is used at both ends of a strip, once with u = 0 and once
            // with u = uRepeat.
            v[2 * i] = grid[(i % rings) * sides + j1];
            SetUv(v[2 * i], u, vRepeat * f32(j + 1) / f32(sides));
            v[2 * i + 1] = grid[(i % rings) * sides + j];
            SetUv(v[2 * i + 1], u, vRepeat * f32(j) / f32(sides));
        }
        device->DrawVertexStrip(v, count);
    }
    EHeap::GetMainHeap()->Free(grid);
}

void EShapes::DrawWireRect(ERenderDevice* device, const f32* colour, f32 w, f32 h)
{
    if (!device)
        return;
    const f32* c = colour ? colour : kGrey;
    // Walks round the edge, unlike the zigzag of DrawCenteredRect, and repeats the first corner to
    // close the line.
    const f32 points[5][4] = {{w / 2, h / 2, 1, 1}, {-w / 2, h / 2, 0, 1}, {-w / 2, -h / 2, 0, 0}, {w / 2, -h / 2, 1, 0},
                              {w / 2, h / 2, 1, 1}};
    ERenderVertex v[5] = {};
    for (u32 i = 0; i < 5; ++i) {
        SetPosition(v[i], points[i][0], points[i][1], 0.0f);
        SetUv(v[i], points[i][2], points[i][3]);
        SetNormalWords(v[i], 0, 0, 127);
        SetColour(v[i], c);
    }
    device->DrawVertexListA(v, 5);
}

void EShapes::DrawWireBox(ERenderDevice* device, const f32* box, const f32* colour)
{
    if (!device || !box)
        return;
    const f32* c = colour ? colour : kGrey;
    // The box is two opposite corners, three floats each: n points at the first and x at the
    // second.
    const f32 *n = box, *x = box + 3;
    // One unbroken line covers nine of the twelve edges: round the face at x[1], down one upright
    // edge, then round the face at n[1].
    const f32 outline[10][3] = {{n[0], x[1], n[2]}, {x[0], x[1], n[2]}, {x[0], x[1], x[2]}, {n[0], x[1], x[2]},
                                {n[0], x[1], n[2]}, {n[0], n[1], n[2]}, {x[0], n[1], n[2]}, {x[0], n[1], x[2]},
                                {n[0], n[1], x[2]}, {n[0], n[1], n[2]}};
    // The three upright edges that the line leaves out, as pairs of end points.
    const f32 edges[6][3] = {{x[0], x[1], n[2]}, {x[0], n[1], n[2]}, {x[0], x[1], x[2]},
                             {x[0], n[1], x[2]}, {n[0], x[1], x[2]}, {n[0], n[1], x[2]}};
    ERenderVertex strip[10] = {};
    for (u32 i = 0; i < 10; ++i) {
        SetPosition(strip[i], outline[i][0], outline[i][1], outline[i][2]);
        SetColour(strip[i], c);
    }
    device->DrawVertexListA(strip, 10);
    ERenderVertex lines[6] = {};
    for (u32 i = 0; i < 6; ++i) {
        SetPosition(lines[i], edges[i][0], edges[i][1], edges[i][2]);
        SetColour(lines[i], c);
    }
    device->DrawVertexLines(lines, 6);
}

void EShapes::DrawWireLoop(ERenderDevice* device, const f32* points, s32 count, const f32* colour)
{
    if (!device || !points || count < 2)
        return;
    const f32* c = colour ? colour : kGrey;
    // One record more than there are points, for the return to the start.
    Records loop(device, u32(count) + 1);
    ERenderVertex* v = loop.Get();
    if (!v)
        return;
    for (s32 i = 0; i <= count; ++i) {
        // The remainder brings the last step, i = count, back to point 0.
        const f32* p = points + 3 * (i % count);
        SetPosition(v[i], p[0], p[1], p[2]);
        SetColour(v[i], c);
    }
    device->DrawVertexListA(v, u32(count) + 1);
}

void EShapes::DrawWireCircle(ERenderDevice* device, u32 axis, const f32* colour, s32 n, const f32* centre,
                             f32 radius)
{
    if (!device || !centre || n < 1 || axis > 2)
        return;
    const f32* c = colour ? colour : kGrey;
    // Picks the two coordinates that span the circle's plane: 1 and 2 for axis 0, 0 and 2 for axis
    // 1, 0 and 1 for axis 2.
    const u32 low = axis == 0 ? 1 : 0;
    const u32 high = axis == 2 ? 1 : 2;
    const u32 count = u32(n) + 1;
    Records circle(device, count);
    ERenderVertex* v = circle.Get();
    if (!v)
        return;
    for (s32 i = 0; i < n; ++i) {
        const f32 angle = kTwoPi * f32(i) / f32(n);
        f32 p[3] = {centre[0], centre[1], centre[2]};
        p[low] = centre[low] + radius * std::sin(angle);
        p[high] = centre[high] + radius * std::cos(angle);
        SetPosition(v[i], p[0], p[1], p[2]);
        SetColour(v[i], c);
    }
    // Copied instead of computed at 2 pi, so that the circle closes exactly on its first point.
    v[n] = v[0];
    device->DrawVertexListA(v, count);
}

void EShapes::DrawWireSphere(ERenderDevice* device, const f32* sphere, const f32* colour, s32 n, s32 rings)
{
    if (!device || !sphere || n < 1 || rings < 1)
        return;
    const f32 radius = sphere[3];
    for (u32 a = 0; a < 3; ++a)
        for (s32 j = 1; j <= rings; ++j) {
            // Spaces the circles evenly between the poles without touching them, where they would
            // shrink to points: 3 rings give s = -0.5, 0 and 0.5.
            const f32 s = 2.0f * f32(j) / f32(rings + 1) - 1.0f;
            f32 centre[3] = {sphere[0], sphere[1], sphere[2]};
            centre[a] += radius * s;
            f32 copy[4] = {kGrey[0], kGrey[1], kGrey[2], kGrey[3]};
            if (colour)
                std::memcpy(copy, colour, sizeof copy);
            // The cosine of the arcsine equals sqrt(1 - s * s), the radius of the slice at that
            // height: s = 0.5 gives 0.866 of the sphere's radius.
            DrawWireCircle(device, a, copy, n, centre, radius * std::cos(std::asin(std::fabs(s))));
        }
}

void EShapes::DrawAxes(ERenderDevice* device, f32 length)
{
    if (!device)
        return;
    ERenderVertex v[6] = {};
    for (u32 a = 0; a < 3; ++a) {
        SetPosition(v[2 * a], 0.0f, 0.0f, 0.0f);
        f32 end[3] = {0.0f, 0.0f, 0.0f};
        end[a] = length;
        SetPosition(v[2 * a + 1], end[0], end[1], end[2]);
        // The x axis is red, y green and z blue; 128 is what ColourByte gives for 1.0.
        for (u32 k = 0; k < 2; ++k)
            SetColourBytes(v[2 * a + k], a == 0 ? 128 : 0, a == 1 ? 128 : 0, a == 2 ? 128 : 0, 128);
    }
    device->DrawVertexLines(v, 6);
}

void EShapes::DrawArrow(ERenderDevice* device, const f32* from, const f32* to, const f32* colour)
{
    if (!device || !from || !to)
        return;
    const f32* c = colour ? colour : kGrey;
    f32 d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    const f32 length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length == 0.0f)
        return;   // no direction to draw the head along
    f32 h[3], a[3], b[3];
    for (u32 k = 0; k < 3; ++k) {
        // The head starts three quarters of the way along. This needs the full difference, so it
        // comes before d is divided down to unit length.
        h[k] = from[k] + 0.75f * d[k];
        d[k] /= length;
    }
    // The head reaches a sixteenth of the length to each side: an arrow of length 16 has its head
    // from 12 to 16, reaching 1 out from the shaft.
    const f32 r = length * 0.0625f;
    static const f32 kZ[3] = {0.0f, 0.0f, 1.0f};
    EVector3::Cross(d, kZ, a);
    // An arrow along z has no cross product with z, so the x and y axes serve as the two side
    // directions.
    if (a[0] == 0.0f && a[1] == 0.0f && a[2] == 0.0f) {
        a[0] = 1.0f;
        b[0] = 0.0f;
        b[1] = 1.0f;
        b[2] = 0.0f;
    } else {
        EVector3::NormalizeOrKeep(a);
        // Perpendicular to both the arrow and a, so the four head corners form a square across the
        // shaft.
        EVector3::Cross(a, d, b);
        EVector3::NormalizeOrKeep(b);
    }
    f32 ha[3], hna[3], hb[3], hnb[3];
    for (u32 k = 0; k < 3; ++k) {
        ha[k] = h[k] + r * a[k];
        hna[k] = h[k] - r * a[k];
        hb[k] = h[k] + r * b[k];
        hnb[k] = h[k] - r * b[k];
    }
    const f32* shaft[2] = {from, to};
    const f32* barbs[3] = {ha, to, hna};
    // One line draws the two remaining barbs, hb and hnb to the tip, and then runs through ha, hb,
    // hna and hnb to close the four sides of the head's base.
    const f32* head[7] = {hb, to, hnb, ha, hb, hna, hnb};
    const f32* const* strips[3] = {shaft, barbs, head};
    const u32 counts[3] = {2, 3, 7};
    for (u32 s = 0; s < 3; ++s) {
        // Seven records hold the longest of the three lines; the shorter ones send only their own
        // count.
        ERenderVertex v[7] = {};
        for (u32 i = 0; i < counts[s]; ++i) {
            SetPosition(v[i], strips[s][i][0], strips[s][i][1], strips[s][i][2]);
            SetColour(v[i], c);
        }
        device->DrawVertexListA(v, counts[s]);
    }
}
