// The trigger pass's own overlap answers against Bullet's contact test on the very same shapes and
// poses: boxes, spheres and capsules against each other and against a bumpy mesh with walls.
#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <vector>

#include "platform/physics/bullet_shapes.h"
#include "platform/physics/overlap_tests.h"
#include "support/seeded_random.h"

namespace grell {
namespace {

// One seeded generator supplies the bumpy ground, the primitives and their poses, and
// MakeBulletShape turns each spec into the shape that ShapesOverlap and Bullet are both asked
// about. The first test takes contactPairTest as its reference, while the second takes the plain
// ShapesOverlap call as reference for the one that keeps nearby triangles. The third uses fixed
// shapes to pin down when the answer is Unknown. The order of the random draws decides the cases,
// so an added or moved draw changes the placements after it.
constexpr btScalar kDepth = 1.0e-4f;
// Placements whose answer flips within this much of the depth are left out: there Bullet's
// iterative answer and an exact one may round either way.
constexpr btScalar kBorder = 2.0e-3f;

// The cases' generator, seeded as the walks below need.
struct Random : testing::SeededRandom {
    Random() : SeededRandom(12345) {}
};

// A ground of 8 x 8 cells with bumps and a few upright walls.
struct Ground {
    // Shape() puts pointers to these two vectors into the spec, so they must be filled before it
    // is called.
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    explicit Ground(Random& random) {
        const int n = 9;
        // Row by row, so vertex (x, z) has index z * 9 + x; the indices below rely on that.
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) vertices.push_back({x - 4.0f, random.Range(-0.4f, 0.4f), z - 4.0f});
        for (int z = 0; z + 1 < n; ++z)
            for (int x = 0; x + 1 < n; ++x) {
                // For x = 2, z = 1 the corners are a = 11, b = 12, c = 20, d = 21, giving
                // triangles 11, 20, 12 and 12, 20, 21. Both wind so that their normals point up.
                int a = z * n + x, b = a + 1, c = a + n, d = c + 1;
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
        for (int w = 0; w < 3; ++w) {
            // Taken before the four corners are added, so they become base to base + 3; the first
            // wall starts at 81, after the ground's 9 x 9 vertices.
            int base = static_cast<int>(vertices.size());
            float x = random.Range(-3, 3), z = random.Range(-3, 3);
            vertices.push_back({x, -1, z});
            vertices.push_back({x + 2, -1, z + 0.5f});
            vertices.push_back({x, 2, z});
            vertices.push_back({x + 2, 2, z + 0.5f});
            triangles.insert(triangles.end(), {base, base + 1, base + 2, base + 1, base + 3, base + 2});
        }
    }
    BulletShape Shape() const {
        ShapeSpec spec;
        spec.kind = ShapeKind::Mesh;
        spec.vertices = &vertices;
        spec.triangles = &triangles;
        return MakeBulletShape(spec, {1, 1, 1});
    }
};

// The kind is cast straight to ShapeKind, so the enum's first three values must stay in step with
// the labels in the test below. Each field is drawn whatever the kind, which keeps the number of
// draws per primitive the same.
ShapeSpec RandomPrimitive(Random& random, int kind) {
    ShapeSpec spec;
    spec.kind = static_cast<ShapeKind>(kind);
    spec.center = {random.Range(-0.3f, 0.3f), random.Range(-0.3f, 0.3f), random.Range(-0.3f, 0.3f)};
    spec.size = {random.Range(0.2f, 2), random.Range(0.2f, 2), random.Range(0.2f, 2)};
    spec.radius = random.Range(0.05f, 0.8f);
    spec.height = random.Range(0.2f, 3);
    // The remainder keeps the axis within 0 to 2 even if the product reaches 3: 0.7 gives 2, and
    // 1.0 would give 3 and wrap to 0.
    spec.direction = static_cast<int>(random.Next() * 3) % 3;
    return spec;
}

btTransform RandomPose(Random& random, float spread) {
    btQuaternion rotation(btVector3(random.Range(-1, 1), random.Range(-1, 1), random.Range(-1, 1)).normalized(),
                          random.Range(0, 6.3f));
    // Replaced after the draws above, so a level pose uses up as many of them as a turned one.
    if (random.Next() < 0.3f) rotation = btQuaternion::getIdentity();  // level, as characters stand
    // The height ignores the spread: it stays within 1.2 of zero, near the bumps and walls of the
    // ground.
    return btTransform(
        rotation, btVector3(random.Range(-spread, spread), random.Range(-1.2f, 1.2f), random.Range(-spread, spread)));
}

// Bullet's contact test between the two shapes: a point deeper than the depth counts.
bool BulletOverlaps(btCollisionWorld& world, const BulletShape& a, const btTransform& poseA, const BulletShape& b,
                    const btTransform& poseB) {
    // The two objects live on the stack and are never added to the world; they borrow the shapes,
    // which must outlive the call.
    btCollisionObject objectA, objectB;
    objectA.setCollisionShape(a.shape.get());
    objectA.setWorldTransform(poseA);
    objectB.setCollisionShape(b.shape.get());
    objectB.setWorldTransform(poseB);
    struct Found : btCollisionWorld::ContactResultCallback {
        bool hit = false;
        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            // Distances are negative inside: -0.0005 counts as a hit, -0.00005 is too shallow. One
            // deep point among several is enough.
            if (point.getDistance() <= -kDepth) hit = true;
            return 0;
        }
    } found;
    world.contactPairTest(&objectA, &objectB, found);
    return found.hit;
}

// Nine pairings are run: each primitive against itself, the later primitives and the mesh. Mesh
// against mesh is absent because ShapesOverlap does not solve it.
TEST(TriggerOverlapTest, AnswersAsBulletsContactTestDoes) {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    Random random;
    Ground ground(random);
    const BulletShape mesh = ground.Shape();

    const char* names[] = {"box", "sphere", "capsule", "mesh"};
    for (int first = 0; first < 3; ++first) {
        for (int second = first; second < 4; ++second) {
            SCOPED_TRACE(std::string(names[first]) + " against " + names[second]);
            int checked = 0, overlapping = 0, solved = 0;
            for (int i = 0; i < 1500; ++i) {
                BulletShape a = MakeBulletShape(RandomPrimitive(random, first), {1, 1, 1});
                // Declared outside the branch below because b may point to it for the rest of the
                // pass.
                BulletShape own;
                const BulletShape* b = &mesh;
                // The mesh stays at the origin, so a spread of 4 covers its 8 x 8 ground; two
                // primitives are kept closer together so that enough of them meet.
                btTransform poseA = RandomPose(random, second == 3 ? 4.0f : 1.5f);
                btTransform poseB = btTransform::getIdentity();
                if (second < 3) {
                    own = MakeBulletShape(RandomPrimitive(random, second), {1, 1, 1});
                    b = &own;
                    poseB = RandomPose(random, 1.5f);
                }
                OverlapAnswer answer = ShapesOverlap(a, poseA, *b, poseB, kDepth);
                if (answer == OverlapAnswer::Unknown) continue;
                ++solved;
                // Both orders give one answer.
                EXPECT_EQ(ShapesOverlap(*b, poseB, a, poseA, kDepth), answer);
                // Asks again with depths of -0.0019 and 0.0021; if the answers differ, the
                // placement lies too near the border to be compared.
                if (ShapesOverlap(a, poseA, *b, poseB, kDepth - kBorder) !=
                    ShapesOverlap(a, poseA, *b, poseB, kDepth + kBorder))
                    continue;
                ++checked;
                bool bullet = BulletOverlaps(world, a, poseA, *b, poseB);
                overlapping += bullet;
                EXPECT_EQ(answer == OverlapAnswer::Yes, bullet) << "placement " << i;
            }
            // Skipped Unknown answers would otherwise go unnoticed; here a single one fails the
            // pairing.
            EXPECT_EQ(solved, 1500);
            // Enough of both answers to mean something.
            EXPECT_GT(checked, 1200);
            EXPECT_GT(overlapping, 100);
            EXPECT_GT(checked - overlapping, 100);
        }
    }
}

// A primitive walking over the mesh in small steps, now and then jumping away, answers the same
// with its nearby triangles kept from test to test as with the mesh's tree asked each time.
TEST(TriggerOverlapTest, KeptNearbyTrianglesAnswerAsTheMeshTreeDoes) {
    Random random;
    Ground ground(random);
    const BulletShape mesh = ground.Shape();
    // Turned and shifted, so that mixing up mesh space and world space would change the answers.
    const btTransform meshPose(btQuaternion(btVector3(0, 1, 0), 0.3f), btVector3(0.5f, 0.1f, -0.2f));
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        // Kept for the whole walk of one kind, also across jumps that swap in a new walker, so
        // triangles gathered for an earlier place or size must not be relied on wrongly.
        NearbyTriangles nearby;
        int overlapping = 0;
        const int steps = 3000;
        btTransform pose = RandomPose(random, 3.0f);
        BulletShape walker = MakeBulletShape(RandomPrimitive(random, kind), {1, 1, 1});
        for (int i = 0; i < steps; ++i) {
            if (random.Next() < 0.02f) {
                pose = RandomPose(random, 3.0f);
                walker = MakeBulletShape(RandomPrimitive(random, kind), {1, 1, 1});
            } else {
                btVector3 step(random.Range(-0.15f, 0.15f), random.Range(-0.1f, 0.1f), random.Range(-0.15f, 0.15f));
                pose.setOrigin(pose.getOrigin() + step);
            }
            const OverlapAnswer tree = ShapesOverlap(walker, pose, mesh, meshPose, kDepth);
            // Without this, two Unknown answers would count as agreement below.
            ASSERT_NE(tree, OverlapAnswer::Unknown);
            EXPECT_EQ(ShapesOverlap(walker, pose, mesh, meshPose, kDepth, &nearby), tree) << "step " << i;
            // Uses the same kept triangles with the arguments swapped, so they must serve either
            // order.
            EXPECT_EQ(ShapesOverlap(mesh, meshPose, walker, pose, kDepth, &nearby), tree) << "step " << i;
            overlapping += tree == OverlapAnswer::Yes;
        }
        // Of 3000 steps, more than 300 and fewer than 2700 must overlap, so the walk exercises
        // both answers.
        EXPECT_GT(overlapping, steps / 10);
        EXPECT_LT(overlapping, steps - steps / 10);
    }
}

