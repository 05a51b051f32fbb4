#include "platform/physics/overlap_tests.h"

#include <algorithm>
#include <cmath>

namespace grell {
namespace {

// A shape's core in some frame: a point, a segment, a triangle or a box centred on the frame's
// origin along its axes, with how much Bullet grows it.
struct Core {
    enum Kind { Point, Segment, Triangle, Box } kind = Point;
    btVector3 v[3];
    int count = 1;            // points in v
    btVector3 half{0, 0, 0};  // box
    btScalar grow = 0;
};

btScalar Clamp01(btScalar x) {
    return x < 0 ? 0 : (x > 1 ? 1 : x);
}

btScalar PointSegmentDist2(const btVector3& p, const btVector3& a, const btVector3& b) {
    btVector3 ab = b - a;
    btScalar len2 = ab.length2();
    btScalar t = len2 > 0 ? Clamp01((p - a).dot(ab) / len2) : 0;
    return (a + ab * t - p).length2();
}

// The squared distance between two segments (their closest points clamped to both).
btScalar SegmentSegmentDist2(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2) {
    const btScalar eps = 1.0e-12f;
    btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
    btScalar s = 0, t = 0;
    if (a <= eps && e <= eps) return r.length2();
    if (a <= eps) {
        t = Clamp01(f / e);
    } else {
        btScalar c = d1.dot(r);
        if (e <= eps) {
            s = Clamp01(-c / a);
        } else {
            btScalar b = d1.dot(d2), denom = a * e - b * b;
            s = denom > eps * a * e ? Clamp01((b * f - c * e) / denom) : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = Clamp01(-c / a);
            } else if (t > 1) {
                t = 1;
                s = Clamp01((b - c) / a);
            }
        }
    }
    return (p1 + d1 * s - (p2 + d2 * t)).length2();
}

// The squared distance from a point to a triangle (its face, edges and corners).
btScalar PointTriangleDist2(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
    btVector3 ab = b - a, ac = c - a, ap = p - a;
    if (ab.cross(ac).length2() <= 1.0e-20f)
        return std::min({PointSegmentDist2(p, a, b), PointSegmentDist2(p, b, c), PointSegmentDist2(p, c, a)});
    btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) return ap.length2();
    btVector3 bp = p - b;
    btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return bp.length2();
    btScalar vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return (a + ab * (d1 / (d1 - d3)) - p).length2();
    btVector3 cp = p - c;
    btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return cp.length2();
    btScalar vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return (a + ac * (d2 / (d2 - d6)) - p).length2();
    btScalar va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return (b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6))) - p).length2();
    btScalar denom = 1 / (va + vb + vc);
    return (a + ab * (vb * denom) + ac * (vc * denom) - p).length2();
}

// Whether the segment passes through the triangle's face.
bool SegmentCrossesTriangle(const btVector3& p, const btVector3& q, const btVector3& a, const btVector3& b,
                            const btVector3& c) {
    btVector3 n = (b - a).cross(c - a);
    btScalar dp = n.dot(p - a), dq = n.dot(q - a);
    if ((dp > 0 && dq > 0) || (dp < 0 && dq < 0) || dp == dq) return false;
    btVector3 x = p + (q - p) * (dp / (dp - dq));
    return n.dot((b - a).cross(x - a)) >= 0 && n.dot((c - b).cross(x - b)) >= 0 && n.dot((a - c).cross(x - c)) >= 0;
}

btScalar PointBoxDist2(const btVector3& p, const btVector3& h) {
    btScalar d2 = 0;
    for (int i = 0; i < 3; ++i) {
        btScalar over = std::fabs(p[i]) - h[i];
        if (over > 0) d2 += over * over;
    }
    return d2;
}

