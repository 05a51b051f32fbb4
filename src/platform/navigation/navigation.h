#pragma once
// The navigation service: the navigation mesh of the scene in play, path queries on it, and the
// crowd that moves the agents (`NavMeshAgent`).
//
// The mesh of a match scene is baked when `grell content` runs (a resource "NavMeshes/<scene>")
// and loaded when the scene is; a scene without a baked mesh builds one at load from its static
// geometry, with a warning. The menu scene (index 0) has none. Code and tests may put in a mesh
// of their own with SetNavMesh; it stays until the next scene is loaded.
//
// In the frame, Phase::Navigation: agents whose object was moved are warped, destinations are
// handed to the crowd, the crowd moves every agent (steering, avoiding the others), and the
// agents' objects are moved and turned. It runs after the delayed calls, before the animation step.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/engine_service.h"
#include "platform/core/ref.h"
#include "platform/navigation/nav_mesh.h"

class dtNavMeshQuery;
class dtQueryFilter;
class dtCrowd;
struct dtCrowdAgentParams;
struct dtMeshTile;
struct dtPoly;

namespace grell {

class NavMeshAgent;
class Scene;

enum class NavMeshPathStatus { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

// A path between two points: its corners (start, turns, end) and whether it reaches the end.
// Reusable: a query clears it and keeps its storage.
class NavMeshPath {
public:
    std::vector<Vector3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;

    void ClearCorners() {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
    float Length() const;

private:
    friend class Navigation;
    std::vector<std::uint32_t> polygons_;
};

// The result of a sample or a ray on the mesh. On a miss the position is at infinity.
struct NavMeshHit {
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    Vector3 position{kInfinity, kInfinity, kInfinity};
    Vector3 normal{0, 0, 0};
    float distance = kInfinity;
    int mask = 0;  // the area mask of the polygon found
    bool hit = false;
};

class Navigation : public EngineService<Navigation> {
public:
    // The crowd starts with kFirstCrowdSlots places and doubles them (up to kMaxAgents) when an
    // agent finds it full: the crowd's step walks all its places several times, so a match's few
    // agents should not pay for the largest crowd a scene may hold.
    static constexpr int kMaxAgents = 256;
    static constexpr int kFirstCrowdSlots = 16;
    static constexpr float kMaxAgentRadius = 4.0f;
    // How the crowd steers: agents avoid each other and walls with adaptive velocity sampling
    // (7 directions on 2 rings, refined 3 times), and only while another agent or a wall is
    // within their collision range; an agent's path is checked for a visible shortcut every
    // kShortcutFrames steps, and its time towards the crowd's search for a better run of polygons
    // ahead (every half second of that time, one agent a step) runs in one step of
    // kTopologyFrames (the agents take turns in both).
    static constexpr int kAvoidanceType = 3;
    static constexpr int kAvoidanceDivisions = 7;
    static constexpr int kAvoidanceRings = 2;
    static constexpr int kAvoidanceDepth = 3;
    static constexpr int kShortcutFrames = 4;
    static constexpr int kTopologyFrames = 2;
    // The crowd steps once every kCrowdStepFrames frames (the first frame with time steps at
    // once), with the time of the frames since its last step; agents steer well at 30 steps a
    // second. On the frames between, each walking agent's object is carried on along the velocity
    // the last step gave it (across the ground, at the step's height, never past the stopping
    // distance when its end is in sight), so objects move every frame; the agent in the crowd
    // stays where the step left it, and the next step goes on from there. A frame without time
    // counts for nothing.
    static constexpr int kCrowdStepFrames = 2;
    // An agent at rest (halted or without a target, not moving, its corridor down to the polygon
    // it stands on) that did not move at the last step and has no other agent within its
    // collision range sits the crowd's step out: the step would leave it exactly as it is. It
    // stays in the crowd, so the others still see it, avoid it and are pushed by it.
    // restingSteps() counts the agent steps so saved.
    std::uint64_t restingSteps() const { return restingSteps_; }
    // On unless turned off (tests compare the two).
    void SetLetAgentsRest(bool let) { letAgentsRest_ = let; }
    // An agent walking alone across open ground coasts through steps: at a step with no shortcut
    // check of its path due (its topology time may count, if that does not bring the search
    // due), with no wall segment near (none found around a point it stands within a quarter of
    // its collision range of), no other agent within its collision range or theirs, on a
    // complete path whose first corner is more than kCoastCornerDistance and the step's travel
    // away and whose bend there the step cannot carry it across, and whose end has not moved
    // since its corners were found (or lies beyond them), the crowd's step would only steer it
    // for the corners it already has, at full speed, with no avoidance and no push, and move it
    // along its corridor. It sits the crowd's step out (marked off the mesh, as one at rest) and
    // that is done for it: the same steering, the same velocity change within its acceleration,
    // the same move along the surface; only the look for its corners from the new point is left
    // for a later step. coastedSteps() counts such agent steps.
    static constexpr float kCoastCornerDistance = 1.0f;
    // The crowd's time of topology upkeep after which an agent's path is searched again.
    static constexpr float kTopologyDue = 0.5f;
    std::uint64_t coastedSteps() const { return coastedSteps_; }
    // On unless turned off (tests compare the two).
    void SetLetAgentsCoast(bool let) { letAgentsCoast_ = let; }
    // How far from the mesh (across, up and down) a path's ends and an agent's destination are looked for.
    static inline const Vector3 kQueryExtents{2.0f, 4.0f, 2.0f};

