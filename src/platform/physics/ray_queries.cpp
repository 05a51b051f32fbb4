#include "platform/physics/ray_queries.h"

#include <algorithm>
#include <cmath>
#include <limits>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace grell {

namespace {

// How much a triangle's box grows before it marks the cells: Bullet takes a point a ten-thousandth
// of the triangle's size outside an edge as inside, and a little more for rounding.
constexpr btScalar kTrianglePad = 0.01f;
constexpr btScalar kTrianglePadShare = 1.0e-3f;
// How much a piece of a segment grows before it reads the cells: the rounding of its points (which
// grows with how far from the mesh's origin they lie) and of Bullet's own turn into the mesh frame.
constexpr btScalar kSegmentPad = 0.01f;
constexpr btScalar kSegmentPadShare = 1.0e-5f;
// Cells a few units wide on a ground of triangles ten units wide, within these bounds.
constexpr std::size_t kCellsPerTriangle = 16;
constexpr std::size_t kMostCells = std::size_t{1} << 16;
constexpr int kMostCellsPerSide = 256;
// Triangles leaning less than about 80 degrees from level are bounded by their plane over each cell.
constexpr btScalar kFlattest = 0.2f;

btScalar Largest(const btVector3& v) {
    return std::max({std::fabs(v.x()), std::fabs(v.y()), std::fabs(v.z())});
}

}  // namespace

MeshRayBounds::MeshRayBounds(const std::vector<btVector3>& vertices, const std::vector<int>& indices) {
    const std::size_t triangles = indices.size() / 3;
    struct Triangle {
        btVector3 lo, hi;  // its box, grown by the pad
        btVector3 p0, n;   // a corner and the normal (not unit length)
        btScalar pad;
    };
    std::vector<Triangle> list;
    list.reserve(triangles);
    const btScalar inf = std::numeric_limits<btScalar>::infinity();
    minX_ = minZ_ = inf;
    maxX_ = maxZ_ = -inf;
    for (std::size_t i = 0; i < triangles; ++i) {
        const btVector3& p0 = vertices[static_cast<std::size_t>(indices[3 * i])];
        const btVector3& p1 = vertices[static_cast<std::size_t>(indices[3 * i + 1])];
        const btVector3& p2 = vertices[static_cast<std::size_t>(indices[3 * i + 2])];
        btVector3 lo = p0, hi = p0;
        lo.setMin(p1);
        lo.setMin(p2);
        hi.setMax(p1);
        hi.setMax(p2);
        const btScalar pad = kTrianglePad + kTrianglePadShare * Largest(hi - lo);
        lo -= btVector3(pad, pad, pad);
        hi += btVector3(pad, pad, pad);
        list.push_back({lo, hi, p0, (p1 - p0).cross(p2 - p0), pad});
        minX_ = std::min(minX_, lo.x());
        minZ_ = std::min(minZ_, lo.z());
        maxX_ = std::max(maxX_, hi.x());
        maxZ_ = std::max(maxZ_, hi.z());
    }
    if (list.empty()) {
        minX_ = minZ_ = maxX_ = maxZ_ = 0;
        low_.assign(1, inf);
        high_.assign(1, -inf);
        blockLow_ = low_;
        blockHigh_ = high_;
        return;
    }
    const btScalar width = maxX_ - minX_, depth = maxZ_ - minZ_;
    const std::size_t wanted = std::min<std::size_t>(triangles * kCellsPerTriangle, kMostCells);
    const btScalar side = std::sqrt(width * depth / static_cast<btScalar>(std::max<std::size_t>(wanted, 1)));
    nx_ = std::clamp(static_cast<int>(std::ceil(width / side)), 1, kMostCellsPerSide);
    nz_ = std::clamp(static_cast<int>(std::ceil(depth / side)), 1, kMostCellsPerSide);
    invCellX_ = static_cast<btScalar>(nx_) / width;
    invCellZ_ = static_cast<btScalar>(nz_) / depth;
    const btScalar cellX = width / static_cast<btScalar>(nx_), cellZ = depth / static_cast<btScalar>(nz_);
    low_.assign(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(nz_), inf);
    high_.assign(low_.size(), -inf);
    for (const Triangle& t : list) {
        // A triangle that is not steep lies under its plane's highest corner over the cell and
        // over its lowest; a steep one is taken by its box.
        const bool flat = std::fabs(t.n.y()) >= kFlattest * t.n.length();
        const int x0 = CellX(t.lo.x()), x1 = CellX(t.hi.x());
        const int z0 = CellZ(t.lo.z()), z1 = CellZ(t.hi.z());
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) {
                btScalar lo = t.lo.y(), hi = t.hi.y();
                if (flat) {
                    const btScalar xs[2] = {minX_ + cellX * static_cast<btScalar>(x) - t.pad,
                                            minX_ + cellX * static_cast<btScalar>(x + 1) + t.pad};
                    const btScalar zs[2] = {minZ_ + cellZ * static_cast<btScalar>(z) - t.pad,
                                            minZ_ + cellZ * static_cast<btScalar>(z + 1) + t.pad};
                    btScalar planeLo = inf, planeHi = -inf;
                    for (btScalar cx : xs)
                        for (btScalar cz : zs) {
                            const btScalar y =
                                t.p0.y() - (t.n.x() * (cx - t.p0.x()) + t.n.z() * (cz - t.p0.z())) / t.n.y();
                            planeLo = std::min(planeLo, y);
                            planeHi = std::max(planeHi, y);
                        }
                    lo = std::max(lo, planeLo - t.pad);
                    hi = std::min(hi, planeHi + t.pad);
                }
                const std::size_t c = static_cast<std::size_t>(z) * static_cast<std::size_t>(nx_) + x;
                low_[c] = std::min(low_[c], lo);
                high_[c] = std::max(high_[c], hi);
            }
        }
    }
    bx_ = (nx_ + kBlock - 1) / kBlock;
    bz_ = (nz_ + kBlock - 1) / kBlock;
    blockLow_.assign(static_cast<std::size_t>(bx_) * static_cast<std::size_t>(bz_), inf);
    blockHigh_.assign(blockLow_.size(), -inf);
    for (int z = 0; z < nz_; ++z)
        for (int x = 0; x < nx_; ++x) {
            const std::size_t c = static_cast<std::size_t>(z) * static_cast<std::size_t>(nx_) + x;
            const std::size_t b = static_cast<std::size_t>(z / kBlock) * static_cast<std::size_t>(bx_) + x / kBlock;
            blockLow_[b] = std::min(blockLow_[b], low_[c]);
            blockHigh_[b] = std::max(blockHigh_[b], high_[c]);
        }
}