// Whether an axis parts the box (grown by `grow` on every side) from the points: the box's own
// axes, the triangle's normal and the crossings of the box's axes with the points' edges.
bool Parted(const btVector3& h, const btVector3* v, int n, btScalar grow) {
    for (int i = 0; i < 3; ++i) {
        btScalar lo = v[0][i], hi = lo;
        for (int k = 1; k < n; ++k) {
            lo = std::min(lo, v[k][i]);
            hi = std::max(hi, v[k][i]);
        }
        if (lo > h[i] + grow || hi < -h[i] - grow) return true;
    }
    auto partsAlong = [&](btVector3 axis) {
        btScalar len = axis.length();
        if (len < 1.0e-9f) return false;
        axis /= len;
        btScalar lo = axis.dot(v[0]), hi = lo;
        for (int k = 1; k < n; ++k) {
            btScalar d = axis.dot(v[k]);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        btScalar r = h[0] * std::fabs(axis[0]) + h[1] * std::fabs(axis[1]) + h[2] * std::fabs(axis[2]) + grow;
        return lo > r || hi < -r;
    };
    if (n == 3 && partsAlong((v[1] - v[0]).cross(v[2] - v[0]))) return true;
    const int edges = n == 3 ? 3 : n - 1;
    for (int e = 0; e < edges; ++e) {
        btVector3 edge = v[(e + 1) % n] - v[e];
        for (int i = 0; i < 3; ++i) {
            btVector3 unit(0, 0, 0);
            unit[i] = 1;
            if (partsAlong(unit.cross(edge))) return true;
        }
    }
    return false;
}

// The squared distance from a point to the points' hull (a point, a segment or a triangle).
btScalar PointHullDist2(const btVector3& p, const btVector3* v, int n) {
    if (n == 1) return (p - v[0]).length2();
    if (n == 2) return PointSegmentDist2(p, v[0], v[1]);
    return PointTriangleDist2(p, v[0], v[1], v[2]);
}

// Whether the box and the points' hull come within `reach` (reach > 0). Apart, the nearest points
// of two convex polytopes are a corner of one on the other, or a pair of edges.
bool BoxWithin(const btVector3& h, const btVector3* v, int n, btScalar reach) {
    if (Parted(h, v, n, reach)) return false;
    if (!Parted(h, v, n, 0)) return true;
    const btScalar reach2 = reach * reach;
    for (int k = 0; k < n; ++k)
        if (PointBoxDist2(v[k], h) <= reach2) return true;
    if (n == 1) return false;
    for (int corner = 0; corner < 8; ++corner) {
        btVector3 c((corner & 1) ? h[0] : -h[0], (corner & 2) ? h[1] : -h[1], (corner & 4) ? h[2] : -h[2]);
        if (PointHullDist2(c, v, n) <= reach2) return true;
    }
    const int edges = n == 3 ? 3 : 1;
    for (int axis = 0; axis < 3; ++axis) {
        int u = (axis + 1) % 3, w = (axis + 2) % 3;
        for (int side = 0; side < 4; ++side) {
            btVector3 a, b;
            a[axis] = -h[axis];
            b[axis] = h[axis];
            a[u] = b[u] = (side & 1) ? h[u] : -h[u];
            a[w] = b[w] = (side & 2) ? h[w] : -h[w];
            for (int e = 0; e < edges; ++e)
                if (SegmentSegmentDist2(a, b, v[e], v[(e + 1) % n]) <= reach2) return true;
        }
    }
    return false;
}

// How the 3 + 3 face axes and their 9 crossings part box A (at the origin along the axes) from
// box B (centre c, axes the columns of `axes`): one parts them even with A grown by `grow`, or
// one parts only their cores, or none does.
enum class Parting { Grown, Cores, None };
Parting BoxesParting(const btVector3& ha, const btVector3& c, const btMatrix3x3& axes, const btVector3& hb,
                     btScalar grow) {
    bool cores = false;
    auto partsAlong = [&](btVector3 axis) {
        btScalar len = axis.length();
        if (len < 1.0e-9f) return false;
        axis /= len;
        btScalar ra = ha[0] * std::fabs(axis[0]) + ha[1] * std::fabs(axis[1]) + ha[2] * std::fabs(axis[2]);
        btScalar rb = 0;
        for (int j = 0; j < 3; ++j) rb += hb[j] * std::fabs(axis.dot(axes.getColumn(j)));
        const btScalar apart = std::fabs(axis.dot(c)), reach = ra + rb;
        if (apart > reach + grow) return true;
        if (apart > reach) cores = true;
        return false;
    };
    for (int i = 0; i < 3; ++i) {
        btVector3 unit(0, 0, 0);
        unit[i] = 1;
        if (partsAlong(unit) || partsAlong(axes.getColumn(i))) return Parting::Grown;
    }
    for (int i = 0; i < 3; ++i) {
        btVector3 unit(0, 0, 0);
        unit[i] = 1;
        for (int j = 0; j < 3; ++j)
            if (partsAlong(unit.cross(axes.getColumn(j)))) return Parting::Grown;
    }
    return cores ? Parting::Cores : Parting::None;
}

// A box's corners and edges in a frame (`pose` places it there).
struct BoxFeatures {
    btVector3 corners[8];
    BoxFeatures(const btVector3& h, const btTransform& pose) {
        for (int k = 0; k < 8; ++k)
            corners[k] = pose(btVector3((k & 1) ? h[0] : -h[0], (k & 2) ? h[1] : -h[1], (k & 4) ? h[2] : -h[2]));
    }
    // Edge e (0..11) joins corners that differ in one bit.
    void Edge(int e, btVector3& a, btVector3& b) const {
        int axis = e / 4, rest = e % 4;
        int low = 0, bit = 0;
        for (int i = 0; i < 3; ++i) {
            if (i == axis) continue;
            if (rest & (1 << bit)) low |= 1 << i;
            ++bit;
        }
        a = corners[low];
        b = corners[low | (1 << axis)];
    }
};

// Whether box A (core half extents ha, at the origin) and box B (core hb, placed by `pose` in A's
// frame) come within `reach`.
bool BoxesWithin(const btVector3& ha, const btVector3& hb, const btTransform& pose, btScalar reach) {
    const btVector3& c = pose.getOrigin();
    const btMatrix3x3& axes = pose.getBasis();
    // B's core wholly inside A's (a body part in a large volume, the usual case of a trigger that
    // covers a region): the cores meet, so they come within any reach. B's reach along A's axis i
    // from its centre is the sum over its own axes of |axes[i][j]| hb[j].
    bool inside = true;
    for (int i = 0; i < 3 && inside; ++i)
        inside = std::fabs(c[i]) + std::fabs(axes[i][0]) * hb[0] + std::fabs(axes[i][1]) * hb[1] +
                     std::fabs(axes[i][2]) * hb[2] <=
                 ha[i];
    if (inside) return true;
    const Parting parting = BoxesParting(ha, c, axes, hb, reach);
    if (parting == Parting::Grown) return false;
    if (parting == Parting::None) return true;
    const btScalar reach2 = reach * reach;
    const BoxFeatures b(hb, pose), a(ha, pose.inverse());
    for (int k = 0; k < 8; ++k)
        if (PointBoxDist2(b.corners[k], ha) <= reach2 || PointBoxDist2(a.corners[k], hb) <= reach2) return true;
    const BoxFeatures own(ha, btTransform::getIdentity());
    for (int i = 0; i < 12; ++i) {
        btVector3 p, q;
        own.Edge(i, p, q);
        for (int j = 0; j < 12; ++j) {
            btVector3 r, s;
            b.Edge(j, r, s);
            if (SegmentSegmentDist2(p, q, r, s) <= reach2) return true;
        }
    }
    return false;
}

// Whether two cores without a box (points, segments, triangles) come within `reach`.
bool HullsWithin(const Core& a, const Core& b, btScalar reach) {
    const Core& small = a.count <= b.count ? a : b;
    const Core& large = a.count <= b.count ? b : a;
    const btScalar reach2 = reach * reach;
    if (small.count == 1) return PointHullDist2(small.v[0], large.v, large.count) <= reach2;
    if (large.count == 2) return SegmentSegmentDist2(small.v[0], small.v[1], large.v[0], large.v[1]) <= reach2;
    if (small.count == 2) {
        const btVector3 &p = small.v[0], &q = small.v[1];
        const btVector3* t = large.v;
        if (SegmentCrossesTriangle(p, q, t[0], t[1], t[2])) return true;
        if (PointTriangleDist2(p, t[0], t[1], t[2]) <= reach2 || PointTriangleDist2(q, t[0], t[1], t[2]) <= reach2)
            return true;
        for (int e = 0; e < 3; ++e)
            if (SegmentSegmentDist2(p, q, t[e], t[(e + 1) % 3]) <= reach2) return true;
        return false;
    }
    return false;  // triangle against triangle: not asked
}

// The core of a primitive collider in the frame `toFrame` maps its own frame into; false for a
// shape this file does not solve.
bool CoreOf(const BulletShape& shape, const btTransform& toFrame, Core& out) {
    switch (shape.kind) {
        case ShapeKind::Sphere:
            out.kind = Core::Point;
            out.count = 1;
            out.v[0] = toFrame.getOrigin();
            out.grow = shape.radius;
            return true;
        case ShapeKind::Capsule: {
            btVector3 end(0, 0, 0);
            end[shape.axis] = shape.halfLength;
            out.kind = Core::Segment;
            out.count = 2;
            out.v[0] = toFrame(-end);
            out.v[1] = toFrame(end);
            out.grow = shape.radius;
            return true;
        }
        case ShapeKind::Box: {
            auto* box = static_cast<const btBoxShape*>(shape.shape.get());
            out.kind = Core::Box;
            out.half = box->getHalfExtentsWithoutMargin();
            out.grow = box->getMargin();
            return out.half.x() >= 0 && out.half.y() >= 0 && out.half.z() >= 0;
        }
        case ShapeKind::Mesh: break;
    }
    return false;
}

// Convex against convex: the box (if any) gives the frame.
OverlapAnswer ConvexPair(const BulletShape& a, const btTransform& poseA, const BulletShape& b, const btTransform& poseB,
                         btScalar depth) {
    const bool boxA = a.kind == ShapeKind::Box, boxB = b.kind == ShapeKind::Box;
    if (boxA && boxB) {
        Core ca, cb;
        if (!CoreOf(a, btTransform::getIdentity(), ca) || !CoreOf(b, btTransform::getIdentity(), cb))
            return OverlapAnswer::Unknown;
        const btScalar reach = ca.grow + cb.grow - depth;
        if (!(reach > 0)) return OverlapAnswer::Unknown;
        return BoxesWithin(ca.half, cb.half, poseA.inverseTimes(poseB), reach) ? OverlapAnswer::Yes : OverlapAnswer::No;
    }
    const BulletShape& first = boxB ? b : a;
    const BulletShape& second = boxB ? a : b;
    const btTransform& firstPose = boxB ? poseB : poseA;
    const btTransform& secondPose = boxB ? poseA : poseB;
    Core c1, c2;
    const btTransform frame = first.kind == ShapeKind::Box ? firstPose : btTransform::getIdentity();
    const btTransform inverse = frame.inverse();
    // A box's core is read from its extents alone (the frame is its own).
    const btTransform firstInFrame = first.kind == ShapeKind::Box ? btTransform::getIdentity() : inverse * firstPose;
    if (!CoreOf(first, firstInFrame, c1) || !CoreOf(second, inverse * secondPose, c2)) return OverlapAnswer::Unknown;
    const btScalar reach = c1.grow + c2.grow - depth;
    if (!(reach > 0)) return OverlapAnswer::Unknown;
    bool within = c1.kind == Core::Box ? BoxWithin(c1.half, c2.v, c2.count, reach) : HullsWithin(c1, c2, reach);
    return within ? OverlapAnswer::Yes : OverlapAnswer::No;
}

// A primitive against each mesh triangle its bounds meet.
struct TriangleProbe : btTriangleCallback {
    Core core;
    btTransform meshToFrame;
    btScalar reach = 0;
    bool found = false;
    void processTriangle(btVector3* triangle, int, int) override {
        if (found) return;
        Core t;
        t.kind = Core::Triangle;
        t.count = 3;
        for (int k = 0; k < 3; ++k) t.v[k] = meshToFrame(triangle[k]);
        found = core.kind == Core::Box ? BoxWithin(core.half, t.v, 3, reach) : HullsWithin(core, t, reach);
    }
};

// Gathers every triangle the mesh's tree gives for some bounds.
struct TriangleGatherer : btTriangleCallback {
    std::vector<btVector3>* corners = nullptr;
    void processTriangle(btVector3* triangle, int, int) override {
        corners->push_back(triangle[0]);
        corners->push_back(triangle[1]);
        corners->push_back(triangle[2]);
    }
};

bool Inside(const btVector3& lo, const btVector3& hi, const btVector3& outerLo, const btVector3& outerHi) {
    return lo.x() >= outerLo.x() && lo.y() >= outerLo.y() && lo.z() >= outerLo.z() && hi.x() <= outerHi.x() &&
           hi.y() <= outerHi.y() && hi.z() <= outerHi.z();
}

OverlapAnswer ConvexMesh(const BulletShape& convex, const btTransform& convexPose, const BulletShape& mesh,
                         const btTransform& meshPose, btScalar depth, NearbyTriangles* nearby) {
    auto* concave = static_cast<const btConcaveShape*>(mesh.shape.get());
    const btTransform frame = convex.kind == ShapeKind::Box ? convexPose : btTransform::getIdentity();
    const btTransform inverse = frame.inverse();
    TriangleProbe probe;
    // A box's core is read from its extents alone (the frame is its own).
    const btTransform convexInFrame = convex.kind == ShapeKind::Box ? btTransform::getIdentity() : inverse * convexPose;
    if (!CoreOf(convex, convexInFrame, probe.core)) return OverlapAnswer::Unknown;
    // Bullet meets a sphere with a triangle by their plain distance; other shapes with the
    // triangle grown by the mesh's margin.
    const btScalar triangleGrow = convex.kind == ShapeKind::Sphere ? 0 : concave->getMargin();
    probe.reach = probe.core.grow + triangleGrow - depth;
    if (!(probe.reach > 0)) return OverlapAnswer::Unknown;
    probe.meshToFrame = inverse * meshPose;
    btVector3 lo, hi;
    convex.shape->getAabb(meshPose.inverseTimes(convexPose), lo, hi);
    const btVector3 extra(triangleGrow + 1.0e-3f, triangleGrow + 1.0e-3f, triangleGrow + 1.0e-3f);
    if (!nearby) {
        concave->processAllTriangles(&probe, lo - extra, hi + extra);
        return probe.found ? OverlapAnswer::Yes : OverlapAnswer::No;
    }
    const btVector3 queryLo = lo - extra, queryHi = hi + extra;
    if (!nearby->gathered || !Inside(queryLo, queryHi, nearby->lo, nearby->hi)) {
        const btVector3 pad(kNearbyTrianglesPad, kNearbyTrianglesPad, kNearbyTrianglesPad);
        nearby->lo = queryLo - pad;
        nearby->hi = queryHi + pad;
        nearby->corners.clear();
        TriangleGatherer gatherer;
        gatherer.corners = &nearby->corners;
        concave->processAllTriangles(&gatherer, nearby->lo, nearby->hi);
        nearby->gathered = true;
    }
    // A triangle whose bounds miss the query's is farther than the reach: only the others are tested.
    btVector3 triangle[3];
    for (std::size_t i = 0; i + 2 < nearby->corners.size() && !probe.found; i += 3) {
        const btVector3* c = &nearby->corners[i];
        btVector3 tLo = c[0], tHi = c[0];
        tLo.setMin(c[1]);
        tLo.setMin(c[2]);
        tHi.setMax(c[1]);
        tHi.setMax(c[2]);
        if (tLo.x() > queryHi.x() || tHi.x() < queryLo.x() || tLo.y() > queryHi.y() || tHi.y() < queryLo.y() ||
            tLo.z() > queryHi.z() || tHi.z() < queryLo.z())
            continue;
        triangle[0] = c[0];
        triangle[1] = c[1];
        triangle[2] = c[2];
        probe.processTriangle(triangle, 0, static_cast<int>(i / 3));
    }
    return probe.found ? OverlapAnswer::Yes : OverlapAnswer::No;
}

}  // namespace