    explicit Navigation(Engine& engine);
    ~Navigation();

    // The mesh in use; none before a scene with one is loaded.
    const NavMesh* navMesh() const { return mesh_.get(); }
    NavMeshPtr sharedNavMesh() const { return mesh_; }
    // Puts in a mesh (none takes the mesh away); agents are placed on it again.
    void SetNavMesh(NavMeshPtr mesh);

    // Where a scene's static geometry comes from when its mesh is not baked.
    using GeometrySource = std::function<NavMeshInput(Scene&)>;
    void SetGeometrySource(GeometrySource source) { geometry_ = std::move(source); }
    // The resource a scene's baked mesh lives at.
    static std::string BakedPath(const std::string& sceneName) { return "NavMeshes/" + sceneName; }

    // A path from `from` to `to` over the areas of `areaMask` into `path`. True when a path was
    // found, complete or partial; an end off the mesh gives an invalid path.
    //
    // Repeated queries are cheap: the polygons of a complete path are remembered, and a query
    // between the same two polygons whose ends each lie within kPathReuseDrift of the ends the
    // polygons were searched for walks them again (the corners are worked out afresh from the
    // exact ends, so they run from `from` to `to` as a new search's would). Partial paths are
    // always searched again: how near they get depends on the exact end. A new mesh forgets all.
    bool CalculatePath(const Vector3& from, const Vector3& to, int areaMask, NavMeshPath& path);
    static constexpr float kPathReuseDrift = 2.0f;
    static constexpr std::size_t kRememberedPaths = 32;
    // The status CalculatePath would give the path from `from` to `to`, without working the path
    // out: complete when the end's polygon can be walked to from the start's (the mesh's parts,
    // found once for each mesh and area mask), partial when not, invalid when an end is off the
    // mesh. A mesh whose links do not all go both ways, or too large for one search, is searched.
    NavMeshPathStatus PathStatus(const Vector3& from, const Vector3& to, int areaMask);
    // Searches over the polygons made by CalculatePath so far (remembered answers not counted).
    std::uint64_t pathSearches() const { return pathSearches_; }
    // The nearest point of the mesh within `maxDistance` of `position`.
    bool SamplePosition(const Vector3& position, NavMeshHit& hit, float maxDistance, int areaMask);
    // Walks the mesh surface from `from` towards `to`; true when an edge stops it first (the hit
    // is there), false when it gets through (the hit is the end).
    bool Raycast(const Vector3& from, const Vector3& to, NavMeshHit& hit, int areaMask);

    // The frame's step (Phase::Navigation); tests may call it with their own dt.
    void Step(float dt);
    // Takes up the mesh of the active scene when another scene was loaded since the last look. The
    // queries and the step look first; so does an agent asked to move or warp before the first
    // step of a new scene.
    void FollowScene();