// The same sums at building and at reading, so a point inside a triangle's box reads a cell the
// triangle marked.
inline int MeshRayBounds::CellX(btScalar x) const {
    return static_cast<int>(std::clamp((x - minX_) * invCellX_, btScalar(0), static_cast<btScalar>(nx_ - 1)));
}
inline int MeshRayBounds::CellZ(btScalar z) const {
    return static_cast<int>(std::clamp((z - minZ_) * invCellZ_, btScalar(0), static_cast<btScalar>(nz_ - 1)));
}

bool MeshRayBounds::PieceMeets(const btVector3& a, const btVector3& b, btScalar pad, bool blocks) const {
    const btScalar yLo = std::min(a.y(), b.y()) - pad, yHi = std::max(a.y(), b.y()) + pad;
    int x0 = CellX(std::min(a.x(), b.x()) - pad), x1 = CellX(std::max(a.x(), b.x()) + pad);
    int z0 = CellZ(std::min(a.z(), b.z()) - pad), z1 = CellZ(std::max(a.z(), b.z()) + pad);
    const btScalar* low = low_.data();
    const btScalar* high = high_.data();
    int stride = nx_;
    if (blocks) {
        x0 /= kBlock, x1 /= kBlock, z0 /= kBlock, z1 /= kBlock;
        low = blockLow_.data();
        high = blockHigh_.data();
        stride = bx_;
    }
    for (int z = z0; z <= z1; ++z) {
        const std::size_t row = static_cast<std::size_t>(z) * static_cast<std::size_t>(stride);
        for (int x = x0; x <= x1; ++x)
            if (yLo <= high[row + x] && yHi >= low[row + x]) return true;
    }
    return false;
}

