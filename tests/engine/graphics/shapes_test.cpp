// Shape builders: the records each builder hands to the device, in order, read back from a device that
// keeps them, and once through the recorder's list.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/e_endian.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_renderlist.h"
#include "graphics/e_shapes.h"
#include "heap_test_support.h"
#include "renderlist_reading.h"
#include "sdk_memory.h"
#include "wire_shapes_recording.h"

namespace shapes_test {

// A device that keeps each vertex-record draw: its kind and a copy of its records.
class KeepingDevice : public ERenderDevice {
public:
    // Names the device call a draw came through: DrawVertexStrip, DrawVertexLines, DrawVertexListA
    // and DrawStrip, in that order. The first three fill records, the last fills the separate
    // streams.
    enum Kind { kStrip, kLines, kLineStrip, kStreams };
    struct Draw {
        Kind                       kind;
        std::vector<ERenderVertex> records;
        std::vector<f32>           positions, uvs;   // DrawStrip's streams
        std::vector<u8>            colours;
    };

    void DrawVertexStrip(const void* v, u32 n) override { Keep(kStrip, v, n); }
    void DrawVertexLines(const void* v, u32 n) override { Keep(kLines, v, n); }
    void DrawVertexListA(const void* v, u32 n) override { Keep(kLineStrip, v, n); }
    // Reads four floats a vertex for positions, two for texture coordinates and four bytes for
    // colours, and copies them out. The builders under test send no normals, weights or second set
    // here, so anything else in those arguments fails the running test.
    void DrawStrip(u32 n, const void* positions, const void* uvs, const void* colours, const void* normals,
                   const void* weights, u32 twoSets) override
    {
        Draw d{kStreams, {}, {}, {}, {}};
        const f32* p = static_cast<const f32*>(positions);
        const f32* t = static_cast<const f32*>(uvs);
        const u8* c = static_cast<const u8*>(colours);
        d.positions.assign(p, p + 4 * n);
        d.uvs.assign(t, t + 2 * n);
        d.colours.assign(c, c + 4 * n);
        EXPECT_EQ(normals, nullptr);
        EXPECT_EQ(weights, nullptr);
        EXPECT_EQ(twoSets, 0u);
        draws.push_back(d);
    }

    std::vector<Draw> draws;

private:
    // Copies the n records at once: a builder may hand over a temporary array or list memory that
    // is gone by the time the test looks at the draw.
    void Keep(Kind kind, const void* v, u32 n)
    {
        const ERenderVertex* records = static_cast<const ERenderVertex*>(v);
        draws.push_back({kind, std::vector<ERenderVertex>(records, records + n), {}, {}, {}});
    }
};

// Leaves out the fourth component and returns a vector, so that one EXPECT_EQ compares three
// values and prints them on failure.
std::vector<f32> Position(const ERenderVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }
std::vector<f32> Uv(const ERenderVertex& v) { return {v.uv[0], v.uv[1]}; }

// Googletest builds a new fixture object for each test, so the device starts with no draws; tests
// that draw several shapes clear it themselves.
class Shapes : public heaptest::WithMainHeap {
protected:
    KeepingDevice device;
};

TEST_F(Shapes, ACenteredRectIsOneStripOfItsFourCorners)
{
    EShapes::DrawCenteredRect(&device, 1.0f, 1.0f);
    ASSERT_EQ(device.draws.size(), 1u);
    const auto& r = device.draws[0].records;
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(device.draws[0].kind, KeepingDevice::kStrip);
    // Width and height 1 are centred on the origin, giving plus and minus 0.5. The zigzag order,
    // right then left on the upper edge and then on the lower one, makes a strip of four records
    // cover the rectangle with two triangles. In the texture coordinates 1 goes with the positive
    // side.
    const std::vector<std::vector<f32>> corners = {{0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}};
    const std::vector<std::vector<f32>> uvs = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_EQ(Position(r[i]), corners[i]) << i;
        EXPECT_EQ(Uv(r[i]), uvs[i]) << i;
        EXPECT_EQ(r[i].position[3], 1.0f);
        EXPECT_EQ(r[i].normal[2], 127);
        EXPECT_EQ(r[i].colour[0], 128u);
    }
}