bool PrimitiveMeshAnswered(const BulletShape& a, const BulletShape& b, btScalar depth) {
    if (!a.shape || !b.shape) return false;
    const bool meshA = a.kind == ShapeKind::Mesh, meshB = b.kind == ShapeKind::Mesh;
    if (meshA == meshB) return false;
    const BulletShape& convex = meshA ? b : a;
    const BulletShape& mesh = meshA ? a : b;
    // ConvexMesh's own checks, which read no pose.
    Core core;
    if (!CoreOf(convex, btTransform::getIdentity(), core)) return false;
    const btScalar triangleGrow =
        convex.kind == ShapeKind::Sphere ? 0 : static_cast<const btConcaveShape*>(mesh.shape.get())->getMargin();
    return core.grow + triangleGrow - depth > 0;
}

OverlapAnswer ShapesOverlap(const BulletShape& a, const btTransform& poseA, const BulletShape& b,
                            const btTransform& poseB, btScalar depth, NearbyTriangles* nearby) {
    if (!a.shape || !b.shape) return OverlapAnswer::Unknown;
    const bool meshA = a.kind == ShapeKind::Mesh, meshB = b.kind == ShapeKind::Mesh;
    if (meshA && meshB) return OverlapAnswer::Unknown;
    if (meshA) return ConvexMesh(b, poseB, a, poseA, depth, nearby);
    if (meshB) return ConvexMesh(a, poseA, b, poseB, depth, nearby);
    return ConvexPair(a, poseA, b, poseB, depth);
}

}  // namespace grell
