// Colliders and queries: ray casts, overlaps, scene data, and the static geometry for baking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletCollisionCommon.h>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/static_geometry.h"
#include "platform/services/camera.h"
#include "platform/services/device.h"

namespace grell {
namespace {

// Each test builds a small scene in its own Engine, places colliders through Box or by hand, and
// asks Physics for ray casts or overlaps. Transforms, sizes and enabled flags are changed between
// queries without stepping the engine, so a query must bring the colliders up to date itself.
// Expected distances follow from box centres and half sizes along the ray. The scene is also read
// by CollectStaticGeometry, whose triangles and trigger volumes are compared with the same
// colliders, and one test looks into Bullet's broadphase to see how often a moving box is put back
// into its tree.
class PhysicsQueryTest : public ::testing::Test {
protected:
    // The position is local under a parent and in world space otherwise: the head at (0, 1.5, 0)
    // under a body at (10, 0, 0) ends up at (10, 1.5, 0). The size goes to the collider and leaves
    // the object's scale alone, so children are not scaled by it.
    GameObject* Box(const std::string& name, const Vector3& position, const Vector3& size, int layer = 0,
                    bool trigger = false, Transform* parent = nullptr) {
        GameObject* object = engine.scene().CreateObject(name, parent);
        object->SetLayer(layer);
        if (parent)
            object->transform().SetLocalPosition(position);
        else
            object->transform().SetPosition(position);
        auto* box = object->AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetTrigger(trigger);
        return object;
    }
    // Asks for this engine's physics by name, because Physics::Current() may belong to another
    // engine, as in the test with two of them.
    Physics& physics() { return Physics::Of(engine); }
    Engine engine;
};

TEST_F(PhysicsQueryTest, RayCastsFindTheNearestFittingCollider) {
    // Each box is 1 thick, so its near face lies half a unit before its centre: Ignored at 4.5,
    // Volume at 6.5, Wall at 9.5 and FarWall at 19.5.
    Box("Wall", {0, 0, 10}, {4, 4, 1});
    GameObject* farWall = Box("FarWall", {0, 0, 20}, {4, 4, 1});
    GameObject* ignored = Box("Ignored", {0, 0, 5}, {4, 4, 1}, kIgnoreRaycastLayer);
    GameObject* volume = Box("Volume", {0, 0, 7}, {4, 4, 1}, 0, true);
    GameObject* body = Box("Body", {10, 0, 0}, {1, 2, 1});
    body->SetTag("Player");
    // The head spans heights 1.25 to 1.75 and the body ends at 1, so a ray at 1.5 meets the head
    // alone and a ray at 0 the body alone.
    GameObject* head = Box("Head", {0, 1.5f, 0}, {0.5f, 0.5f, 0.5f}, 0, false, &body->transform());
    head->SetTag("TemeColider");
    (void)farWall;
    (void)ignored;

    struct Case {
        const char* what;
        Vector3 origin, direction;
        float maxDistance;
        int mask;
        QueryTriggers triggers;
        const char* expected;  // none: no hit
        float distance;
    };
    // Distances are the near face minus the origin: Volume from z = 6 is 6.5 - 6 = 0.5, and
    // FarWall from z = 10 is 19.5 - 10 = 9.5. The latter equals the distance to Wall from the
    // origin, so the name is what tells the two apart. From z = -5, the head is 5 - 0.25 = 4.75
    // away and the body 5 - 0.5 = 4.5.
    const Case cases[] = {
        {"nearest of several, layer 2 skipped, trigger skipped",
         {0, 0, 0},
         {0, 0, 1},
         100,
         kDefaultRaycastLayers,
         QueryTriggers::Ignore,
         "Wall",
         9.5f},
        {"direction need not be unit length",
         {0, 0, 0},
         {0, 0, 30},
         100,
         kDefaultRaycastLayers,
         QueryTriggers::Ignore,
         "Wall",
         9.5f},
        {"all layers reach layer 2", {0, 0, 0}, {0, 0, 1}, 100, kAllLayers, QueryTriggers::Ignore, "Ignored", 4.5f},
        {"triggers when asked",
         {0, 0, 6},
         {0, 0, 1},
         100,
         kDefaultRaycastLayers,
         QueryTriggers::Collide,
         "Volume",
         0.5f},
        {"short of the wall", {0, 0, 0}, {0, 0, 1}, 9, kDefaultRaycastLayers, QueryTriggers::Ignore, nullptr, 0},
        {"a mask without layer 0", {0, 0, 0}, {0, 0, 1}, 100, 1 << 4, QueryTriggers::Ignore, nullptr, 0},
        {"starting inside the wall passes through it",
         {0, 0, 10},
         {0, 0, 1},
         100,
         kDefaultRaycastLayers,
         QueryTriggers::Ignore,
         "FarWall",
         9.5f},
        {"the child head is its own object",
         {10, 1.5f, -5},
         {0, 0, 1},
         100,
         kDefaultRaycastLayers,
         QueryTriggers::Ignore,
         "Head",
         4.75f},
        {"the body below the head",
         {10, 0, -5},
         {0, 0, 1},
         100,
         kDefaultRaycastLayers,
         QueryTriggers::Ignore,
         "Body",
         4.5f},
        {"zero direction hits nothing", {0, 0, 0}, {0, 0, 0}, 100, kAllLayers, QueryTriggers::Collide, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        bool found = physics().Raycast(c.origin, c.direction, hit, c.maxDistance, c.mask, c.triggers);
        // A wrong outcome ends the test here, before the fields of an unfilled hit are read.
        ASSERT_EQ(found, c.expected != nullptr);
        if (!found) continue;
        EXPECT_EQ(hit.gameObject()->name(), c.expected);
        // Measured in world units whatever the direction's length: with (0, 0, 30) it is still
        // 9.5, not 9.5 / 30.
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(glm::length(hit.normal), 1.0f, 1e-3f);
    }

    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast({10, 1.5f, -5}, {0, 0, 1}, hit));
    // The hit reports the child's own tag and transform, not the body's; the body is reached
    // through the parent or root.
    EXPECT_EQ(hit.collider->tag(), "TemeColider");
    EXPECT_EQ(hit.transform()->parent(), &body->transform());
    EXPECT_EQ(&hit.transform()->root(), &body->transform());
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    EXPECT_NEAR(hit.point.z, -0.25f, 1e-3f);
    EXPECT_FALSE(hit.collider->isTrigger);
    (void)volume;
}

// The nearest Rigidbody on the collider's object or above it is the attached one, and the answer
// must change as soon as bodies are added or removed.
TEST_F(PhysicsQueryTest, AColliderKnowsTheBodyAboveItAsBodiesComeAndGo) {
    GameObject* carrier = engine.scene().CreateObject("Carrier");
    GameObject* box = Box("Box", {0, 0, 5}, {1, 1, 1}, 0, false, &carrier->transform());
    auto* collider = box->GetComponent<BoxCollider>();
    EXPECT_EQ(collider->attachedRigidbody(), nullptr);
    auto* body = carrier->AddComponent<Rigidbody>();
    EXPECT_EQ(collider->attachedRigidbody(), body);
    // One on its own object is nearer; an inactive carrier still carries it.
    auto* own = box->AddComponent<Rigidbody>();
    EXPECT_EQ(collider->attachedRigidbody(), own);
    // Takes effect at once, so the next line already expects the carrier's body again.
    engine.scene().DestroyImmediate(own);
    EXPECT_EQ(collider->attachedRigidbody(), body);
    carrier->SetActive(false);
    EXPECT_EQ(collider->attachedRigidbody(), body);
    carrier->SetActive(true);
    engine.scene().Destroy(body);
    // Destroy, unlike DestroyImmediate, is checked after a step, by which time the body must be
    // gone.
    engine.Step(0.02f);
    EXPECT_EQ(collider->attachedRigidbody(), nullptr);
}

// No step is taken anywhere in this test, so each ray shows whether the query itself picked up the
// change before it.
TEST_F(PhysicsQueryTest, CollidersFollowTheirObjectsBeforeTheNextQuery) {
    GameObject* carrier = engine.scene().CreateObject("Carrier");
    GameObject* box = Box("Box", {0, 0, 5}, {1, 1, 1}, 0, false, &carrier->transform());
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    // The parent moves: the child's collider goes with it, at once.
    carrier->transform().SetPosition({0, 0, 3});
    ASSERT_TRUE(physics().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    // The box centre is now at 3 + 5 = 8 and its near face at 7.5.
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    // Scale grows the shape.
    carrier->transform().SetLocalScale({2, 2, 2});
    ASSERT_TRUE(physics().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    // The scale doubles the child's offset as well as its size: the centre is at 3 + 10 = 13 and
    // the half size is 1, which gives 12.
    EXPECT_NEAR(hit.distance, 3 + 10 - 1, 1e-3f);
    // Out of play: disabled, deactivated, zero size.
    auto* collider = box->GetComponent<BoxCollider>();
    collider->SetEnabled(false);
    EXPECT_FALSE(physics().Raycast({0, 0, 0}, {0, 0, 1}));
    collider->SetEnabled(true);
    // Hit again after being enabled, so the miss that follows is due to the inactive carrier and
    // not to the earlier switch.
    EXPECT_TRUE(physics().Raycast({0, 0, 0}, {0, 0, 1}));
    carrier->SetActive(false);
    EXPECT_FALSE(physics().Raycast({0, 0, 0}, {0, 0, 1}));
    carrier->SetActive(true);
    collider->SetSize({0, 0, 0});
    EXPECT_FALSE(physics().Raycast({0, 0, 0}, {0, 0, 1}));
    // A collider out of play still counts as existing.
    EXPECT_EQ(physics().colliderCount(), 1);
}

// A query finds a collider where its line of ancestors put it last, whichever transform of the
// line moved, also after the line went under another root (the old root's moves no longer count).
TEST_F(PhysicsQueryTest, AQueryFollowsEveryMoveAlongTheLineAndToANewRoot) {
    GameObject* first = engine.scene().CreateObject("First");
    GameObject* second = engine.scene().CreateObject("Second");
    second->transform().SetPosition({0, 0, 2});
    GameObject* middle = engine.scene().CreateObject("Middle", &first->transform());
    GameObject* box = Box("Box", {0, 0, 5}, {1, 1, 1}, 0, false, &middle->transform());
    // The moves build on one another and must stay in this order. A negative distance means the
    // box is behind the origin, so the ray is cast backwards.
    struct Case {
        const char* move;
        std::function<void()> apply;
        float distance;
    };
    // The distance is root plus parent plus box along z, less the half size of 0.5. After the
    // first three moves the sum is 1 + 1 + 4 = 6, so 5.5. The half turn puts the box at 2 - 4 =
    // -2, with its near face at -1.5. Under the second root it is 2 + 1 + 4 - 0.5 = 6.5, since
    // SetParent with false keeps the local position. Once the line is out of the tree, 1 + 4 - 0.5
    // = 4.5 remains, and moving the root it left must not change that.
    const Case cases[] = {
        {"none", [] {}, 4.5f},
        {"the root",
         [&] {
             first->transform().SetPosition({0, 0, 1});
         },
         5.5f},
        {"the parent",
         [&] {
             middle->transform().SetLocalPosition({0, 0, 1});
         },
         6.5f},
        {"its own",
         [&] {
             box->transform().SetLocalPosition({0, 0, 4});
         },
         5.5f},
        {"the parent turns",
         [&] {
             middle->transform().SetLocalRotation(Quat::Euler({0, 180, 0}));
         },
         -1.5f},
        {"the parent turns back",
         [&] {
             middle->transform().SetLocalRotation(Quat::Euler({0, 0, 0}));
         },
         5.5f},
        {"under another root", [&] { middle->transform().SetParent(&second->transform(), false); }, 6.5f},
        {"the old root",
         [&] {
             first->transform().SetPosition({0, 0, 20});
         },
         6.5f},
        {"the new root",
         [&] {
             second->transform().SetPosition({0, 0, 0});
         },
         4.5f},
        {"out of the tree", [&] { middle->transform().SetParent(nullptr, false); }, 4.5f},
        {"the root it left",
         [&] {
             second->transform().SetPosition({0, 0, 30});
         },
         4.5f},
        {"its parent, now a root",
         [&] {
             middle->transform().SetPosition({0, 0, 2});
         },
         5.5f},
    };
    for (const Case& each : cases) {
        each.apply();
        RaycastHit hit;
        // The ray goes to the side where the box should be; the hit's distance is positive either
        // way, hence the absolute value below.
        const bool found = physics().Raycast({0, 0, 0}, {0, 0, each.distance < 0 ? -1.0f : 1.0f}, hit);
        ASSERT_TRUE(found) << each.move;
        EXPECT_EQ(hit.gameObject(), box) << each.move;
        EXPECT_NEAR(hit.distance, std::fabs(each.distance), 1e-3f) << each.move;
    }
}

// A walking character's box in the broadphase tree reaches ahead of it by the prediction, so the
// tree is redone every few steps rather than at each one; the casts still follow the box exactly.
TEST_F(PhysicsQueryTest, AWalkingColliderKeepsItsBroadphaseBoxForSeveralSteps) {
    const Vector3 size{0.8f, 2.0f, 0.8f};
    GameObject* walker = Box("Walker", {0, 1, 0}, size);
    // The first query puts the collider into the world; the broadphase proxy read below needs
    // that.
    ASSERT_TRUE(physics().Raycast({-10, 1, 0}, Vec3::Right));
    auto* world = static_cast<btCollisionWorld*>(physics().world());
    ASSERT_EQ(world->getNumCollisionObjects(), 1);
    const btCollisionObject* object = world->getCollisionObjectArray()[0];
    // The proxy holds the exact bounds, while its leaf holds the larger box stored in the tree;
    // the test compares the two.
    auto proxy = [&] { return static_cast<const btDbvtProxy*>(object->getBroadphaseHandle()); };
    // Ahead along the walk by the prediction's share of the collider's bounds before the move, beyond
    // Bullet's margin.
    auto reach = [&] { return (proxy()->m_aabbMax.x() - proxy()->m_aabbMin.x()) / 2 * kBroadphasePrediction + 0.05f; };
    // Measured before the walk starts and used at the end to bound how often the tree may be
    // redone.
    const float leastReach = reach();
    constexpr float kPace = 0.08f;  // a step of walking
    constexpr int kSteps = 40;
    int redone = 0;
    // A copy, because the leaf's volume is overwritten when the tree is redone; a reference would
    // always compare equal.
    btDbvtAabbMm last = proxy()->leaf->volume;
    for (int i = 1; i <= kSteps; ++i) {
        // Must be read before the move, since the prediction is taken from the bounds the proxy
        // had until then.
        const float ahead = reach();
        walker->transform().SetPosition({i * kPace, 1, 0});
        RaycastHit hit;
        ASSERT_TRUE(physics().Raycast({-10, 1, 0}, Vec3::Right, hit));
        // The ray from x = -10 meets the left side, half a width behind the centre: at step 10
        // that is 10 + 0.8 - 0.4 = 10.4.
        EXPECT_NEAR(hit.distance, 10 + i * kPace - size.x / 2, 1e-3f);
        const btDbvtAabbMm& now = proxy()->leaf->volume;
        // If the exact bounds stuck out of the tree's box, the broadphase could miss the collider.
        EXPECT_TRUE(now.Contain(btDbvtAabbMm::FromMM(proxy()->m_aabbMin, proxy()->m_aabbMax)));
        // A changed tree box means it was redone in this step; the extra room on the side walked
        // towards must then match the reach.
        if (now.Mins() != last.Mins() || now.Maxs() != last.Maxs()) {
            ++redone;
            EXPECT_NEAR(now.Maxs().x() - proxy()->m_aabbMax.x(), ahead, 1e-3f);
        }
        last = now;
    }
    // Redone once for each stretch the prediction covers (without it: at every step).
    EXPECT_LE(redone, 1 + static_cast<int>(kSteps * kPace / leastReach));
    // The lower bound shows that the walk really leaves the stored box, so the count above is not
    // met by a box that never moved.
    EXPECT_GE(redone, 2);
}

// Entries belong to colliders and not to objects, so B, which carries a box and a sphere, counts
// twice in casts and overlaps alike.
TEST_F(PhysicsQueryTest, RaycastAllAndOverlapsGiveOneEntryPerCollider) {
    GameObject* a = Box("A", {0, 0, 10}, {2, 2, 2});
    GameObject* trigger = Box("Trigger", {0, 0, 4}, {2, 2, 2}, kIgnoreRaycastLayer, true);
    GameObject* b = Box("B", {0, 0, 6}, {2, 2, 2});
    auto* sphere = b->AddComponent<SphereCollider>();
    // The sphere's near side is at 6 - 1.5 = 4.5, before the near face of B's box at 5, so it
    // comes first although it was added later.
    sphere->SetRadius(1.5f);
    // Ray cast all: nearest first, triggers and layer 2 left out by default.
    auto hits = physics().RaycastAll({0, 0, 0}, {0, 0, 1}, 100);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider.Get(), sphere);
    EXPECT_EQ(hits[1].collider.Get(), b->GetComponent<BoxCollider>());
    EXPECT_EQ(hits[2].gameObject(), a);
    // With both filters opened the trigger joins the three solid colliders.
    EXPECT_EQ(physics().RaycastAll({0, 0, 0}, {0, 0, 1}, 100, kAllLayers, QueryTriggers::Collide).size(), 4u);

    // Overlaps: every collider touching the sphere, triggers included, in creation order; the object
    // with two colliders appears twice.
    auto overlaps = physics().OverlapSphere({0, 0, 6}, 5);
    ASSERT_EQ(overlaps.size(), 4u);
    EXPECT_EQ(overlaps[0]->gameObject().name(), "A");
    EXPECT_EQ(overlaps[1], trigger->GetComponent<Collider>());
    EXPECT_EQ(overlaps[2], b->GetComponent<BoxCollider>());
    EXPECT_EQ(overlaps[3], sphere);
    // Three again here and in the next line, for different reasons: first the trigger's layer is
    // masked out, then triggers as such are refused.
    EXPECT_EQ(physics().OverlapSphere({0, 0, 6}, 5, ~(1 << kIgnoreRaycastLayer)).size(), 3u);
    EXPECT_EQ(physics().OverlapSphere({0, 0, 6}, 5, kAllLayers, QueryTriggers::Ignore).size(), 3u);
    // A sphere wholly inside a box overlaps it.
    EXPECT_EQ(physics().OverlapSphere({0, 0, 10}, 0.1f).size(), 1u);
    EXPECT_TRUE(physics().OverlapSphere({0, 50, 0}, 1).empty());
}

TEST_F(PhysicsQueryTest, MeshesCapsulesAndTheCameraCast) {
    GameObject* ground = engine.scene().CreateObject("Ground");
    auto* mesh = ground->AddComponent<MeshCollider>();
    // A flat square of two triangles, wound so that their normals point up, as the check of the
    // hit's normal needs.
    mesh->SetMesh({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}, {0, 2, 1, 0, 3, 2});
    GameObject* pillar = engine.scene().CreateObject("Pillar");
    pillar->transform().SetPosition({0, 0, 5});
    auto* capsule = pillar->AddComponent<CapsuleCollider>();
    capsule->SetHeight(4);
    RaycastHit hit;
    // Cast well to the side of the pillar, so the ground is what it meets, 5 below.
    ASSERT_TRUE(physics().Raycast({3, 5, 3}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.gameObject(), ground);
    EXPECT_NEAR(hit.distance, 5, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-3f);
    // The capsule is 4 high with round ends.
    ASSERT_TRUE(physics().Raycast({0, 1.9f, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject(), pillar);
    // The height of 4 includes the round ends, so the capsule stops at y = 2: a ray at 1.9 still
    // meets the upper end, one at 2.1 passes above it.
    EXPECT_FALSE(physics().Raycast({0, 2.1f, 0}, {0, 0, 1}, 100));

    // The screen point is turned into a ray by the display's size, so this is set first; at 800 x
    // 600, (400, 300) is the centre and the ray runs straight ahead.
    Display::Of(engine).SetSize(800, 600);
    GameObject* eye = engine.scene().CreateObject("Main Camera");
    auto* camera = eye->AddComponent<Camera>();
    eye->transform().SetPosition({0, 0, -5});
    ASSERT_TRUE(physics().ScreenPointCast(*camera, {400, 300, 0}, hit));
    EXPECT_EQ(hit.gameObject(), pillar);
    // The ray runs at height 0, in the plane of the ground, and must go on to the pillar's near
    // side at 5 - 0.5.
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-2f);
}

// The same data is loaded twice into one engine; the second load must replace the first and leave
// casts with the same answers.
TEST_F(PhysicsQueryTest, SceneDataMakesCollidersAndAReloadAnswersAlike) {
    const Json scene = Json::parse(R"({"objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [
            {"class": "BoxCollider", "fields": {"size": [40, 1, 40]}}]},
        {"name": "Crate", "position": [2, 1, 3], "rotation": [0, 45, 0], "components": [
            {"class": "BoxCollider", "fields": {"center": [0, 0.5, 0], "size": [2, 3, 2]}}]},
        {"name": "Ball", "position": [-4, 1, 0], "components": [
            {"class": "SphereCollider", "fields": {"radius": 1.5}}]},
        {"name": "Water", "layer": 2, "position": [8, 0, 8], "components": [
            {"class": "BoxCollider", "fields": {"isTrigger": true, "size": [6, 2, 6]}}]},
        {"name": "Ramp", "components": [
            {"class": "MeshCollider", "fields": {"vertices": [[0, 0, -10], [0, 0, -14], [4, 2, -14], [4, 2, -10]],
                                                 "triangles": [0, 1, 2, 0, 2, 3]}}]}
    ]})");
    // Casts 24 rays from a height of 6, 15 degrees apart and tilted 20 degrees down, and writes
    // each as a name with its distance in hundredths, or a dash. A ray that meets nothing else
    // reaches the floor after about 17.5 units, well within the limit of 60.
    auto castAll = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < 24; ++i) {
            float angle = static_cast<float>(i) * 15.0f;
            Vector3 dir = Quat::Euler(20, angle, 0) * Vec3::Forward;
            RaycastHit hit;
            if (physics().Raycast({0, 6, 0}, dir, hit, 60, kAllLayers, QueryTriggers::Collide))
                out.push_back(hit.gameObject()->name() + " " + std::to_string(static_cast<int>(hit.distance * 100)));
            else
                out.push_back("-");
        }
        return out;
    };
    engine.LoadSceneFromData(scene);
    auto first = castAll();
    // If each ray missed, the comparison after the reload would pass without showing anything.
    EXPECT_NE(std::count(first.begin(), first.end(), "-"), 24);
    engine.LoadSceneFromData(scene);
    EXPECT_EQ(castAll(), first);
    // Five and not ten: the colliders of the first load are gone.
    EXPECT_EQ(physics().colliderCount(), 5);