bool MeshRayBounds::MayMeet(const btVector3& a, const btVector3& b) const {
    btScalar first, last;
    return Scan(a, b, false, first, last);
}

bool MeshRayBounds::MayMeet(const btVector3& a, const btVector3& b, btScalar& first, btScalar& last) const {
    return Scan(a, b, true, first, last);
}

bool MeshRayBounds::Scan(const btVector3& a, const btVector3& b, bool stretch, btScalar& first, btScalar& last) const {
    first = 0;
    last = 1;
    const btVector3 d = b - a;
    if (!std::isfinite(d.x()) || !std::isfinite(d.y()) || !std::isfinite(d.z()) || !std::isfinite(a.x()) ||
        !std::isfinite(a.y()) || !std::isfinite(a.z()))
        return true;
    const btScalar pad = kSegmentPad + kSegmentPadShare * std::max(Largest(a), Largest(b));
    // The part of the segment over the grid (grown by the pad): no triangle lies outside it.
    btScalar t0 = 0, t1 = 1;
    const btScalar lo[2] = {minX_ - pad, minZ_ - pad}, hi[2] = {maxX_ + pad, maxZ_ + pad};
    const int axes[2] = {0, 2};
    for (int k = 0; k < 2; ++k) {
        const btScalar o = a[axes[k]], dk = d[axes[k]];
        if (dk == 0) {
            if (o < lo[k] || o > hi[k]) return false;
            continue;
        }
        btScalar ta = (lo[k] - o) / dk, tb = (hi[k] - o) / dk;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    // Pieces no longer than a block along x and z read the blocks their grown boxes cover; where
    // that does not settle it, pieces no longer than a cell read the cells. Each piece starts
    // where the one before ends, so together they cover the segment.
    const btScalar span = t1 - t0;
    const btScalar cells = std::max(std::fabs(d.x()) * span * invCellX_, std::fabs(d.z()) * span * invCellZ_);
    const int pieces = static_cast<int>(cells / kBlock) + 1;
    if (pieces > bx_ + bz_ + 2) return true;
    const int steps = static_cast<int>(cells / static_cast<btScalar>(pieces)) + 2;
    btScalar ta = t0;
    btVector3 pa = a + d * t0;
    for (int i = 0; i < pieces; ++i) {
        const btScalar tb =
            i + 1 == pieces ? t1 : t0 + span * static_cast<btScalar>(i + 1) / static_cast<btScalar>(pieces);
        const btVector3 pb = a + d * tb;
        if (PieceMeets(pa, pb, pad, true)) {
            btVector3 qa = pa;
            btScalar sa = ta;
            for (int j = 0; j < steps; ++j) {
                const btScalar sb =
                    j + 1 == steps ? tb : ta + (tb - ta) * static_cast<btScalar>(j + 1) / static_cast<btScalar>(steps);
                const btVector3 qb = j + 1 == steps ? pb : a + d * sb;
                if (PieceMeets(qa, qb, pad, false)) {
                    // From the first cell met to the end.
                    if (stretch) first = sa;
                    return true;
                }
                qa = qb;
                sa = sb;
            }
        }
        ta = tb;
        pa = pb;
    }
    return false;
}

namespace {

#if defined(__SSE__)
// Four-wide floats hold a corner, three axes and a fourth number.
static_assert(sizeof(btScalar) == sizeof(float) && sizeof(btVector3) == 4 * sizeof(float));
#else
// A box of the trees is its least corner followed by its greatest, eight numbers in all.
static_assert(sizeof(btDbvtVolume) == 2 * sizeof(btVector3));
constexpr int kGreatestCorner = sizeof(btVector3) / sizeof(btScalar);
#endif

// The ray as Bullet's walk reads it, held in locals for the whole walk (Bullet too reads the
// length once per set).
struct WalkedRay {
#if defined(__SSE__)
    __m128 from, inverse;
    __m128 back;  // all ones on the axes whose near face is the box's greatest corner
#else
    btScalar from[3], inverse[3];
    int nearFace[3], farFace[3];  // where each axis's near and far faces lie among a box's numbers
#endif
    btScalar lambdaMax;
};

// btRayAabb2 of the node's box: the same differences and products, so the same distances. Bullet
// narrows the span axis by axis and gives up as soon as it is empty; the span each axis allows is
// never reversed (its near face is the nearer), so that is the same as taking the latest entry and
// the earliest exit of the three at once. Distances that are not numbers fall alike in both: on
// the first axis the box is missed, on the others that axis is passed over.
inline bool Enters(const btDbvtVolume& volume, const WalkedRay& r, btScalar lambdaMax, btScalar& in) {
#if defined(__SSE__)
    // All three axes at once; the fourth number of each corner is never read back. The maxima and
    // minima keep the first axis's value when a comparison fails, as std::max and std::min do.
    const __m128 toLeast = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(volume.Mins().m_floats), r.from), r.inverse);
    const __m128 toGreatest = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(volume.Maxs().m_floats), r.from), r.inverse);
    const __m128 nearest = _mm_or_ps(_mm_and_ps(r.back, toGreatest), _mm_andnot_ps(r.back, toLeast));
    const __m128 farthest = _mm_or_ps(_mm_and_ps(r.back, toLeast), _mm_andnot_ps(r.back, toGreatest));
    const __m128 enter = _mm_max_ss(_mm_shuffle_ps(nearest, nearest, _MM_SHUFFLE(2, 2, 2, 2)),
                                    _mm_max_ss(_mm_shuffle_ps(nearest, nearest, _MM_SHUFFLE(1, 1, 1, 1)), nearest));
    const __m128 leave = _mm_min_ss(_mm_shuffle_ps(farthest, farthest, _MM_SHUFFLE(2, 2, 2, 2)),
                                    _mm_min_ss(_mm_shuffle_ps(farthest, farthest, _MM_SHUFFLE(1, 1, 1, 1)), farthest));
    in = _mm_cvtss_f32(enter);
    const btScalar out = _mm_cvtss_f32(leave);
