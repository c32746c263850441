// Bounding boxes, spheres and the storable bounding-tree node.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "heap_test_support.h"
#include "io/e_storable.h"
#include "math/e_bound.h"
#include "stream_test_support.h"

// Counts its live instances, so that a test can see which objects a tree deletion destroyed.
class CountedItem : public EStorable {
    E_STORABLE_DECLARE(CountedItem)

public:
    // Both tree and stream tests expect this to start at 0, so a test that leaks an item also
    // upsets the counts of those after it.
    static int sLive;
    // Counting happens in the default constructor only; an object made by an implicit copy
    // constructor would be subtracted on destruction without having been added.
    CountedItem() { ++sLive; }
    ~CountedItem() override { --sLive; }
};
int CountedItem::sLive = 0;
E_STORABLE_DEFINE(CountedItem, EStorable, 0)

using streamtest::BE;
using streamtest::Bytes;

namespace bound_test {

// The six values are the minimum x, y, z followed by the maximum x, y, z.
EBoundBox Box(f32 x0, f32 y0, f32 z0, f32 x1, f32 y1, f32 z1)
{
    return EBoundBox{ { x0, y0, z0, x1, y1, z1 } };
}

// With the default tolerance of 0 the components must be exactly equal; only results of rotation
// need a margin.
void ExpectBox(const EBoundBox& box, const EBoundBox& want, f32 tolerance = 0.0f)
{
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(box.v[i], want.v[i], tolerance) << "component " << i;
    }
}

void ExpectSphere(const EBoundSphere& s, f32 x, f32 y, f32 z, f32 r)
{
    EXPECT_NEAR(s.centre.x, x, 1e-5f);
    EXPECT_NEAR(s.centre.y, y, 1e-5f);
    EXPECT_NEAR(s.centre.z, z, 1e-5f);
    EXPECT_NEAR(s.radius, r, 1e-5f);
}

TEST(BoundBox, CornersFollowTheBitsOfTheirIndex)
{
    EVector3 c[8];
    // Bits 0, 1 and 2 of the index choose the maximum on x, y and z. Corner 5 is 0b101, hence (4,
    // 2, 6). Six different values make a swapped axis show.
    EBoundBox::GetCorners(Box(1, 2, 3, 4, 5, 6), c);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(c[i].x, (i & 1) ? 4.0f : 1.0f) << i;
        EXPECT_EQ(c[i].y, (i & 2) ? 5.0f : 2.0f) << i;
        EXPECT_EQ(c[i].z, (i & 4) ? 6.0f : 3.0f) << i;
    }
}

TEST(BoundBox, FromPointsWithoutPointsIsTheZeroBoxAndOtherwiseTheirBounds)
{
    // Filled with other values first, so the empty call has to write the zero box and the later
    // call must not merge with what was there.
    EBoundBox box = Box(7, 7, 7, 9, 9, 9);
    EBoundBox::FromPoints(box, nullptr, 0);
    ExpectBox(box, Box(0, 0, 0, 0, 0, 0));

    const EVector3 points[] = { { 1, -2, 3 }, { -1, 5, 0 }, { 4, 0, -6 } };
    EBoundBox::FromPoints(box, points, 3);
    ExpectBox(box, Box(-1, -2, -6, 4, 5, 3));
}

TEST(BoundBox, ExpandingGrowsOnlyOutwardAndIgnoresNonPositiveCounts)
{
    EBoundBox box = Box(0, 0, 0, 1, 1, 1);
    const EVector3 inside[] = { { 0.5f, 0.5f, 0.5f } };
    EBoundBox::ExpandByPoints(box, inside, 1);
    // A negative count returns with the box unchanged, even though a valid pointer is given.
    EBoundBox::ExpandByPoints(box, inside, -3);
    ExpectBox(box, Box(0, 0, 0, 1, 1, 1));

    // The fourth components are large so that reading them as coordinates, by stepping three
    // floats instead of four, would spoil the bounds.
    const EVector4 strided[] = { { -2, 0.5f, 3, 99 }, { 0.5f, 4, -1, -99 } };
    EBoundBox::ExpandByPoints4(box, strided, 2);
    ExpectBox(box, Box(-2, 0, -1, 1, 4, 3));
}

TEST(BoundBox, TransformedPointsWithoutPointsCollapseToTheTranslation)
{
    EMatrix4 m;
    EMatrix4::SetTranslation(m, EVector3{ 3, -4, 5 });
    EBoundBox box;
    // Unlike FromPoints, which gives the zero box, no points here means both corners sit at the
    // matrix translation.
    EBoundBox::FromTransformedPoints(box, nullptr, 0, m);
    ExpectBox(box, Box(3, -4, 5, 3, -4, 5));

    const EVector3 points[] = { { 1, 1, 1 }, { -1, 0, 2 } };
    // (1, 1, 1) moves to (4, -3, 6) and (-1, 0, 2) to (2, -4, 7); the box spans these two.
    EBoundBox::FromTransformedPoints(box, points, 2, m);
    ExpectBox(box, Box(2, -4, 6, 4, -3, 7));
}