TEST_F(Shapes, AGridRowIsOneStripDownItsColumnLines)
{
    // Two columns have three column lines and each line gives an upper and a lower record, so the
    // single row takes 2 x 3 = 6. A width of 4 puts the lines at -2, 0 and 2.
    EShapes::DrawGrid(&device, 2, 1, 1, 1, 4.0f, 2.0f);
    ASSERT_EQ(device.draws.size(), 1u);
    const auto& r = device.draws[0].records;
    ASSERT_EQ(r.size(), 6u);
    const f32 x[3] = {-2.0f, 0.0f, 2.0f};
    for (u32 c = 0; c < 3; ++c) {
        EXPECT_EQ(Position(r[2 * c]), (std::vector<f32>{x[c], 1.0f, 0.0f})) << c;
        EXPECT_EQ(Position(r[2 * c + 1]), (std::vector<f32>{x[c], -1.0f, 0.0f})) << c;
        EXPECT_EQ(Uv(r[2 * c]), (std::vector<f32>{f32(c) / 2, 0.0f}));
        EXPECT_EQ(Uv(r[2 * c + 1]), (std::vector<f32>{f32(c) / 2, 1.0f}));
    }
    device.draws.clear();
    // Four rows make four strips; three columns make (3 + 1) x 2 = 8 records in each.
    EShapes::DrawGrid(&device, 3, 4, 2, 2, 1.0f, 1.0f);
    EXPECT_EQ(device.draws.size(), 4u);
    EXPECT_EQ(device.draws[3].records.size(), 8u);
}

TEST_F(Shapes, ACubeIsSixStripsOfFourWithTheirFaceNormals)
{
    // The argument is half an edge: 2.0 puts the faces at plus and minus 2, an edge of 4.
    EShapes::DrawCube(&device, 2.0f);
    ASSERT_EQ(device.draws.size(), 6u);
    // The order is that of the strips, so the index f picks both a draw and the normal its records
    // must share.
    const s32 normals[6][3] = {{0, 0, -127}, {0, 127, 0}, {0, 0, 127}, {0, -127, 0}, {127, 0, 0}, {-127, 0, 0}};
    for (u32 f = 0; f < 6; ++f) {
        ASSERT_EQ(device.draws[f].records.size(), 4u);
        for (const ERenderVertex& v : device.draws[f].records) {
            EXPECT_EQ(std::vector<s32>(v.normal, v.normal + 3), std::vector<s32>(normals[f], normals[f] + 3)) << f;
            // Each record lies on its face's plane.
            for (u32 a = 0; a < 3; ++a) {
                // A face normal has one component that is not zero; that axis is the one whose
                // position is fixed on the face.
                if (normals[f][a] != 0) {
                    EXPECT_EQ(v.position[a], normals[f][a] > 0 ? 2.0f : -2.0f) << f;
                }
            }
        }
    }
    EXPECT_EQ(Position(device.draws[2].records[0]), (std::vector<f32>{2, 2, 2}));
    EXPECT_EQ(Uv(device.draws[5].records[3]), (std::vector<f32>{0, 1}));
}

TEST_F(Shapes, ASphereBandClosesItsSeamOnTheFirstTwoRecords)
{
    const f32 sphere[4] = {1.0f, 2.0f, 3.0f, 2.0f};
    const f32 colour[4] = {1.0f, 0.5f, 0.0f, 3.0f};
    // The count 8 is used both ways: 8 bands, and 8 segments around with the seam repeated, (8 +
    // 1) x 2 = 18 records a band.
    EShapes::DrawSphere(&device, sphere, 8, 1.0f, 1.0f, colour);
    ASSERT_EQ(device.draws.size(), 8u);
    for (const auto& d : device.draws) {
        ASSERT_EQ(d.records.size(), 18u);
        // Compared exactly, not nearly: the sine of a float 2 pi is not quite 0, so computing the
        // last pair afresh would leave a hairline gap. The positions have to be those of the first
        // pair.
        EXPECT_EQ(Position(d.records[16]), Position(d.records[0]));
        EXPECT_EQ(Position(d.records[17]), Position(d.records[1]));
        // Going back to 0 here would squeeze the whole texture, mirrored, into the last segment.
        EXPECT_EQ(d.records[16].uv[0], 1.0f) << "the texture coordinates stay";
        for (const ERenderVertex& v : d.records) {
            const f32 dx = v.position[0] - 1, dy = v.position[1] - 2, dz = v.position[2] - 3;
            EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 2.0f, 1e-5f);
            // 1.0 becomes 128 and 0.5 becomes 64, while 3.0 would be 384 and stops at 255.
            EXPECT_EQ(std::vector<u32>(v.colour, v.colour + 4), (std::vector<u32>{128, 64, 0, 255}));
        }
    }
    // Band 0 runs from the pole at -R (record 1, t = 0) to t = 1/8.
    EXPECT_NEAR(device.draws[0].records[1].position[2], 1.0f, 1e-5f);
    EXPECT_EQ(device.draws[0].records[1].normal[2], -127);
    // In a pair the even record lies on the band's far edge, so the last band starts at the
    // opposite pole, 3 + 2 = 5.
    EXPECT_NEAR(device.draws[7].records[0].position[2], 5.0f, 1e-5f);
}

