// Bounding volumes: axis-aligned boxes, spheres, and the storable bounding-tree node.
//
// A box is six floats, minimum x, y, z then maximum x, y, z; code that indexes a box by component uses 0..2
// for the minimum and 3..5 for the maximum. Nothing enforces minimum <= maximum, but every operation here
// that builds a box from points produces one that satisfies it. A sphere is a centre and a radius.
//
// Corner i (0..7) takes x from the maximum when bit 0 of i is set, y when bit 1 is set, z when bit 2 is set:
// corner 0 is the minimum, corner 7 the maximum. Matrices transform points as EMatrix4::TransformPoint
// (the fourth column is ignored).
//
// Growing a box by a point works per axis: a value below the minimum becomes the minimum, otherwise one
// above the maximum becomes the maximum. Points are taken in array order. Every output may be the same
// object as an input. Any thread may call these; none allocates.
//
// EBoundTreeNode is a small binary tree of boxes stored in object graphs: each node carries a box, an item
// (any storable, never deleted with the tree) and two children, each either a node or any other storable.
// Level data keeps its scene instances in such a tree.
#pragma once

#include "base/e_types.h"
#include "io/e_storable.h"
#include "math/e_matrix.h"
#include "math/e_vector.h"

struct EBoundSphere;

struct EBoundBox {
    f32 v[6];   // minimum x, y, z, maximum x, y, z

    EVector3 Min() const { return EVector3{ v[0], v[1], v[2] }; }
    EVector3 Max() const { return EVector3{ v[3], v[4], v[5] }; }

    static void GetCorners(const EBoundBox& box, EVector3* corners);                          // 8 corners
    static void TransformCorners(const EBoundBox& box, const EMatrix4& m, EVector3* corners);
    static void FromPoints(EBoundBox& out, const EVector3* points, s32 count);     // count <= 0: all zeros
    static void ExpandByPoints(EBoundBox& box, const EVector3* points, s32 count); // count <= 0: no change
    static void ExpandByPoints4(EBoundBox& box, const EVector4* points, s32 count);   // w ignored
    // Bounds of the transformed points; count <= 0 collapses the box to the matrix's translation.
    static void FromTransformedPoints(EBoundBox& out, const EVector3* points, s32 count, const EMatrix4& m);
    static void ExpandByTransformedPoints(EBoundBox& box, const EVector3* points, s32 count, const EMatrix4& m);
    static void ExpandByTransformedBox(EBoundBox& box, const EBoundBox& other, const EMatrix4& m);
    // Bounds of the in box's eight transformed corners: corner 0 seeds, the other seven grow.
    static void Transform(EBoundBox& out, const EBoundBox& in, const EMatrix4& m);
    // The same result through FromTransformedPoints over the eight corners.
    static void TransformTo(const EBoundBox& in, const EMatrix4& m, EBoundBox& out);
    // Centre (minimum + maximum) x 0.5, radius the distance from the centre to the maximum.
    static void GetSphere(const EBoundBox& box, EBoundSphere& out);
    static void FromPointRadius(EBoundBox& out, const EVector3& point, f32 radius);
    static void FromSphere(EBoundBox& out, const EBoundSphere& sphere);
};

struct EBoundSphere {
    EVector3 centre;
    f32      radius;

    // The smallest sphere through the far points of a and b on the line of their centres, or the input
    // that already holds the other. Concentric spheres keep the centre and take the larger radius.
    static EBoundSphere& Union(EBoundSphere& out, const EBoundSphere& a, const EBoundSphere& b);
    // The sphere of the points' box; count <= 0 gives centre 0, 0, 0 and radius 0.
    static EBoundSphere& FromPoints(EBoundSphere& out, const EVector3* points, s32 count);
};

static_assert(sizeof(EBoundBox) == 24, "boxes are six packed floats, as models store them");
static_assert(sizeof(EBoundSphere) == 16, "spheres are four packed floats, as models store them");

// A node of a bounding tree (class "EBoundTreeNode", version 0). Its stored body is the box as two vectors
// of three floats (minimum, then maximum) and three object references: item, child 1, child 2. Deleting a
// node with Destroy deletes neither its item nor its children; DeleteTree deletes the children.
class EBoundTreeNode : public EStorable {
    E_STORABLE_DECLARE(EBoundTreeNode)

public:
    EBoundTreeNode();                        // box all zeros, item and children null

    // A body stored under another class version is not read: the node keeps its constructed values and
    // no byte of the body is consumed.
    void Read(EStorableStream& stream) override;
    void Write(EStorableStream& stream) const override;

    // Deletes the node and everything its child links reach (following the links of every child that is
    // exactly a node; any other child goes through its Destroy), each object once even where links are
    // shared or loop. Items are left alone.
    static void       DeleteTree(EBoundTreeNode* root);
    static bool       IsNode(const EStorable* object);          // exactly an EBoundTreeNode
    static EStorable* Clone(const EBoundTreeNode* node);        // EStorable::Clone

    EBoundBox  box;
    EStorable* item;
    EStorable* child1;
    EStorable* child2;
};
