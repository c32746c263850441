#include "math/e_bound.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>

#include "containers/e_growvector.h"

E_STORABLE_DEFINE(EBoundTreeNode, EStorable, 0)

namespace {

void Grow(EBoundBox& box, const EVector3& p)
{
    const f32 c[3] = { p.x, p.y, p.z };
    for (int a = 0; a < 3; ++a) {
        if (c[a] < box.v[a]) {
            box.v[a] = c[a];
        } else if (c[a] > box.v[3 + a]) {
            box.v[3 + a] = c[a];
        }
    }
}

void SetToPoint(EBoundBox& box, const EVector3& p)
{
    box.v[0] = box.v[3] = p.x;
    box.v[1] = box.v[4] = p.y;
    box.v[2] = box.v[5] = p.z;
}

} // namespace

// ---- Boxes ----------------------------------------------------------------------------------------------

void EBoundBox::GetCorners(const EBoundBox& box, EVector3* corners)
{
    for (int i = 0; i < 8; ++i) {
        corners[i] = EVector3{ box.v[(i & 1) ? 3 : 0], box.v[(i & 2) ? 4 : 1], box.v[(i & 4) ? 5 : 2] };
    }
}

void EBoundBox::TransformCorners(const EBoundBox& box, const EMatrix4& m, EVector3* corners)
{
    GetCorners(box, corners);
    for (int i = 0; i < 8; ++i) {
        EMatrix4::TransformPoint(corners[i], corners[i], m);
    }
}

void EBoundBox::FromPoints(EBoundBox& out, const EVector3* points, s32 count)
{
    if (count <= 0) {
        for (f32& f : out.v) {
            f = 0.0f;
        }
        return;
    }
    SetToPoint(out, points[0]);
    ExpandByPoints(out, points + 1, count - 1);
}

void EBoundBox::ExpandByPoints(EBoundBox& box, const EVector3* points, s32 count)
{
    for (s32 i = 0; i < count; ++i) {
        Grow(box, points[i]);
    }
}

void EBoundBox::ExpandByPoints4(EBoundBox& box, const EVector4* points, s32 count)
{
    for (s32 i = 0; i < count; ++i) {
        Grow(box, EVector3{ points[i].x, points[i].y, points[i].z });
    }
}

void EBoundBox::FromTransformedPoints(EBoundBox& out, const EVector3* points, s32 count, const EMatrix4& m)
{
    EVector3 first;
    EMatrix4::TransformPoint(first, count > 0 ? points[0] : EVector3{ 0.0f, 0.0f, 0.0f }, m);
    SetToPoint(out, first);
    if (count > 1) {
        ExpandByTransformedPoints(out, points + 1, count - 1, m);
    }
}

void EBoundBox::ExpandByTransformedPoints(EBoundBox& box, const EVector3* points, s32 count, const EMatrix4& m)
{
    for (s32 i = 0; i < count; ++i) {
        EVector3 p;
        EMatrix4::TransformPoint(p, points[i], m);
        Grow(box, p);
    }
}

void EBoundBox::ExpandByTransformedBox(EBoundBox& box, const EBoundBox& other, const EMatrix4& m)
{
    EVector3 corners[8];
    TransformCorners(other, m, corners);
    ExpandByPoints(box, corners, 8);
}

void EBoundBox::Transform(EBoundBox& out, const EBoundBox& in, const EMatrix4& m)
{
    EVector3 corners[8];
    TransformCorners(in, m, corners);
    FromPoints(out, corners, 8);
}

void EBoundBox::TransformTo(const EBoundBox& in, const EMatrix4& m, EBoundBox& out)
{
    EVector3 corners[8];
    GetCorners(in, corners);
    FromTransformedPoints(out, corners, 8, m);
}

void EBoundBox::GetSphere(const EBoundBox& box, EBoundSphere& out)
{
    const EVector3 centre = Scale(Add(box.Min(), box.Max()), 0.5f);
    const f32      radius = Length(Sub(centre, box.Max()));
    out.centre = centre;
    out.radius = radius;
}

void EBoundBox::FromPointRadius(EBoundBox& out, const EVector3& point, f32 radius)
{
    const EVector3 p = point;
    out.v[0] = p.x - radius;
    out.v[1] = p.y - radius;
    out.v[2] = p.z - radius;
    out.v[3] = p.x + radius;
    out.v[4] = p.y + radius;
    out.v[5] = p.z + radius;
}

void EBoundBox::FromSphere(EBoundBox& out, const EBoundSphere& sphere)
{
    FromPointRadius(out, sphere.centre, sphere.radius);
}