TEST(BoundBox, ACubeRotatedAboutZGrowsByRootTwoOnXAndY)
{
    EMatrix4 m;
    // At 45 degrees a corner such as (1, 1) lands on an axis at distance sqrt(2), while z stays as
    // it was.
    EMatrix4::SetRotationZ(m, 3.14159265f / 4.0f);
    const EBoundBox cube = Box(-1, -1, -1, 1, 1, 1);
    const f32 r2 = std::sqrt(2.0f);

    EBoundBox a, b;
    EBoundBox::Transform(a, cube, m);
    EBoundBox::TransformTo(cube, m, b);
    ExpectBox(a, Box(-r2, -r2, -1, r2, r2, 1), 1e-5f);
    // The two forms differ only in argument order and must agree to the last bit.
    ExpectBox(b, a, 0.0f);

    // The starting box is the origin alone, which lies inside the rotated cube, so growing it must
    // give the same box as Transform.
    EBoundBox grown = Box(0, 0, 0, 0, 0, 0);
    EBoundBox::ExpandByTransformedBox(grown, cube, m);
    ExpectBox(grown, a, 0.0f);

    // The output may be the input.
    EBoundBox same = cube;
    EBoundBox::Transform(same, same, m);
    ExpectBox(same, a, 0.0f);
}

TEST(BoundBox, SpheresFromBoxesAndBack)
{
    EBoundSphere s;
    EBoundBox::GetSphere(Box(2, 2, 2, 2, 2, 2), s);
    ExpectSphere(s, 2, 2, 2, 0);

    // The half sizes are 1, 2 and 2, so the radius to a corner is sqrt(1 + 4 + 4) = 3.
    EBoundBox::GetSphere(Box(0, 0, 0, 2, 4, 4), s);
    ExpectSphere(s, 1, 2, 2, 3);

    EBoundBox box;
    // Going back does not restore the first box: the centre (1, 2, 2) plus and minus 3 gives a
    // cube around the sphere.
    EBoundBox::FromSphere(box, s);
    ExpectBox(box, Box(-2, -1, -1, 4, 5, 5));
}

struct UnionCase {
    EBoundSphere a, b, want;
};

TEST(BoundSphere, UnionTakesTheFarPointsOrTheSphereThatHoldsTheOther)
{
    // In the first case the far points are x = -1 and x = 5, giving centre 2 and radius 3. The
    // next two have one sphere inside the other, in both orders. The last two share a centre,
    // where there is no direction between the spheres, and the larger one is the answer.
    const UnionCase cases[] = {
        { { { 0, 0, 0 }, 1 }, { { 4, 0, 0 }, 1 }, { { 2, 0, 0 }, 3 } },
        { { { 0, 0, 0 }, 10 }, { { 1, 0, 0 }, 1 }, { { 0, 0, 0 }, 10 } },
        { { { 1, 0, 0 }, 1 }, { { 0, 0, 0 }, 10 }, { { 0, 0, 0 }, 10 } },
        { { { 5, 5, 5 }, 2 }, { { 5, 5, 5 }, 3 }, { { 5, 5, 5 }, 3 } },
        { { { 5, 5, 5 }, 4 }, { { 5, 5, 5 }, 3 }, { { 5, 5, 5 }, 4 } },
    };
    for (const UnionCase& c : cases) {
        EBoundSphere out;
        EBoundSphere::Union(out, c.a, c.b);
        ExpectSphere(out, c.want.centre.x, c.want.centre.y, c.want.centre.z, c.want.radius);

        // Writing into either input reads both first.
        EBoundSphere intoA = c.a;
        EBoundSphere::Union(intoA, intoA, c.b);
        ExpectSphere(intoA, c.want.centre.x, c.want.centre.y, c.want.centre.z, c.want.radius);
        // Both aliasing directions are tried, since an output written too early could spoil either
        // the first or the second operand.
        EBoundSphere intoB = c.b;
        EBoundSphere::Union(intoB, c.a, intoB);
        ExpectSphere(intoB, c.want.centre.x, c.want.centre.y, c.want.centre.z, c.want.radius);
    }
}

