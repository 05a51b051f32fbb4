#pragma once
// Helpers of the ray casts. Used only inside the physics folder.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletCollisionCommon.h>

#include <vector>

namespace grell {

// Where a mesh's triangles can be, column by column: a grid over the mesh's own x and z that keeps,
// for each cell, the lowest and the highest point of the triangles over it (grown a little). A
// segment that runs above or below everything in every cell it crosses meets no triangle, so a ray
// over open ground need not walk the mesh's tree; every other ray goes to Bullet as before, which
// keeps each hit exactly Bullet's.
class MeshRayBounds {
public:
    // The mesh's vertices in its own frame and its triangles (three indices each, all in range).
    MeshRayBounds(const std::vector<btVector3>& vertices, const std::vector<int>& indices);
    // Whether the segment from `a` to `b` (in the mesh's frame) can meet a triangle; false only when
    // it certainly meets none.
    bool MayMeet(const btVector3& a, const btVector3& b) const;
    // The same, and where it may: every point of the segment that can lie on a triangle lies
    // between the fractions `first` and `last` of the way from `a` to `b` (`last` is 1 for now:
    // finding it costs more than the walk it spares).
    bool MayMeet(const btVector3& a, const btVector3& b, btScalar& first, btScalar& last) const;

    // Meshes with fewer triangles go to Bullet directly: their trees are shallow.
    static constexpr int kFewestTriangles = 64;

private:
    // Both of the above: `stretch` asks for the fractions, else the first cell met settles it.
    bool Scan(const btVector3& a, const btVector3& b, bool stretch, btScalar& first, btScalar& last) const;
    int CellX(btScalar x) const;
    int CellZ(btScalar z) const;
    // Whether the piece from `a` to `b`, grown by `pad`, reads a cell (or, with `blocks`, a block of
    // cells) its heights overlap.
    bool PieceMeets(const btVector3& a, const btVector3& b, btScalar pad, bool blocks) const;

    // Cells go in blocks of this many a side, each with the lowest and highest of its cells: a
    // piece of a segment reads the blocks first and its cells only where a block does not settle it.
    static constexpr int kBlock = 4;

    btScalar minX_ = 0, minZ_ = 0, maxX_ = 0, maxZ_ = 0;
    btScalar invCellX_ = 1, invCellZ_ = 1;
    int nx_ = 1, nz_ = 1, bx_ = 1, bz_ = 1;
    std::vector<btScalar> low_, high_;            // per cell, x fastest; an empty cell is high below low
    std::vector<btScalar> blockLow_, blockHigh_;  // per block, the same
};

// The broadphase's ray walk of `callback` from `from`, node for node Bullet's own
// (btDbvtBroadphase::rayTest: the moving set, then the resting one, each node's second child
// first, the same box test): the same leaves reach the callback in the same order. A callback that
// lowers its m_lambda_max meets no box entered beyond it from then on.
void WalkRay(const btDbvtBroadphase& broadphase, const btVector3& from, btBroadphaseRayCallback& callback);

// The same leaves as WalkRay, but for the moving set in another order: there, at each node, the
// child the ray enters first is walked first, and a box entered beyond the callback's m_lambda_max
// as it stands when the box's turn comes is passed over. The resting set (where the large meshes
// of a level are) follows in Bullet's order. For a cast whose answer does not depend on the order
// of the leaves (the nearest hit, ties to the earliest collider) and that lowers m_lambda_max as it
// finds hits.
void WalkRayNearestFirst(const btDbvtBroadphase& broadphase, const btVector3& from, btBroadphaseRayCallback& callback);

// A sweep's answer as the character controller keeps it: the nearest hit whose normal faces the
// sweep (`direction`), the first of equals.
struct NearestFacingSweep : btCollisionWorld::ConvexResultCallback {
    btVector3 direction{0, 0, 0};
    bool found = false;
    btVector3 normal{0, 1, 0};
    btVector3 point{0, 0, 0};
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        const btVector3 n = normalInWorldSpace
                                ? result.m_hitNormalLocal
                                : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        if (n.dot(direction) >= -1.0e-4f) return m_closestHitFraction;
        if (result.m_hitFraction >= m_closestHitFraction && found) return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        found = true;
        normal = n;
        point = result.m_hitPointLocal;
        return result.m_hitFraction;
    }
};

}  // namespace grell