// ---- Spheres --------------------------------------------------------------------------------------------

EBoundSphere& EBoundSphere::Union(EBoundSphere& out, const EBoundSphere& a, const EBoundSphere& b)
{
    // Both inputs are read before the output, which may be either of them, is written.
    const EBoundSphere sa = a;
    const EBoundSphere sb = b;
    const EVector3     d = Sub(sb.centre, sa.centre);
    const f32          len = Length(d);
    if (len == 0.0f) {
        out.centre = sa.centre;
        out.radius = sa.radius > sb.radius ? sa.radius : sb.radius;
        return out;
    }
    const EVector3 u = Scale(d, 1.0f / len);
    const EVector3 farB = Add(sb.centre, Scale(u, sb.radius));
    const EVector3 farA = Sub(sa.centre, Scale(u, sa.radius));
    const EVector3 centre = Scale(Add(farA, farB), 0.5f);
    const f32      radius = Length(Sub(farA, centre));
    if (radius < sa.radius) {
        out = sa;
    } else if (radius < sb.radius) {
        out = sb;
    } else {
        out.centre = centre;
        out.radius = radius;
    }
    return out;
}

EBoundSphere& EBoundSphere::FromPoints(EBoundSphere& out, const EVector3* points, s32 count)
{
    EBoundBox box;
    EBoundBox::FromPoints(box, points, count);
    EBoundBox::GetSphere(box, out);
    return out;
}

// ---- Tree nodes -----------------------------------------------------------------------------------------

EBoundTreeNode::EBoundTreeNode() : box{}, item(nullptr), child1(nullptr), child2(nullptr) {}

void EBoundTreeNode::Read(EStorableStream& stream)
{
    if (sClassRecord.loadedVersion != 0) {
        return;
    }
    stream.ReadVector3Pair(box.v, box.v + 3);
    stream.ReadObjectRef(item);
    stream.ReadObjectRef(child1);
    stream.ReadObjectRef(child2);
}

void EBoundTreeNode::Write(EStorableStream& stream) const
{
    stream.WriteVector3Pair(box.v, box.v + 3);
    stream.WriteObjectRef(item);
    stream.WriteObjectRef(child1);
    stream.WriteObjectRef(child2);
}

namespace {

// Stands in a listed node's item pointer while DeleteTree runs (never dereferenced): the node is about to
// go, and its item, which the deletion leaves alone, is no longer looked at.
alignas(16) u8 sListedMark[16];

EStorable* ListedMark() { return reinterpret_cast<EStorable*>(sListedMark); }

} // namespace

void EBoundTreeNode::DeleteTree(EBoundTreeNode* root)
{
    if (root == nullptr) {
        return;
    }
    // A graph read from a file may give one child to several nodes or link back to a node above, so every
    // object reached is listed before any is deleted: a node is marked as it is listed and followed once,
    // and each object is deleted once however many links reach it. The list is also the walk's queue, so
    // no depth of tree runs the stack out. Storage the list cannot have leaves what it would have held
    // undeleted, which is safer than deleting something twice.
    EVector<EStorable*> listed;
    if (!listed.PushBack(root)) {
        return;
    }
    root->item = ListedMark();
    for (u32 i = 0; i < listed.Count(); ++i) {
        if (!IsNode(listed[i])) {
            continue;
        }
        EBoundTreeNode* node = static_cast<EBoundTreeNode*>(listed[i]);
        for (EStorable** link : { &node->child2, &node->child1 }) {
            EStorable* child = *link;
            *link = nullptr;
            if (child == nullptr) {
                continue;
            }
            const bool childIsNode = IsNode(child);
            if (childIsNode && static_cast<EBoundTreeNode*>(child)->item == ListedMark()) {
                continue;
            }
            if (listed.PushBack(child) && childIsNode) {
                static_cast<EBoundTreeNode*>(child)->item = ListedMark();
            }
        }
    }
    // Only a child that is not a node can be listed more than once: sorting brings its copies together.
    std::sort(listed.begin(), listed.end(), std::less<EStorable*>());
    EStorable* previous = nullptr;
    for (EStorable* object : listed) {
        if (object != previous) {
            object->Destroy();
        }
        previous = object;
    }
}

bool EBoundTreeNode::IsNode(const EStorable* object)
{
    return EStorable::IsExactly(object, &sClassRecord);
}

EStorable* EBoundTreeNode::Clone(const EBoundTreeNode* node)
{
    return EStorable::Clone(node);
}