    // Plumbing of the agents and the crowd (NavMeshAgent uses these).
    void Add(NavMeshAgent& agent);
    dtCrowd* crowd() const { return crowd_; }
    // Places an agent in the crowd (made larger when full); its index there, -1 when there is no
    // crowd or it holds kMaxAgents already.
    int AddToCrowd(const Vector3& position, const dtCrowdAgentParams& params);
    int crowdSlots() const;
    dtNavMeshQuery* query() const { return query_; }
    const dtQueryFilter& Filter(int areaMask);
    int CrowdFilterSlot(int areaMask);
    // The nearest polygon within the query extents; 0 when none. A hint (the answer for a point
    // near by, say) is answered without the box query when the point stands over the hinted
    // polygon, its height beyond the climb is less than its clearance from the polygon's edges,
    // and each polygon sharing ground with the hinted one is measured further off: every other
    // polygon then lies further off too. A point outside the hinted polygon tries the polygon
    // beyond its nearest edge, up to kHintSteps polygons in all. The answer is the same either way.
    std::uint32_t NearestPolygon(const Vector3& position, int areaMask, Vector3* nearest, std::uint32_t hint = 0);
    static constexpr int kHintSteps = 3;
    // The point of a polygon nearest to a position, to the bit what dtNavMeshQuery's
    // closestPointOnPoly gives (false where it fails): over the polygon, the point at the height
    // of the first of its detail triangles that holds it, the triangles whose bounds leave the
    // point out passed over unmeasured; outside it, the nearest point of its outline's detail
    // edges, the first of equally near ones in Detour's order.
    bool ClosestPointOnPolygon(std::uint32_t ref, const dtMeshTile& tile, const dtPoly& poly, const float* position,
                               float* closest, bool& over);
    // Answers NearestPolygon gave from its hint.
    std::uint64_t hintedAnswers() const { return hintedAnswers_; }
    std::uint64_t meshGeneration() const { return meshGeneration_; }
    // Crowd steps taken so far.
    std::uint64_t steps() const { return steps_; }
    // Whether the crowd steps in the frame being stepped (known from the start of Step).
    bool crowdStepping() const { return stepping_; }
    // A buffer of polygons for a step's own use (not kept across calls).
    std::vector<std::uint32_t>& scratchPolygons() { return scratch_; }

private:
    // The polygons of a complete path found between two polygons, from and to the points given.
    struct RememberedPath {
        std::uint64_t generation = 0;  // of the mesh; 0 for an empty slot
        std::uint32_t startPolygon = 0;
        std::uint32_t endPolygon = 0;
        int areaMask = 0;
        Vector3 from{0, 0, 0};
        Vector3 to{0, 0, 0};
        std::vector<std::uint32_t> polygons;
        std::uint64_t lastUse = 0;
    };

    // What an agent at rest was at the last step (by its place in the crowd).
    struct Rest {
        float position[3] = {0, 0, 0};
        std::uint32_t polygon = 0;
        float radius = 0;
        float height = 0;
        float range = 0;
        int filter = 0;
        bool still = false;    // at rest when the step began
        bool settled = false;  // and the step left it as it was
    };

    // The parts of the mesh for one area mask: polygons of a part can all be walked to from each
    // other and from no polygon of another part.
    struct Parts {
        std::uint64_t generation = 0;  // of the mesh
        int areaMask = 0;
        bool usable = false;        // every link between two polygons of the mask goes both ways
        std::vector<int> tileBase;  // a polygon's place is its tile's base and its index there
        std::vector<int> part;      // by place; -1 outside the mask
    };

    // The other polygons of the mesh that overlap a polygon across the ground, at any height
    // (found once for each polygon, by its place as in Parts).
    struct Ground {
        std::uint64_t generation = 0;  // of the mesh
        std::vector<int> tileBase;
        std::vector<int> first;  // where a polygon's sharers start in `sharers`
        // How many: -1 not looked at yet, -2 a polygon with an edge too short to tell.
        std::vector<int> count;
        // A polygon sharing ground, with its bounds across the ground and the heights its
        // surface (the detail triangles) spans.
        struct Sharer {
            std::uint32_t ref = 0;
            float minX = 0, maxX = 0, minZ = 0, maxZ = 0, low = 0, high = 0;
        };
        std::vector<Sharer> sharers;
    };