    StaticGeometry geometry = CollectStaticGeometry(engine.scene());
    // Floor and crate 12 triangles each, the ball a coarse sphere, the ramp 2; water is a trigger.
    EXPECT_GT(geometry.triangleCount(), 12 + 12 + 2);
    ASSERT_EQ(geometry.triggers.size(), 1u);
    EXPECT_EQ(geometry.triggers[0].name, "Water");
    // Water is centred at x = 8 with a width of 6, so it starts at 8 - 3 = 5; its top is at 0 + 1.
    EXPECT_FLOAT_EQ(geometry.triggers[0].min.x, 5);
    EXPECT_FLOAT_EQ(geometry.triggers[0].max.y, 1);
    EXPECT_FLOAT_EQ(geometry.boundsMin().x, -20);
    EXPECT_FLOAT_EQ(geometry.boundsMax().y, 3);  // the crate's top: 1 + 0.5 + 1.5
    // Every triangle winds outward: the floor's top faces point up.
    int upward = 0;
    // Three indices in a row make one triangle.
    for (int t = 0; t < geometry.triangleCount(); ++t) {
        const Vector3& a = geometry.vertices[geometry.indices[3 * t]];
        const Vector3& b = geometry.vertices[geometry.indices[3 * t + 1]];
        const Vector3& c = geometry.vertices[geometry.indices[3 * t + 2]];
        Vector3 n = glm::cross(b - a, c - a);
        // Picks triangles lying at height 0 whose first corner is at the floor's edge, x = 20 or
        // -20, which sets them apart from the ramp's low corners at x = 0. The cross product
        // points up if the winding is right.
        if (a.y == 0 && b.y == 0 && c.y == 0 && std::abs(a.x) == 20 && n.y > 0) ++upward;
    }
    EXPECT_GE(upward, 1);
}