TEST_F(Shapes, SphereStreamsSendTheSameBandsThroughDrawStrip)
{
    ERenderer::sPlayList = nullptr;
    // The builder takes its scratch records from the list being recorded, so a list has to be open
    // before it is called.
    device.BeginList(1);
    const f32 sphere[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const f32 colour[4] = {1.0f, 1.0f, 1.0f, 0.5f};
    ERenderVertex* first = EShapes::DrawSphereStreams(&device, sphere, 4, 2.0f, 1.0f, colour);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(device.draws.size(), 4u);
    const auto& d = device.draws[0];
    EXPECT_EQ(d.kind, KeepingDevice::kStreams);
    // One band of 4 segments has (4 + 1) x 2 = 10 vertices. The returned pointer gives the
    // interleaved records of the first band, against which the split streams are compared.
    for (u32 k = 0; k < 10; ++k) {
        EXPECT_EQ(d.positions[4 * k], first[k].position[0]);
        EXPECT_EQ(d.positions[4 * k + 2], first[k].position[2]);
        EXPECT_EQ(d.positions[4 * k + 3], 0.0f);
        EXPECT_EQ(d.uvs[2 * k], first[k].uv[0]);
        // Alpha 0.5 x 128 = 64.
        EXPECT_EQ(d.colours[4 * k + 3], 64u);
    }
    device.EndList();
    // Comes after the comparisons, because the records behind first belong to the list. With the
    // list ended and taken, the next call finds none open and answers null.
    gRenderer->DeleteList(device.TakeList());
    EXPECT_EQ(EShapes::DrawSphereStreams(&device, sphere, 4, 1, 1, colour), nullptr) << "no list, no scratch";
}

TEST_F(Shapes, ATorusIsOneStripASideAroundItsRings)
{
    // Four rings and three sides: one strip a side, with ring 0 repeated at the end, (4 + 1) x 2 =
    // 10 records.
    EShapes::DrawTorus(&device, 4, 3, 2.0f, 0.5f, 1.0f, 1.0f);
    ASSERT_EQ(device.draws.size(), 3u);
    for (const auto& d : device.draws) {
        ASSERT_EQ(d.records.size(), 10u);
        EXPECT_EQ(Position(d.records[8]), Position(d.records[0])) << "ring 4 is ring 0";
        for (const ERenderVertex& v : d.records) {
            // Distance from the axis less the ring radius 2 gives the offset from the tube's
            // centre line; its square plus z squared must be the tube radius squared, 0.5 x 0.5 =
            // 0.25.
            const f32 ring = std::sqrt(v.position[0] * v.position[0] + v.position[1] * v.position[1]) - 2.0f;
            EXPECT_NEAR(ring * ring + v.position[2] * v.position[2], 0.25f, 1e-5f);
        }
    }
    // Side 0, ring 0: record 1 is grid point (ring 0, side 0) = (2.5, 0, 0) with the outward normal.
    EXPECT_EQ(Position(device.draws[0].records[1]), (std::vector<f32>{2.5f, 0.0f, 0.0f}));
    EXPECT_EQ(device.draws[0].records[1].normal[0], 127);
    // Record 3 belongs to the second pair, ring 1 of 4, hence u = 0.25.
    EXPECT_EQ(Uv(device.draws[0].records[3]), (std::vector<f32>{0.25f, 0.0f}));
}

TEST_F(Shapes, WireframesAreLineStripsAndPointPairs)
{
    const f32 box[6] = {0, 0, 0, 1, 2, 3};
    EShapes::DrawWireBox(&device, box, nullptr);
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[0].kind, KeepingDevice::kLineStrip);
    // Two closed loops of five points, the first at y = 2 and the second, from record 5 on, at y =
    // 0. As a strip, the ten points make nine segments, one of them the edge joining the loops.
    ASSERT_EQ(device.draws[0].records.size(), 10u);
    EXPECT_EQ(Position(device.draws[0].records[0]), (std::vector<f32>{0, 2, 0}));
    EXPECT_EQ(Position(device.draws[0].records[5]), (std::vector<f32>{0, 0, 0}));
    EXPECT_EQ(device.draws[1].kind, KeepingDevice::kLines);
    // The three edges the strip leaves out, two points each; 9 + 3 gives the twelve edges of a
    // box.
    ASSERT_EQ(device.draws[1].records.size(), 6u);
    EXPECT_EQ(Position(device.draws[1].records[4]), (std::vector<f32>{0, 2, 3}));
    EXPECT_EQ(Position(device.draws[1].records[5]), (std::vector<f32>{0, 0, 3}));

    device.draws.clear();
    const f32 red[4] = {1, 0, 0, 1};
    EShapes::DrawWireRect(&device, red, 2.0f, 4.0f);
    ASSERT_EQ(device.draws.size(), 1u);
    // Four corners and the first one again, since a line strip does not close itself.
    ASSERT_EQ(device.draws[0].records.size(), 5u);
    EXPECT_EQ(Position(device.draws[0].records[2]), (std::vector<f32>{-1, -2, 0}));
    EXPECT_EQ(Position(device.draws[0].records[4]), Position(device.draws[0].records[0]));
    EXPECT_EQ(device.draws[0].records[1].colour[0], 128u);

    device.draws.clear();
    EShapes::DrawAxes(&device, 3.0f);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].kind, KeepingDevice::kLines);
    const auto& a = device.draws[0].records;
    ASSERT_EQ(a.size(), 6u);
    // Points come in pairs from the origin outwards, so the odd records are the tips: 1 for x, 3
    // for y, 5 for z.
    EXPECT_EQ(Position(a[3]), (std::vector<f32>{0, 3, 0}));
    EXPECT_EQ(std::vector<u32>(a[5].colour, a[5].colour + 4), (std::vector<u32>{0, 0, 128, 128}));
}