TEST(BoundSphere, FromPointsIsTheSphereOfTheirBox)
{
    // The nines must be overwritten: no points gives a sphere of radius 0 at the origin.
    EBoundSphere s{ { 9, 9, 9 }, 9 };
    EBoundSphere::FromPoints(s, nullptr, 0);
    ExpectSphere(s, 0, 0, 0, 0);

    const EVector3 points[] = { { 0, 0, 0 }, { 2, 4, 4 } };
    EBoundSphere::FromPoints(s, points, 2);
    ExpectSphere(s, 1, 2, 2, 3);
}

// ---- Tree nodes -------------------------------------------------------------------------------------------

class BoundTreeNodeTest : public heaptest::WithMainHeap {
protected:
    // A one-object graph holding a node stored under `version`, followed by `body`.
    static Bytes OneNodeGraph(u16 version, const Bytes& body)
    {
        // Layout of the graph: the object count, one record per class with id, version and number
        // of objects, the object bodies each closed by a marker, and last the index of the root,
        // counted from 0.
        BE g;
        g.u32v(1);
        g.u32v(EStorable::sClassRecord.id).u16v(0).u32v(0);
        g.u32v(EBoundTreeNode::sClassRecord.id).u16v(version).u32v(1);
        g.raw(body).u8v(EStorableStream::kBodyMarker);
        g.u32v(0);
        return g.bytes;
    }

    static Bytes BoxBody()
    {
        BE b;
        for (f32 f : { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f }) {
            u32 bits;
            // Copies the float's bit pattern into an integer, so that it is written as raw bits
            // and not converted to a whole number.
            std::memcpy(&bits, &f, 4);
            b.u32v(bits);
        }
        // The three links in stored order: item, child1, child2. Zero means no object.
        b.u32v(0).u32v(0).u32v(0);
        return b.bytes;
    }

    // Reads one graph and hands its root to the caller, who has to destroy it. The position
    // reached goes into consumed, so that a test can tell whether the reader took exactly the
    // bytes given.
    static EBoundTreeNode* Read(const Bytes& bytes, u32* consumed)
    {
        EMemoryReadStream reader(bytes.data(), u32(bytes.size()));
        EStorable* object = nullptr;
        reader.ReadObjectRef(object);
        *consumed = reader.Tell();
        return EStorableCast<EBoundTreeNode>(object);
    }
};