#else
    const btScalar* box = reinterpret_cast<const btScalar*>(&volume);
    const btScalar tx0 = (box[r.nearFace[0]] - r.from[0]) * r.inverse[0];
    const btScalar tx1 = (box[r.farFace[0]] - r.from[0]) * r.inverse[0];
    const btScalar ty0 = (box[r.nearFace[1]] - r.from[1]) * r.inverse[1];
    const btScalar ty1 = (box[r.farFace[1]] - r.from[1]) * r.inverse[1];
    const btScalar tz0 = (box[r.nearFace[2]] - r.from[2]) * r.inverse[2];
    const btScalar tz1 = (box[r.farFace[2]] - r.from[2]) * r.inverse[2];
    in = std::max(std::max(tx0, ty0), tz0);
    const btScalar out = std::min(std::min(tx1, ty1), tz1);
#endif
    return in <= out && in < lambdaMax && out > 0;
}
inline bool Enters(const btDbvtVolume& volume, const WalkedRay& r, btScalar lambdaMax) {
    btScalar in;
    return Enters(volume, r, lambdaMax, in);
}

void WalkSet(const btDbvtNode* root, const WalkedRay& ray, btBroadphaseRayCallback& callback,
             std::vector<const btDbvtNode*>& stack) {
    if (!root) return;
    const btDbvtNode** base = stack.data();
    std::size_t depth = 0, room = stack.size();
    const btDbvtNode* node = root;
    btScalar lambdaMax = ray.lambdaMax;
    for (;;) {
        if (Enters(node->volume, ray, lambdaMax)) {
            if (node->isinternal()) {
                // Bullet stacks both children and takes the second first: the walk goes on into
                // the second at once and keeps the first for later.
                if (depth == room) {
                    stack.resize(room * 2);
                    base = stack.data();
                    room = stack.size();
                }
                base[depth++] = node->childs[0];
                node = node->childs[1];
                continue;
            }
            callback.process(static_cast<const btDbvtProxy*>(node->data));
            // A callback may shorten the ray (Bullet's walk reads it once: the same for one that
            // never does).
            lambdaMax = callback.m_lambda_max;
        }
        if (!depth) return;
        node = base[--depth];
    }
}