TEST_F(Shapes, ACircleStartsAtSineZeroAndCosineOneOnItsOtherAxes)
{
    const f32 centre[3] = {0.0f, 5.0f, 0.0f};
    // Axis 1 is y, so the circle lies in the xz plane at y = 5: x follows the sine and z the
    // cosine. Point 0 is therefore at z = 0 + 2, and four segments need five points to close.
    EShapes::DrawWireCircle(&device, 1, nullptr, 4, centre, 2.0f);
    ASSERT_EQ(device.draws.size(), 1u);
    const auto& r = device.draws[0].records;
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(Position(r[0]), (std::vector<f32>{0, 5, 2}));
    EXPECT_NEAR(r[1].position[0], 2.0f, 1e-6f);   // x = 2 sin 90
    EXPECT_NEAR(r[1].position[2], 0.0f, 1e-6f);
    EXPECT_EQ(Position(r[4]), Position(r[0]));
    for (const ERenderVertex& v : r)
        EXPECT_EQ(v.position[1], 5.0f);
}

TEST_F(Shapes, AWireSphereWithOneRingDrawsThreeGreatCircles)
{
    const f32 sphere[4] = {1.0f, 0.0f, 0.0f, 2.0f};
    EShapes::DrawWireSphere(&device, sphere, nullptr, 6, 1);
    ASSERT_EQ(device.draws.size(), 3u);
    for (u32 a = 0; a < 3; ++a) {
        // The single ring about axis a passes through the centre, so its coordinate along that
        // axis equals the sphere's own.
        EXPECT_EQ(device.draws[a].records[0].position[a], sphere[a]) << "centred on the sphere along axis " << a;
        const ERenderVertex& v = device.draws[a].records[0];
        const f32 dx = v.position[0] - 1, dy = v.position[1], dz = v.position[2];
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 2.0f, 1e-6f);
    }
    device.draws.clear();
    EShapes::DrawWireSphere(&device, sphere, nullptr, 6, 3);
    // Three rings about each of the three axes.
    ASSERT_EQ(device.draws.size(), 9u);
    // Rings at s = -0.5, 0, 0.5 along x: none at the poles.
    EXPECT_NEAR(device.draws[0].records[0].position[0], 0.0f, 1e-6f);
    // The first ring lies at x = 1 + 2 x (-0.5) = 0 and has the radius 2 x sqrt(1 - 0.25), about
    // 1.732.
    EXPECT_NEAR(device.draws[0].records[0].position[2], 2.0f * std::sqrt(0.75f), 1e-5f);
}