TEST_F(BoundTreeNodeTest, ABodyOfVersionZeroIsReadAndAnyOtherVersionReadsNothing)
{
    u32 consumed = 0;
    const Bytes current = OneNodeGraph(0, BoxBody());
    EBoundTreeNode* node = Read(current, &consumed);
    ASSERT_NE(node, nullptr);
    // Reading too little or too much of the body would leave a different position, even where the
    // box looks right.
    EXPECT_EQ(consumed, current.size());
    ExpectBox(node->box, Box(1, 2, 3, 4, 5, 6));
    node->Destroy();

    // Stored under version 1 the body is not there to be read: the marker and root index follow at once.
    const Bytes other = OneNodeGraph(1, {});
    node = Read(other, &consumed);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(consumed, other.size());
    ExpectBox(node->box, Box(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(node->item, nullptr);
    EXPECT_EQ(node->child1, nullptr);
    EXPECT_EQ(node->child2, nullptr);
    node->Destroy();
}

TEST_F(BoundTreeNodeTest, CloneKeepsBoxesAndLinksAndDeleteTreeSparesOnlyTheItems)
{
    // The root has a node and a plain object as children, and the inner node refers to an object
    // through its item link. The two kinds of link are treated differently on deletion.
    EBoundTreeNode* root = new EBoundTreeNode();
    EBoundTreeNode* inner = new EBoundTreeNode();
    CountedItem*    leaf = new CountedItem();
    CountedItem*    item = new CountedItem();
    root->box = Box(-1, -1, -1, 1, 1, 1);
    inner->box = Box(0, 0, 0, 1, 1, 1);
    root->child1 = inner;
    root->child2 = leaf;
    inner->item = item;

    // Clone copies everything reachable, the item included: two counted objects become four.
    EStorable* copy = EBoundTreeNode::Clone(root);
    ASSERT_TRUE(EBoundTreeNode::IsNode(copy));
    EBoundTreeNode* c = static_cast<EBoundTreeNode*>(copy);
    ExpectBox(c->box, root->box);
    ASSERT_TRUE(EBoundTreeNode::IsNode(c->child1));
    EXPECT_FALSE(EBoundTreeNode::IsNode(c->child2));
    EXPECT_TRUE(EStorable::IsExactly(c->child2, &CountedItem::sClassRecord));
    EBoundTreeNode* cInner = static_cast<EBoundTreeNode*>(c->child1);
    ExpectBox(cInner->box, inner->box);
    // Kept in a local because DeleteTree destroys cInner, and the item could not be reached
    // through it afterwards.
    EStorable* copiedItem = cInner->item;
    ASSERT_NE(copiedItem, nullptr);
    EXPECT_EQ(CountedItem::sLive, 4);

    EBoundTreeNode::DeleteTree(c);
    EXPECT_EQ(CountedItem::sLive, 3);    // the copied leaf went, the copied item stayed
    copiedItem->Destroy();

    // Two counted objects are left at this point. The leaf hangs from a child link and goes with
    // the tree; the item is spared and has to be destroyed by hand.
    EBoundTreeNode::DeleteTree(root);
    EXPECT_EQ(CountedItem::sLive, 1);
    item->Destroy();
    EXPECT_EQ(CountedItem::sLive, 0);
}

// A graph read from a file can link its nodes in any way: a node to itself, back to a node above, two
// links to one node or to one item. Deleting from the root deletes every object reached exactly once (a
// second deletion is a double free the sanitizer tree reports; a loop never ends).
TEST_F(BoundTreeNodeTest, DeleteTreeDeletesASharedOrLoopingGraphOnce)
{
    // Objects 1..nodes are tree nodes, the rest counted items; links name objects 1-based, 0 none.
    struct Links {
        u32 child1;
        u32 child2;
    };
    // Object numbers run through the nodes first and then the items. In the last case object 4 is
    // the item, shared by nodes 2 and 3, while node 2 also links back to the root and node 3 to
    // node 2.
    const struct {
        const char*        name;
        std::vector<Links> nodes;
        u32                items;
    } cases[] = {
        {"a node its own child", {{1, 0}}, 0},
        {"a node its own second child over an item", {{2, 1}}, 1},
        {"a loop through two nodes", {{2, 0}, {0, 1}}, 0},
        {"one node under both links", {{2, 2}, {3, 0}}, 1},
        {"one item under two nodes", {{2, 3}, {4, 0}, {0, 4}}, 1},
        {"a loop back to the root beside a shared item", {{2, 3}, {4, 1}, {4, 2}}, 1},
    };
    for (const auto& c : cases) {
        const u32 n = u32(c.nodes.size()) + c.items;
        BE g;
        g.u32v(n);
        g.u32v(EStorable::sClassRecord.id).u16v(0).u32v(0);
        g.u32v(EBoundTreeNode::sClassRecord.id).u16v(0).u32v(u32(c.nodes.size()));
        // A class without objects gets no record here, so the cases of nodes alone do not mention
        // the item class.
        if (c.items != 0) {
            g.u32v(CountedItem::sClassRecord.id).u16v(0).u32v(c.items);
        }
        for (const Links& links : c.nodes) {
            for (int f = 0; f < 6; ++f) {
                g.u32v(0);
            }
            // The item link stays 0: counted objects hang from child links only, so DeleteTree has
            // to destroy them and the count must come down to 0.
            g.u32v(0).u32v(links.child1).u32v(links.child2);
            g.u8v(EStorableStream::kBodyMarker);
        }
        // An item stores no data of its own, so its body is just the marker.
        for (u32 i = 0; i < c.items; ++i) {
            g.u8v(EStorableStream::kBodyMarker);
        }
        g.u32v(0);

        u32 consumed = 0;
        EBoundTreeNode* root = Read(g.bytes, &consumed);
        ASSERT_NE(root, nullptr) << c.name;
        ASSERT_EQ(consumed, g.bytes.size()) << c.name;
        // A shared item must have been read as one object, not as one per link, or the deletion
        // below would not be tested on a shared graph.
        ASSERT_EQ(CountedItem::sLive, int(c.items)) << c.name;
        EBoundTreeNode::DeleteTree(root);
        EXPECT_EQ(CountedItem::sLive, 0) << c.name;
    }
}

// A deep chain is deleted to its last leaf (the walk keeps no call per level).
TEST_F(BoundTreeNodeTest, DeleteTreeReachesTheEndOfADeepChain)
{
    EBoundTreeNode* root = new EBoundTreeNode();
    EBoundTreeNode* last = root;
    // Even steps continue through child2 and odd ones through child1, so the walk cannot succeed
    // by following one side only.
    for (int i = 0; i < 30000; ++i) {
        EBoundTreeNode* next = new EBoundTreeNode();
        (i % 2 ? last->child1 : last->child2) = next;
        last = next;
    }
    // The nodes are not counted themselves; this single item below the last of them shows whether
    // the deletion got that far.
    last->child1 = new CountedItem();
    ASSERT_EQ(CountedItem::sLive, 1);
    EBoundTreeNode::DeleteTree(root);
    EXPECT_EQ(CountedItem::sLive, 0);
}

} // namespace bound_test