// A box waiting on the nearest-first walk's stack, with where the ray enters it.
struct Entered {
    const btDbvtNode* node;
    btScalar in;
};

void WalkSetNearestFirst(const btDbvtNode* root, const WalkedRay& ray, btBroadphaseRayCallback& callback,
                         std::vector<Entered>& stack) {
    btScalar lambdaMax = ray.lambdaMax, in;
    if (!root || !Enters(root->volume, ray, lambdaMax, in)) return;
    Entered* base = stack.data();
    std::size_t depth = 0, room = stack.size();
    const btDbvtNode* node = root;
    for (;;) {
        if (node->isinternal()) {
            // Each child's box is tested once, as in Bullet's walk; the nearer one is walked first.
            const btDbvtNode* a = node->childs[0];
            const btDbvtNode* b = node->childs[1];
            btScalar inA, inB;
            const bool enterA = Enters(a->volume, ray, lambdaMax, inA);
            const bool enterB = Enters(b->volume, ray, lambdaMax, inB);
            if (enterA && enterB) {
                if (depth == room) {
                    stack.resize(room * 2);
                    base = stack.data();
                    room = stack.size();
                }
                if (inB < inA) {
                    std::swap(a, b);
                    std::swap(inA, inB);
                }
                base[depth++] = {b, inB};
                node = a;
                continue;
            }
            if (enterA || enterB) {
                node = enterA ? a : b;
                continue;
            }
        } else {
            callback.process(static_cast<const btDbvtProxy*>(node->data));
            lambdaMax = callback.m_lambda_max;
        }
        // The next waiting box the ray still enters before its end.
        for (;;) {
            if (!depth) return;
            const Entered& next = base[--depth];
            if (next.in < lambdaMax) {
                node = next.node;
                break;
            }
        }
    }
}

WalkedRay ReadRay(const btVector3& from, const btBroadphaseRayCallback& callback) {
    WalkedRay r;
#if defined(__SSE__)
    r.from = _mm_setr_ps(from[0], from[1], from[2], 0);
    r.inverse = _mm_setr_ps(callback.m_rayDirectionInverse[0], callback.m_rayDirectionInverse[1],
                            callback.m_rayDirectionInverse[2], 0);
    r.back = _mm_cmpneq_ps(_mm_setr_ps(static_cast<float>(callback.m_signs[0]), static_cast<float>(callback.m_signs[1]),
                                       static_cast<float>(callback.m_signs[2]), 0),
                           _mm_setzero_ps());
#else
    for (int a = 0; a < 3; ++a) {
        r.from[a] = from[a];
        r.inverse[a] = callback.m_rayDirectionInverse[a];
        const bool back = callback.m_signs[a] != 0;
        r.nearFace[a] = a + (back ? kGreatestCorner : 0);
        r.farFace[a] = a + (back ? 0 : kGreatestCorner);
    }
#endif
    r.lambdaMax = callback.m_lambda_max;
    return r;
}

}  // namespace

void WalkRay(const btDbvtBroadphase& broadphase, const btVector3& from, btBroadphaseRayCallback& callback) {
    // Casts run no game code: one stack serves them all.
    static thread_local std::vector<const btDbvtNode*> stack(128);
    WalkSet(broadphase.m_sets[0].m_root, ReadRay(from, callback), callback, stack);
    WalkSet(broadphase.m_sets[1].m_root, ReadRay(from, callback), callback, stack);
}

void WalkRayNearestFirst(const btDbvtBroadphase& broadphase, const btVector3& from, btBroadphaseRayCallback& callback) {
    static thread_local std::vector<Entered> nearest(128);
    static thread_local std::vector<const btDbvtNode*> stack(128);
    WalkSetNearestFirst(broadphase.m_sets[0].m_root, ReadRay(from, callback), callback, nearest);
    WalkSet(broadphase.m_sets[1].m_root, ReadRay(from, callback), callback, stack);
}

}  // namespace grell