TEST_F(Shapes, AnArrowAlongZUsesTheXAndYAxesForItsHead)
{
    // An arrow along z is the awkward direction for choosing side axes. With length 16 the head
    // begins at z = 12, four units behind the tip, and reaches one unit to either side.
    const f32 from[3] = {0, 0, 0}, to[3] = {0, 0, 16};
    EShapes::DrawArrow(&device, from, to, nullptr);
    ASSERT_EQ(device.draws.size(), 3u);
    EXPECT_EQ(device.draws[0].records.size(), 2u);
    ASSERT_EQ(device.draws[1].records.size(), 3u);
    ASSERT_EQ(device.draws[2].records.size(), 7u);
    EXPECT_EQ(Position(device.draws[1].records[0]), (std::vector<f32>{1, 0, 12})) << "h + r a, r = 1";
    EXPECT_EQ(Position(device.draws[1].records[2]), (std::vector<f32>{-1, 0, 12}));
    EXPECT_EQ(Position(device.draws[2].records[0]), (std::vector<f32>{0, 1, 12})) << "h + r b";
    EXPECT_EQ(Position(device.draws[2].records[6]), (std::vector<f32>{0, -1, 12}));
    for (const auto& d : device.draws)
        EXPECT_EQ(d.kind, KeepingDevice::kLineStrip);

    device.draws.clear();
    // Equal end points would mean dividing by a length of 0, so the builder has to stop before it
    // draws even the shaft.
    EShapes::DrawArrow(&device, from, from, nullptr);
    EXPECT_TRUE(device.draws.empty()) << "no length, no direction";
}

TEST_F(Shapes, CountsBelowOneDrawNothing)
{
    const f32 sphere[4] = {0, 0, 0, 1};
    const f32 centre[3] = {0, 0, 0};
    // Counts are signed; a negative one taken as unsigned would turn into billions of steps.
    // Shapes with two counts are tried with the bad value in either place.
    for (s32 n : {0, -3}) {
        EShapes::DrawGrid(&device, n, 2, 1, 1, 1, 1);
        EShapes::DrawGrid(&device, 2, n, 1, 1, 1, 1);
        EShapes::DrawSphere(&device, sphere, n, 1, 1, nullptr);
        EXPECT_EQ(EShapes::DrawSphereStreams(&device, sphere, n, 1, 1, nullptr), nullptr);
        EShapes::DrawTorus(&device, n, 3, 1, 0.5f, 1, 1);
        EShapes::DrawTorus(&device, 3, n, 1, 0.5f, 1, 1);
        EShapes::DrawWireCircle(&device, 0, nullptr, n, centre, 1);
        EShapes::DrawWireSphere(&device, sphere, nullptr, n, 2);
        EShapes::DrawWireSphere(&device, sphere, nullptr, 4, n);
    }
    EXPECT_TRUE(device.draws.empty());
}

TEST_F(Shapes, ColoursAndNormalsAreClampedAndTruncated)
{
    EXPECT_EQ(EShapes::ColourByte(1.0f), 128u);
    // 0.999 x 128 = 127.87, cut to 127 and not rounded up to 128.
    EXPECT_EQ(EShapes::ColourByte(0.999f), 127u);
    EXPECT_EQ(EShapes::ColourByte(2.5f), 255u);
    EXPECT_EQ(EShapes::ColourByte(-1.0f), 0u);
    EXPECT_EQ(EShapes::NormalWord(1.0f), 127);
    EXPECT_EQ(EShapes::NormalWord(-2.0f), -127);
    EXPECT_EQ(EShapes::NormalWord(0.5f), 63);
    // -63.5 is cut towards zero. Rounding down would give -64 and make opposite normals differ in
    // length.
    EXPECT_EQ(EShapes::NormalWord(-0.5f), -63);
}

// Through the recorder: the wire box's line strip and its point pairs become their own commands with the
// records copied into the list.
TEST_F(Shapes, TheRecorderKeepsTheLineStripAndThePointPairs)
{
    ASSERT_NE(gRenderer, nullptr);
    ERenderList* list = shapetest::RecordWireBoxAndAxes(0, 1.0f);
    ASSERT_NE(list, nullptr);
    using namespace ERenderCmd;
    // The box gives the DrawVertexListA command and the first DrawVertexLines; the axes give the
    // second one. The order of recording is the order in the list.
    EXPECT_EQ(listread::Opcodes(list),
              (std::vector<u8>{kBeginDrawing, kDrawVertexListA, kDrawVertexLines, kDrawVertexLines, kEnd}));
    const u8* strip = listread::Find(list, kDrawVertexListA);
    ASSERT_NE(strip, nullptr);
    // The command stores its count as 16 bits at byte 2 and the address of its records as 32 bits
    // at byte 4, both with the high byte first. FromAddr32 turns that address back into a pointer.
    EXPECT_EQ(EBE::Read16(strip + 2), 10u);
    const ERenderVertex* records = static_cast<const ERenderVertex*>(FromAddr32(EBE::Read32(strip + 4)));
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(Position(records[2]), (std::vector<f32>{1, 1, 1}));
    // The copied records go with the list, so this must follow the last look at them.
    gRenderer->DeleteList(list);
}

} // namespace shapes_test