    // What the nearest point of a polygon is measured on (found once for each mesh), by polygon
    // place as in Parts: the bounds across the ground of its detail triangles (a point outside a
    // triangle's bounds, by more than float rounding could blur, is outside the triangle), and the
    // detail edges on its outline, in the order Detour looks at them.
    struct DetailBounds {
        std::uint64_t generation = 0;  // of the mesh
        std::vector<int> tileBase;
        struct Polygon {
            int firstBox = 0;
            int firstEdge = 0;
            int edgeCount = 0;
        };
        std::vector<Polygon> polygons;
        struct Box {
            float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
        };
        std::vector<Box> boxes;
        struct Edge {
            const float* from = nullptr;
            const float* to = nullptr;
        };
        std::vector<Edge> edges;
    };
    const DetailBounds& DetailBoundsOfMesh();

    // The polygons sharing ground with this one (see Ground); false when that cannot be told.
    bool SharersOf(std::uint32_t ref, const Ground::Sharer*& sharers, int& count);
    bool FindSharers(std::uint32_t ref);  // appends them to ground_.sharers
    // True when the point's nearest polygon is `ref` (the point measured on it is `nearest`). When
    // the point lies outside `ref` across the ground, `next` is the polygon beyond its nearest
    // edge (0 when there is none), a likelier answer.
    bool StandsOnlyOver(std::uint32_t ref, const Vector3& position, const dtQueryFilter& filter, Vector3* nearest,
                        std::uint32_t& next);
    dtCrowd* MakeCrowd(int slots) const;
    const Parts& PartsOf(int areaMask);
    void SetRestingAside(float dt);
    void TakeRestingBack();
    void SetCoastingAside(float dt);
    void NoteSteering();
    void Coast(float dt);
    bool GrowCrowd();
    void LoadSceneMesh();
    RememberedPath* FindRemembered(std::uint32_t startPolygon, std::uint32_t endPolygon, int areaMask,
                                   const Vector3& from, const Vector3& to);
    void Remember(std::uint32_t startPolygon, std::uint32_t endPolygon, int areaMask, const Vector3& from,
                  const Vector3& to, const std::vector<std::uint32_t>& polygons, int count);

    Engine& engine_;
    NavMeshPtr mesh_;
    dtNavMeshQuery* query_ = nullptr;
    dtCrowd* crowd_ = nullptr;
    std::unique_ptr<dtQueryFilter> filter_;
    std::vector<int> crowdFilterMasks_;
    std::vector<Ref<NavMeshAgent>> agents_;
    GeometrySource geometry_;
    std::uint64_t meshGeneration_ = 0;
    std::vector<RememberedPath> remembered_;
    std::uint64_t pathUses_ = 0;
    std::uint64_t pathSearches_ = 0;
    std::vector<std::uint32_t> scratch_;
    std::uint64_t steps_ = 0;
    // Frames with time until the crowd's next step, and the time since its last one.
    int framesToStep_ = 1;
    float sinceStep_ = 0;
    bool stepping_ = false;
    std::vector<Rest> rests_;
    std::vector<Parts> parts_;
    Ground ground_;
    DetailBounds detailBounds_;
    std::uint64_t hintedAnswers_ = 0;
    std::vector<int> resting_;  // the places set aside for this step
    std::uint64_t restingSteps_ = 0;
    bool letAgentsRest_ = true;
    // The end of each place's corridor when the crowd last found its corners (see NoteSteering).
    struct Steered {
        float end[3] = {0, 0, 0};
        bool known = false;
    };
    std::vector<Steered> steered_;
    std::vector<int> coasting_;  // the places coasting through this step
    std::uint64_t coastedSteps_ = 0;
    bool letAgentsCoast_ = true;
    // The scene the mesh belongs to, and the time since its load when last looked at.
    int sceneIndex_ = -2;
    float sinceSceneLoad_ = 0;
};

}  // namespace grell