// The two engines hold shapes at different depths on the same line, so a shared world would give
// the second cast the box at 5 instead of the sphere at 8.
TEST_F(PhysicsQueryTest, EachEngineHasItsOwnWorld) {
    Box("Here", {0, 0, 5}, {1, 1, 1});
    Engine other;
    GameObject* there = other.scene().CreateObject("There");
    there->transform().SetPosition({0, 0, 8});
    there->AddComponent<SphereCollider>();
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast({0, 0, 0}, Vec3::Forward, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Here");
    ASSERT_TRUE(Physics::Of(other).Raycast({0, 0, 0}, Vec3::Forward, hit));
    EXPECT_EQ(hit.gameObject(), there);
    // By now the other engine is both the last made and the last queried, and Current() has to
    // name its physics.
    EXPECT_EQ(&Physics::Current(), &Physics::Of(other));
}

TEST_F(PhysicsQueryTest, BadMeshDataIsLeftOutWithAnError) {
    // Made before the mesh is set, so the errors logged from then on are recorded.
    LogRecorder log;
    GameObject* ground = engine.scene().CreateObject("Broken");
    auto* mesh = ground->AddComponent<MeshCollider>();
    // One good triangle, one naming a vertex that is not there, and a stray index.
    mesh->SetMesh({{-10, 0, -10}, {10, 0, -10}, {0, 0, 10}}, {0, 2, 1, 0, 7, 1, 2});
    RaycastHit hit;
    // The good triangle lies below the ray, so it must survive although its neighbours in the list
    // are dropped.
    EXPECT_TRUE(physics().Raycast({0, 5, 0}, Vec3::Down, hit));
    EXPECT_TRUE(
        log.ContainsTagged(kPhysicsLogTag, "Mesh of 'Broken' has 1 triangles with a vertex index out of range"));
    EXPECT_TRUE(log.ContainsTagged(kPhysicsLogTag, "not a multiple of 3"));
    // Nothing usable: nothing in play, and the static geometry holds no triangle of it.
    mesh->SetMesh({{0, 0, 0}}, {0, 5, 9});
    // The earlier mesh covered this spot, so a miss also shows that its shape was removed.
    EXPECT_FALSE(physics().Raycast({0, 5, 0}, Vec3::Down, 10));
    EXPECT_EQ(CollectStaticGeometry(engine.scene()).triangleCount(), 0);
}

// A Rigidbody or an inactive object keeps a collider out of the baked geometry, which leaves the
// wall alone.
TEST_F(PhysicsQueryTest, StaticGeometryLeavesOutMovingThings) {
    Box("Wall", {0, 0, 0}, {1, 1, 1});
    GameObject* crate = Box("Crate", {5, 0, 0}, {1, 1, 1});
    crate->AddComponent<Rigidbody>();
    GameObject* off = Box("Off", {9, 0, 0}, {1, 1, 1});
    off->SetActive(false);
    StaticGeometry geometry = CollectStaticGeometry(engine.scene());
    EXPECT_EQ(geometry.triangleCount(), 12);
    // Six faces of two triangles make 12, and they share the box's 8 corners rather than holding
    // copies of them.
    EXPECT_EQ(geometry.vertices.size(), 8u);
    // The wall reaches 0.5 to each side; the crate starts at 4.5 and the inactive box at 8.5, so a
    // vertex of either would fail here.
    for (const Vector3& v : geometry.vertices) EXPECT_LE(std::abs(v.x), 0.5f);
}

}  // namespace
}  // namespace grell