TEST(TriggerOverlapTest, LeavesMeshPairsAndEmptyShapesToBullet) {
    auto shape = [](ShapeKind kind, const Vector3& size) {
        ShapeSpec spec;
        spec.kind = kind;
        spec.size = size;
        return MakeBulletShape(spec, {1, 1, 1});
    };
    // One flat triangle around the origin, so a ball centred there is cut by it.
    std::vector<Vector3> vertices{{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}};
    std::vector<int> triangles{0, 1, 2};
    ShapeSpec meshSpec;
    meshSpec.kind = ShapeKind::Mesh;
    meshSpec.vertices = &vertices;
    meshSpec.triangles = &triangles;
    const BulletShape box = shape(ShapeKind::Box, {1, 1, 1}), ball = shape(ShapeKind::Sphere, {1, 1, 1});
    const BulletShape nothing = shape(ShapeKind::Box, {0, 0, 0}), mesh = MakeBulletShape(meshSpec, {1, 1, 1});
    const btTransform here = btTransform::getIdentity();
    EXPECT_EQ(ShapesOverlap(box, here, box, here, kDepth), OverlapAnswer::Yes);
    EXPECT_EQ(ShapesOverlap(mesh, here, mesh, here, kDepth), OverlapAnswer::Unknown);
    EXPECT_EQ(ShapesOverlap(nothing, here, ball, here, kDepth), OverlapAnswer::Unknown);
    // A thin box keeps a thinner margin, and is solved.
    EXPECT_EQ(ShapesOverlap(shape(ShapeKind::Box, {0.05f, 1, 1}), here, ball, here, kDepth), OverlapAnswer::Yes);
    EXPECT_EQ(ShapesOverlap(ball, here, mesh, here, kDepth), OverlapAnswer::Yes);
}

}  // namespace
}  // namespace grell
