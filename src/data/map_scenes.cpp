/*
 * Builds the game's map scenes as JSON and writes each one to a file. MakeMapScene fills a Design
 * by map number and drives one Builder through a fixed order: spawn areas are reserved, structures
 * placed, then ground, walls, match objects, monsters and world objects added, and Finish joins
 * the parts into a scene. The steps are tied together by the Builder's lists: what is built goes
 * into keepClear, blocks and tops, and later steps read these to find free room or high posts.
 * Random choices come from a generator seeded with the map number, so a map keeps its layout from
 * run to run. WriteMapScenes turns the scenes into text and stops at the first failure.
 */
#include "data/map_scenes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <tuple>
#include <vector>

#include "data/content_generator.h"
#include "data/data_container.h"
#include "platform/base/math.h"
#include "world/map_objects.h"
#include "world/world_content.h"

namespace grell {
namespace {

constexpr int kTriggerLayer = 2;
constexpr float kSpawnHeight = 2.0f;

// Footstep surfaces by their numbers in the footstep zones.
enum Surface { kMetal = 0, kEarth = 1, kWood = 2, kConcrete = 3, kSand = 4, kGrass = 6 };

// The generator's own numbers, so the scenes stay the same whatever the game's random state.
class Dice {
public:
    // The multiplication spreads neighbouring seeds far apart, so maps 4 and 5 do not start from
    // similar states. Unsigned arithmetic wraps, which is well defined here.
    explicit Dice(std::uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
    // Steps a linear congruential generator modulo 2^32. The number of calls made matters as much
    // as the seed: one more or one fewer draw shifts whatever is placed afterwards on that map.
    float Next() {
        state_ = state_ * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly. The largest result is
        // 16777215 / 16777216, so 1 itself is never returned.
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }

private:
    std::uint32_t state_;
};

// Rounds to hundredths, so 12.346 becomes 12.35. Vertex uses the same rounding as Vec, so heights
// computed from the terrain agree with the vertices stored in the scene.
float Round2(float v) {
    return std::round(v * 100.0f) / 100.0f;
}

Json Vec(float x, float y, float z) {
    return Json::array({Round2(x), Round2(y), Round2(z)});
}

Json Object(std::string name, const Json& position) {
    Json o = Json::object();
    o["name"] = std::move(name);
    o["position"] = position;
    return o;
}

// The isTrigger field is written just for triggers; a solid box leaves it out.
Json BoxComponent(float sx, float sy, float sz, bool trigger = false) {
    Json fields = Json::object();
    if (trigger) fields["isTrigger"] = true;
    fields["size"] = Vec(sx, sy, sz);
    return Json{{"class", "BoxCollider"}, {"fields", fields}};
}

// The shape of one map. The height function stays empty on flat maps, so it may be called only
// after checking terrain or the function itself.
struct Design {
    float width = 120;
    Surface surface = kConcrete;
    bool terrain = false;
    std::function<float(float, float)> height;  // terrain height at (x, z)
};

// Collects the parts of one scene. Structures go into level and become children of "Level" in
// Finish, while the rest goes straight into objects.
struct Builder {
    // Held by reference, so settings made to the Design after the Builder exists still take
    // effect. Terrain and height must be set before the first Block or Tree, because both ask
    // Ground where to stand.
    const Design& design;
    Dice dice;
    Json objects = Json::array();
    Json level = Json::array();                   // children of "Level"
    // Circles that later placements must stay out of. Besides built things they hold areas with
    // nothing in them, such as the spawn areas and the lake.
    std::vector<std::array<float, 4>> keepClear;  // x, z, radius, unused
    std::vector<Vector3> tops;                    // tops of structures for sniper posts
    // Unlike keepClear this leaves out reserved areas, so FreeSpot can put a spawn point inside
    // the area reserved for spawns.
    std::vector<std::array<float, 3>> blocks;     // x, z and reach of everything built

    // At least 6 cells a side, otherwise one for about every 10 m: a width of 120 gives 12 cells
    // of 10 m.
    int Cells() const { return std::max(6, static_cast<int>(std::round(design.width / 10))); }
    float Step() const { return design.width / static_cast<float>(Cells()); }
    // The height of the terrain's vertex (i, j), as written.
    float Vertex(int i, int j) const {
        float start = -design.width * 0.5f;
        return Round2(design.height(start + static_cast<float>(i) * Step(), start + static_cast<float>(j) * Step()));
    }
    // The ground's height under (x, z): on a terrain, on its triangles.
    float Ground(float x, float z) const {
        // Flat maps have their floor's top at height 0, see Floor.
        if (!design.terrain) return 0.0f;
        float start = -design.width * 0.5f;
        float fx = (x - start) / Step(), fz = (z - start) / Step();
        // Clamping the cell, and below the position inside it, gives points beyond the border the
        // height of the nearest edge instead of reading past the grid.
        int i = std::clamp(static_cast<int>(std::floor(fx)), 0, Cells() - 1);
        int j = std::clamp(static_cast<int>(std::floor(fz)), 0, Cells() - 1);
        float u = std::clamp(fx - static_cast<float>(i), 0.0f, 1.0f),
              v = std::clamp(fz - static_cast<float>(j), 0.0f, 1.0f);
        // Each cell is split along the diagonal from (i + 1, j) to (i, j + 1), and the sum u + v
        // tells the side. This must match the triangles in Floor, or objects would float or sink.
        // With heights 2 at (i, j), 4 at (i + 1, j) and 3 at (i, j + 1), the point u = 0.5, v =
        // 0.25 lies at 2 + 0.5 * 2 + 0.25 * 1 = 3.25.
        if (u + v <= 1)
            return Vertex(i, j) + u * (Vertex(i + 1, j) - Vertex(i, j)) + v * (Vertex(i, j + 1) - Vertex(i, j));
        return Vertex(i + 1, j + 1) + (1 - u) * (Vertex(i, j + 1) - Vertex(i + 1, j + 1)) +
               (1 - v) * (Vertex(i + 1, j) - Vertex(i + 1, j + 1));
    }

    // True when a circle of radius r around the point touches no kept circle. Circles that just
    // touch count as a collision, and an empty list leaves any place clear.
    bool Clear(float x, float z, float r) const {
        return std::all_of(keepClear.begin(), keepClear.end(),
                           [&](const auto& c) { return std::hypot(x - c[0], z - c[1]) > r + c[2]; });
    }

    // Places a solid box standing on the ground at its centre and records it for the later steps.
    // It does not test for room itself: callers that need that ask Clear first, while the fixed
    // structures of a map are placed regardless.
    void Block(const std::string& name, float x, float z, float sx, float sy, float sz, float yaw = 0) {
        // On a terrain the block sinks a little, so no slope shows under it.
        float sink = design.terrain ? 1.0f : 0.0f;
        float base = Ground(x, z) - sink;
        Json o = Object(name, Vec(x, base + sy * 0.5f, z));
        if (yaw != 0) o["rotation"] = Vec(0, yaw, 0);
        o["components"] = Json::array({BoxComponent(sx, sy, sz)});
        level.push_back(o);
        // The top is measured after sinking, so on a terrain it is sy - 1 above the ground at the
        // block's centre.
        tops.push_back({x, base + sy, z});
        // The reach is half the footprint's diagonal, so the circle holds the block at any yaw: a
        // 3 by 4 block gets 2.5. A long, thin block therefore keeps a circle as wide as it is
        // long.
        keepClear.push_back({x, z, std::hypot(sx, sz) * 0.5f, 0});
        blocks.push_back({x, z, std::hypot(sx, sz) * 0.5f});
    }

    // A tree is recorded in keepClear and blocks but not in tops, so no sniper post lands on one.
    // The capsule's centre sits at half the height, which puts its foot on the ground.
    void Tree(const std::string& name, float x, float z, float height) {
        Json o = Object(name, Vec(x, Ground(x, z) + height * 0.5f, z));
        o["components"] = Json::array(
            {Json{{"class", "CapsuleCollider"}, {"fields", {{"radius", 0.4f}, {"height", Round2(height)}}}}});
        level.push_back(o);
        keepClear.push_back({x, z, 1.0f, 0});
        blocks.push_back({x, z, 1.0f});
    }

    // The nearest place to (x, z) with nothing built within reach, on rings 2 m apart.
    std::pair<float, float> FreeSpot(float x, float z) const {
        // The extra 1.5 m leaves standing room beside the block's circle.
        auto free = [&](float px, float pz) {
            return std::all_of(blocks.begin(), blocks.end(),
                               [&](const auto& b) { return std::hypot(px - b[0], pz - b[1]) > b[2] + 1.5f; });
        };
        // Tries eight directions, 45 degrees apart, on each ring, out to 58 m. The place found is
        // not reserved, so two calls from the same point give the same answer.
        for (int ring = 0; ring < 30; ++ring)
            for (int k = 0; k < 8; ++k) {
                float a = 0.785398f * static_cast<float>(k);
                float px = x + 2.0f * static_cast<float>(ring) * std::cos(a);
                float pz = z + 2.0f * static_cast<float>(ring) * std::sin(a);
                // Stays 2 m inside the border, so nobody is put in a wall.
                if (std::fabs(px) < design.width * 0.5f - 2 && std::fabs(pz) < design.width * 0.5f - 2 && free(px, pz))
                    return {px, pz};
                // Ring 0 has radius 0, so its eight directions are the same point and one test is
                // enough.
                if (ring == 0) break;
            }
        // With no free place in reach the wanted point comes back unchanged, even if something
        // stands there.
        return {x, z};
    }

    // Places `count` blocks at random where there is room.
    void Scatter(const std::string& prefix, int count, float minSize, float maxSize, float minHeight, float maxHeight,
                 bool turn) {
        float half = design.width * 0.5f - 8;
        int placed = 0;
        // Up to 20 tries per block, so a crowded map ends with fewer blocks instead of looping
        // forever.
        for (int attempt = 0; attempt < count * 20 && placed < count; ++attempt) {
            // The order of these draws is part of the layout: swapping two of them, or drawing yaw
            // when turn is false, changes the positions that follow. Rejected tries use up draws
            // as well.
            float sx = dice.Range(minSize, maxSize), sz = dice.Range(minSize, maxSize);
            float sy = dice.Range(minHeight, maxHeight);
            float x = dice.Range(-half, half), z = dice.Range(-half, half);
            float yaw = turn ? std::round(dice.Range(0, 90)) : 0;
            // The 3 m added to the block's own reach keeps a passage between neighbours.
            if (!Clear(x, z, std::hypot(sx, sz) * 0.5f + 3)) continue;
            // The number grows only when a block is placed, so names run on without gaps.
            Block(prefix + std::to_string(++placed), x, z, sx, sy, sz, yaw);
        }
    }

    void Trees(int count) {
        float half = design.width * 0.5f - 6;
        int placed = 0;
        for (int attempt = 0; attempt < count * 20 && placed < count; ++attempt) {
            float x = dice.Range(-half, half), z = dice.Range(-half, half);
            // Ground lower than 0.5 is passed over, which keeps trees out of river beds and the
            // lake. Flat maps have no height function and so get no trees. The tree's height is
            // drawn after these tests, so a rejected try costs two draws.
            if (!Clear(x, z, 2.5f) || !design.height || Ground(x, z) < 0.5f) continue;
            Tree("Tree" + std::to_string(++placed), x, z, dice.Range(5, 9));
        }
    }

    // Has to be the first call that adds to objects, because Finish puts "Level" right behind the
    // first entry.
    void Floor() {
        if (!design.terrain) {
            // The box is 1 m thick and centred at -0.5, so its top lies at 0, the height Ground
            // reports for flat maps.
            Json o = Object("Ground", Vec(0, -0.5f, 0));
            o["components"] = Json::array({BoxComponent(design.width, 1, design.width)});
            objects.push_back(o);
            return;
        }
        // A grid of about 10 m cells, heights from the map's shape.
        int cells = Cells();
        float step = Step();
        float start = -design.width * 0.5f;
        Json vertices = Json::array();
        Json triangles = Json::array();
        // Vertices are stored row by row along x, (cells + 1) to a row, which is the numbering the
        // index function below relies on. A map of 12 cells has 13 * 13 = 169 vertices and 2 * 144
        // = 288 triangles.
        for (int j = 0; j <= cells; ++j)
            for (int i = 0; i <= cells; ++i) {
                float x = start + static_cast<float>(i) * step, z = start + static_cast<float>(j) * step;
                vertices.push_back(Vec(x, Vertex(i, j), z));
            }
        auto at = [&](int i, int j) { return j * (cells + 1) + i; };
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i) {
                // Wound so that (v1 - v0) x (v2 - v0) points up.
                triangles.insert(triangles.end(), {at(i, j), at(i, j + 1), at(i + 1, j)});
                // The second half of the cell shares the diagonal (i + 1, j) to (i, j + 1) with
                // the first. Ground assumes the same split.
                triangles.insert(triangles.end(), {at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)});
            }
        Json o = Object("Ground", Vec(0, 0, 0));
        o["components"] = Json::array(
            {Json{{"class", "MeshCollider"}, {"fields", {{"vertices", vertices}, {"triangles", triangles}}}}});
        objects.push_back(o);
    }

    // Closes the map with four boxes. They are added to level directly and not through Block, so
    // they stay out of tops; otherwise their tops would compete for the sniper posts.
    void Walls() {
        float w = design.width, h = 12;
        // The highest ground found along the four borders, sampled at steps of a twentieth of the
        // width and never below 0. It raises and stretches the walls on hilly maps; on a flat map
        // they reach from -4 to 12.
        float peak = 0;
        if (design.terrain)
            for (float t = -0.5f; t <= 0.5f; t += 0.05f)
                peak = std::max({peak, Ground(t * w, w * 0.5f), Ground(t * w, -w * 0.5f), Ground(w * 0.5f, t * w),
                                 Ground(-w * 0.5f, t * w)});
        float y = peak + h * 0.5f - 2;
        struct Side {
            const char* name;
            float x, z, sx, sz;
        };
        // Each wall is 1 m thick and centred half a metre outside the border, so its inner face
        // lies on the border. The extra 2 m of length closes the corners.
        const Side sides[] = {{"WallNorth", 0, w * 0.5f + 0.5f, w + 2, 1},
                              {"WallSouth", 0, -w * 0.5f - 0.5f, w + 2, 1},
                              {"WallEast", w * 0.5f + 0.5f, 0, 1, w + 2},
                              {"WallWest", -w * 0.5f - 0.5f, 0, 1, w + 2}};
        for (const Side& s : sides) {
            Json o = Object(s.name, Vec(s.x, y, s.z));
            o["components"] = Json::array({BoxComponent(s.sx, h + peak + 4, s.sz)});
            level.push_back(o);
        }
    }

    // Puts a team's spawn points in a zigzag line at 35% of the width from the middle. For a width
    // of 120 and 6 points on side -1, z runs -30, -18, -6, 6, 18, 30 while x alternates between
    // -45 and -39. The count must be at least 2, since the spacing divides by count - 1.
    Json SpawnTeam(const char* team, float side, int count) {
        Json group = Object(team, Vec(0, 0, 0));
        group["children"] = Json::array();
        float x0 = side * design.width * 0.35f;
        float spread = design.width * 0.25f;
        for (int i = 0; i < count; ++i) {
            float z = -spread + 2 * spread * static_cast<float>(i) / static_cast<float>(count - 1);
            float x = x0 + (i % 2 == 0 ? -3.0f : 3.0f);
            // The structures must be finished by now, as FreeSpot can avoid only what is already
            // recorded.
            std::tie(x, z) = FreeSpot(x, z);
            group["children"].push_back(
                Object("Spawn" + std::to_string(i + 1), Vec(x, Ground(x, z) + kSpawnHeight, z)));
        }
        return group;
    }

    // Spawn points first, so nothing is built on them.
    void ReserveSpawns(int count) {
        for (float side : {-1.0f, 1.0f}) {
            float x0 = side * design.width * 0.35f;
            float spread = design.width * 0.25f;
            for (int i = 0; i < count; ++i) {
                float z = -spread + 2 * spread * static_cast<float>(i) / static_cast<float>(count - 1);
                keepClear.push_back({x0, z, 6, 0});
            }
        }
    }

    // Adds the teams' spawn points, the sniper posts and the secret places. It reads tops and
    // blocks, so it has to run after the structures are built.
    void MatchObjects(int spawnsPerTeam, int secretSpots) {
        Json spawns = Object("SpawnPos", Vec(0, 0, 0));
        spawns["children"] = Json::array({SpawnTeam("red", -1, spawnsPerTeam), SpawnTeam("blue", 1, spawnsPerTeam)});
        objects.push_back(spawns);

        Json snipers = Object("SniperPos", Vec(0, 0, 0));
        snipers["children"] = Json::array();
        // Posts on the highest structures, in the order they were built among the highest four.
        std::vector<Vector3> posts = tops;
        // Sorts by absolute height, so a low rock on a hill can beat a taller one in a hollow. The
        // stable sort keeps equal tops in building order, which keeps the post names the same from
        // run to run.
        std::stable_sort(posts.begin(), posts.end(), [](const Vector3& a, const Vector3& b) { return a.y > b.y; });
        // With fewer than four structures there are fewer posts, and with none the list stays
        // empty.
        posts.resize(std::min<std::size_t>(posts.size(), 4));
        for (std::size_t i = 0; i < posts.size(); ++i) {
            Json post = Object("Sniper" + std::to_string(i + 1), Vec(posts[i].x, posts[i].y + 1, posts[i].z));
            post["tag"] = "sniper";
            snipers["children"].push_back(post);
        }
        objects.push_back(snipers);

        // At least three secret places, even when the map's content asks for none or the map is
        // unknown.
        int secrets = std::max(secretSpots, 3);
        float r = design.width * 0.42f;
        for (int i = 0; i < secrets; ++i) {
            // Spread evenly on a circle with an offset of half a step: three places lie at 60, 180
            // and 300 degrees.
            float a = 2 * 3.14159265f * (static_cast<float>(i) + 0.5f) / static_cast<float>(secrets);
            float x = r * std::cos(a), z = r * std::sin(a);
            Json spot = Object("Secret" + std::to_string(i + 1), Vec(x, Ground(x, z) + 0.5f, z));
            spot["tag"] = "SecretPlace";
            objects.push_back(spot);
        }
    }

    // Adds a trigger box on the trigger layer, with any further components after the collider.
    void Volume(const std::string& name, float x, float y, float z, float sx, float sy, float sz,
                Json more = Json::array()) {
        Json o = Object(name, Vec(x, y, z));
        o["layer"] = kTriggerLayer;
        o["components"] = Json::array({BoxComponent(sx, sy, sz, true)});
        for (Json& c : more) o["components"].push_back(std::move(c));
        objects.push_back(o);
    }

    // The nearest place to (x, z) on rings 2 m apart where nothing is built within `r` and no
    // spawn or object placed before is near; it is kept for what is placed there (`lift` above
    // the ground).
    Place Spot(float x, float z, float r, float lift = 0) {
        // The whole circle of radius r must fit inside the map with 2 m to spare.
        float half = design.width * 0.5f - r - 2;
        auto free = [&](float px, float pz) {
            return std::fabs(px) < half && std::fabs(pz) < half && Clear(px, pz, r) &&
                   std::all_of(blocks.begin(), blocks.end(),
                               [&](const auto& b) { return std::hypot(px - b[0], pz - b[1]) > b[2] + r; });
        };
        float px = x, pz = z;
        // When no ring has room the wanted point itself is used, and it is reserved all the same.
        bool found = false;
        for (int ring = 0; ring < 40 && !found; ++ring)
            for (int k = 0; k < 8 && !found; ++k) {
                float a = 0.785398f * static_cast<float>(k);
                float cx = x + 2.0f * static_cast<float>(ring) * std::cos(a);
                float cz = z + 2.0f * static_cast<float>(ring) * std::sin(a);
                if (free(cx, cz)) {
                    px = cx;
                    pz = cz;
                    found = true;
                }
                if (ring == 0) break;
            }
        // Reserving the place is what keeps the next Spot call from choosing it again, so the
        // order of calls decides who gets the wanted point and who is moved aside.
        keepClear.push_back({px, pz, r, 0});
        return {Round2(px), Round2(Ground(px, pz) + lift), Round2(pz)};
    }

    // Joins the collected parts and must be called last and once: it copies level and objects as
    // they are now, and a second call would insert "Level" again.
    Json Finish(const std::string& sceneName) {
        Json levelObject = Object("Level", Vec(0, 0, 0));
        levelObject["children"] = level;
        // Needs at least one entry in objects, the "Ground" from Floor, and makes "Level" the
        // second.
        objects.insert(objects.begin() + 1, levelObject);
        Json footsteps = Object("DefaultSoundEffect", Vec(0, 0, 0));
        footsteps["components"] = Json::array({Json{
            {"class", "DefaultSoundEffect"}, {"fields", {{"defaultSoundEffect", static_cast<int>(design.surface)}}}}});
        objects.push_back(footsteps);
        // A trigger from -35 to -25, three map widths wide, so something that falls off the map
        // still meets it on the way down.
        Volume("RespawnCollider", 0, -30, 0, design.width * 3, 10, design.width * 3, Json::array({RespawnComponent()}));
        Json scene = Json::object();
        scene["name"] = sceneName;
        scene["objects"] = objects;
        return scene;
    }
};

// The match's HUD canvas (a template of the resources), the match manager, tagged "manager", and
// the throwable pool "Bombs" (its copies of the projectile templates are made at its first frame).
void AddMatchManager(Json& objects) {
    // This entry names a template and carries no name or position of its own.
    objects.push_back(Json{{"template", "Hud/DF2Canvas_Game"}});
    Json manager = Object("GameManager", Vec(0, 0, 0));
    manager["tag"] = "manager";
    manager["components"] = Json::array({Json{{"class", "GameManager"}}});
    objects.push_back(manager);
    Json bombs = Object("Bombs", Vec(0, 0, 0));
    bombs["components"] = Json::array({Json{{"class", "BombPool"}}});
    objects.push_back(bombs);
}

// Builds the content afresh for the lookup, which goes by map number despite the name of the
// method used. An unknown map gives 0, which MatchObjects raises to 3.
int SecretSpotsOf(int mapId) {
    DataContainer content;
    MakeContentAsset(content);
    if (const Map* map = content.GetMapFromName(mapId)) return map->secretSpots;
    return 0;
}

// Returns a copy of the name, because the content it was read from lives only as long as this
// call.
std::string DisplayNameOf(int mapId, std::string_view fallback) {
    DataContainer content;
    MakeContentAsset(content);
    if (const Map* map = content.GetMapFromName(mapId)) return map->mapName;
    return std::string(fallback);
}

// An unknown map counts as size class 2, which MapWidth turns into 120.
int SizeClassOf(int mapId) {
    DataContainer content;
    MakeContentAsset(content);
    if (const Map* map = content.GetMapFromName(mapId)) return static_cast<int>(map->size);
    return 2;
}

// The survival monsters: their pools, and the spawner with four spots on the ground between the
// two teams' spawn sides, where the player walking in brings a monster out.
void AddMonsterSpawning(Builder& b) {
    const float w = b.design.width;
    std::vector<std::array<float, 3>> spots;
    // Shares of the width: on a map 120 wide the wanted spots are (0, 36), (0, -36), (18, 0) and
    // (-18, 0). FreeSpot then moves them off anything built.
    for (const auto& [x0, z0] :
         {std::pair{0.0f, 0.3f}, std::pair{0.0f, -0.3f}, std::pair{0.15f, 0.0f}, std::pair{-0.15f, 0.0f}}) {
        auto [x, z] = b.FreeSpot(x0 * w, z0 * w);
        spots.push_back({Round2(x), Round2(b.Ground(x, z) + 1.0f), Round2(z)});
    }
    b.objects.push_back(MonsterPoolsObject());
    b.objects.push_back(EnemyGeneratorObject(spots));
}

// The map's world objects where a player meets them: hiding bushes on every map, and by setting
// fuel barrels, hazards and deadly volumes, doors, elevators, teleporters, geysers, rain, rivers and
// decorations.
void AddWorldObjects(Builder& b, int mapId) {
    const float w = b.design.width;
    auto add = [&](Json o) { b.objects.push_back(std::move(o)); };
    auto addAll = [&](std::vector<Json> list) {
        for (Json& o : list) b.objects.push_back(std::move(o));
    };
    // Places are given as shares of the map's width, so they scale with it. Each barrel reserves
    // 2.5 m around itself.
    auto barrels = [&](std::initializer_list<std::pair<float, float>> near) {
        std::vector<Place> places;
        for (const auto& [x, z] : near) places.push_back(b.Spot(x * w, z * w, 2.5f, 0.6f));
        add(FuelBarrelsObject(places));
    };
    // Spreads bushes on an ellipse of 0.22 by 0.3 widths, offset by a quarter step: four bushes
    // start at 22.5 degrees. Each case calls this last, so the bushes take the room the other
    // objects leave.
    auto bushes = [&](int count, float size) {
        for (int i = 0; i < count; ++i) {
            float a = 6.2831853f * (static_cast<float>(i) + 0.25f) / static_cast<float>(count);
            add(BushObject("Bush" + std::to_string(i + 1),
                           b.Spot(std::cos(a) * w * 0.22f, std::sin(a) * w * 0.3f, size), size));
        }
    };
    auto rain = [&]() { add(RainVolume("Rain", {0, 15, 0}, {w, 40, w})); };
    enum Kill { kFire = 1, kFence = 2, kGas = 4, kCactus = 5, kElectricity = 6, kToxic = 8 };
    // Objects placed through Spot move aside for what is built or reserved. Those given fixed
    // coordinates do not, and must be moved along when the matching structure in MakeMapScene
    // moves.
    switch (mapId) {
        case 2: {  // Subway: barrels on the platforms, the live rail, steam vents, station doors
            barrels({{-0.3f, 0.12f}, {0.25f, 0.12f}, {-0.2f, -0.12f}, {0.3f, -0.12f}});
            // A stretch of live rail west of the train, off the monsters' ways from their spots.
            add(DamageVolume("ThirdRail", {-0.25f * w, 0.3f, 6}, {0.15f * w, 0.6f, 0.8f}, kElectricity, 10, 1));
            add(ParticleTrapObject("SteamVent1", b.Spot(-0.1f * w, 0.05f * w, 1.5f), kGas));
            add(ParticleTrapObject("SteamVent2", b.Spot(0.12f * w, -0.05f * w, 1.5f), kGas));
            add(DoorObject("StationDoorWest", b.Spot(-0.42f * w, 0.15f * w, 2.5f)));
            add(DoorObject("StationDoorEast", b.Spot(0.42f * w, -0.15f * w, 2.5f)));
            add(NoJumpVolume("LowTunnel", b.Spot(-0.44f * w, 0, 3, 1.5f), {5, 3, 10}));
            bushes(4, 1.8f);
            break;
        }
        case 5: {  // Mansion: the front door with its inside and outside, the fireplace, the fountain
            // Stands in the 6 m gap between the two southern house walls, which end at x = -3 and
            // x = 3 on the line z = -10.
            add(DoorObject("FrontDoor", {0, 0, -10}));
            add(TerrainPartsObject("FrontDoorParts", {0, 0, -10}, {"Chandelier", "Carpet"},
                                   {"GardenLamp", "GardenBench"}));
            add(DamageVolume("Fireplace", {-10.5f, 0.6f, 6}, {1.5f, 1.2f, 2}, kFire, 10, 1));
            add(ParticleOnEnterObject("FountainSplash", b.Spot(0, -0.3f * w, 2)));
            add(LowCeilingVolume("UnderStairs", {8, 1, 2}, {3, 2, 1.5f}));
            barrels({{-0.3f, -0.35f}, {0.3f, -0.35f}});
            bushes(6, 2.2f);
            break;
        }
        case 1: {  // Western: barrels, cacti, the saloon doors, the water tower's fan
            barrels({{-0.2f, 0.05f}, {0.05f, -0.05f}, {0.22f, 0.06f}, {-0.05f, 0.3f}});
            for (int i = 0; i < 6; ++i) {
                float a = 6.2831853f * static_cast<float>(i) / 6.0f;
                add(DamageVolume("Cactus" + std::to_string(i + 1),
                                 b.Spot(std::cos(a) * w * 0.32f, std::sin(a) * w * 0.38f, 1.5f, 1), {1.2f, 2, 1.2f},
                                 kCactus, 5, 1));
            }
            add(DoorObject("SaloonDoor", b.Spot(-0.18f * w, 0.06f * w, 2.5f)));
            // One metre above the top of "WaterTower", which stands at (0, 32) and is 12 high on
            // flat ground.
            add(RotatorObject("WindmillFan", {0, 13, 32}));
            bushes(5, 1.5f);
            break;
        }
        case 4: {  // Abandoned Town: barrels and fires in the streets, a gas leak, a sinkhole,
                   // the sewer tunnel, a lift on a ruin, rain
            barrels({{-0.15f, 0.15f}, {0.15f, -0.15f}, {0.15f, 0.15f}, {-0.15f, -0.15f}, {0, 0.3f}, {0, -0.3f}});
            for (int i = 0; i < 3; ++i)
                add(DamageVolume("Fire" + std::to_string(i + 1),
                                 b.Spot((-0.1f + 0.1f * static_cast<float>(i)) * w, 0.08f * w, 2, 1), {2, 2, 2}, kFire,
                                 10, 1));
            add(DamageVolume("GasLeak", b.Spot(0.22f * w, 0.3f * w, 3, 1.5f), {4, 3, 4}, kGas, 5, 0.5f));
            add(DeathVolume("Sinkhole", b.Spot(-0.25f * w, -0.3f * w, 3, 0.5f), {4, 1, 4}));
            addAll(TeleportPair("Sewer", b.Spot(-0.4f * w, 0.4f * w, 2), b.Spot(0.4f * w, -0.4f * w, 2)));
            add(ElevatorObject(1, b.Spot(0.08f * w, -0.08f * w, 2.5f), 8));
            rain();
            bushes(5, 2);
            break;
        }
        case 20: {  // Mars: a geyser field, the lava crater and lava flow, the portal, the base's
                    // dish and beacon, the transfer tubes
            std::vector<Place> geysers;
            // A grid of 5 columns and 4 rows, 7 m apart. For i = 7 both offsets are 0, the field's
            // centre; i = 0 is two columns to the left and one row back. Spot may shift single
            // geysers from there.
            for (int i = 0; i < 20; ++i)
                geysers.push_back(b.Spot(-0.05f * w + 7.0f * static_cast<float>(i % 5 - 2),
                                         0.02f * w + 7.0f * static_cast<float>(i / 5 - 1), 1.5f));
            add(GeysersObject(geysers));
            // The two lava objects sit at the centres of the two craters in the map's height
            // function, (0.15w, -0.1w) and (-0.1w, 0.2w). Spot is not used, since it could push
            // them out of the craters.
            add(LavaObject("LavaPit", {Round2(w * 0.15f), b.Ground(w * 0.15f, -w * 0.1f) + 0.5f, Round2(-w * 0.1f)},
                           {8, 2, 8}, true, false));
            add(LavaObject("Lava", {Round2(-w * 0.1f), b.Ground(-w * 0.1f, w * 0.2f) + 0.5f, Round2(w * 0.2f)},
                           {10, 1, 10}, false, true));
            addAll(RotatePortalObject("Portal", b.Spot(0.2f * w, 0.25f * w, 2),
                                      {b.Spot(-0.3f * w, -0.1f * w, 1.5f, 1), b.Spot(0.3f * w, 0.3f * w, 1.5f, 1),
                                       b.Spot(0, 0.4f * w, 1.5f, 1)}));
            // The dish, the beacon and the vent have absolute heights that do not follow Ground.
            // They belong to the "Base" and "Antenna" blocks and need new numbers if those or the
            // terrain change.
            add(SpinnerObject("AntennaDish", {12, 15, Round2(-w * 0.3f)}, true));
            add(FacingCameraObject("Beacon", {0, 7, Round2(-w * 0.3f)}));
            add(PlayEffectObject("BaseVent", {-6, 6.5f, Round2(-w * 0.3f)}));
            addAll(TeleportPair("Tube", b.Spot(-0.4f * w, -0.4f * w, 2), b.Spot(0.4f * w, 0.4f * w, 2)));
            add(DamageVolume("ToxicVent", b.Spot(0.28f * w, -0.2f * w, 2.5f, 1), {3, 2, 3}, kToxic, 8, 0.5f));
            bushes(5, 1.8f);
            break;
        }
        case 27: {  // Dino World Two Rivers: the two rivers, the park's electric fences, rain
            add(RiverObject("RiverNorth", {0, -1.0f, Round2(w * 0.2f)}, w, 16, false));
            add(RiverObject("RiverSouth", {0, -1.0f, Round2(-w * 0.2f)}, w, 16, false));
            add(DamageVolume("ParkFence1", b.Spot(-0.1f * w, 0.05f * w, 3, 1), {10, 2, 0.5f}, kFence, 10, 1));
            add(DamageVolume("ParkFence2", b.Spot(0.1f * w, -0.05f * w, 3, 1), {10, 2, 0.5f}, kFence, 10, 1));
            rain();
            bushes(8, 2.5f);
            break;
        }
        case 54: {  // Dino World Valley: the lookout's lift, the park gate, electric fences, rain
            add(ElevatorObject(1, b.Spot(0, 0.1f * w, 2.5f), 10));
            add(DoorObject("ParkGate", b.Spot(-0.3f * w, 0, 3)));
            add(DamageVolume("ParkFence1", b.Spot(0.15f * w, 0.05f * w, 3, 1), {10, 2, 0.5f}, kElectricity, 10, 1));
            add(DamageVolume("ParkFence2", b.Spot(-0.15f * w, -0.05f * w, 3, 1), {10, 2, 0.5f}, kElectricity, 10, 1));
            rain();
            bushes(8, 2.5f);
            break;
        }
        case 57: {  // Dino Lake: the lake's surface, a fence, rain
            // Has the same length and width as the "Water" trigger that MakeMapScene adds for this
            // map, so the two should be changed together.
            add(RiverObject("LakeSurface", {0, -1.2f, 0}, w * 0.5f, w * 0.4f, true));
            add(DamageVolume("ParkFence1", b.Spot(0.3f * w, 0.1f * w, 3, 1), {10, 2, 0.5f}, kFence, 10, 1));
            rain();
            bushes(8, 2.5f);
            break;
        }
        default: bushes(4, 2); break;
    }
}

// Writes `value` with objects spread over lines and lists of plain values on one line.
void WriteCompact(const Json& value, int depth, std::string& out) {
    auto indent = [&](int d) { out.append(static_cast<std::size_t>(d) * 2, ' '); };
    if (value.is_object()) {
        if (value.empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first) out += ",\n";
            first = false;
            indent(depth + 1);
            // Dumping the key as a JSON string adds the quotes and escapes special characters.
            out += Json(it.key()).dump();
            out += ": ";
            WriteCompact(it.value(), depth + 1, out);
        }
        out += "\n";
        indent(depth);
        out += "}";
        return;
    }
    if (value.is_array()) {
        // Lists of plain lists count as flat too, so a terrain's vertices take one line rather
        // than one for each point. A single object inside makes the list spread out.
        bool flat = std::all_of(value.begin(), value.end(), [](const Json& e) {
            return e.is_primitive() ||
                   (e.is_array() && std::all_of(e.begin(), e.end(), [](const Json& x) { return x.is_primitive(); }));
        });
        // Tested first, because an empty list also passes the flat test.
        if (value.empty()) {
            out += "[]";
        } else if (flat) {
            out += value.dump();
        } else {
            out += "[\n";
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (i) out += ",\n";
                indent(depth + 1);
                WriteCompact(value[i], depth + 1, out);
            }
            out += "\n";
            indent(depth);
            out += "]";
        }
        return;
    }
    out += value.dump();
}

}  // namespace

// Gives the side of the square map in metres. An unknown class gets the same 120 as class 2.
float MapWidth(int sizeClass) {
    switch (sizeClass) {
        case 1: return 60;
        case 2: return 120;
        case 3: return 200;
        case 4: return 300;
        default: return 120;
    }
}

Json MakeMapScene(const MapSceneInfo& map) {
    Design design;
    design.width = MapWidth(SizeClassOf(map.mapId));
    const float w = design.width;
    // Both numbers are above 1, as the spacing in SpawnTeam and ReserveSpawns requires.
    int spawns = w <= 60 ? 4 : 6;
    // The empty braces replace the members' own initialisers, so objects and level begin as null
    // values, which the first push_back turns into arrays.
    Builder b{design, Dice(static_cast<std::uint32_t>(map.mapId)), {}, {}, {}, {}, {}};
    // In each case the surface and terrain are set first, then the spawns are reserved, and only
    // then is anything built, since Scatter, Trees and Clear must already know the reserved areas.
    switch (map.mapId) {
        case 2: {  // Subway: two platforms either side of the tracks, pillars, a train
            design.surface = kConcrete;
            b.ReserveSpawns(spawns);
            b.Block("PlatformNorth", 0, 14, w - 20, 1.2f, 8);
            b.Block("PlatformSouth", 0, -14, w - 20, 1.2f, 8);
            b.Block("Train", 10, 0, 50, 3.5f, 3.2f);
            for (int i = 0; i < 8; ++i) {
                float x = -w * 0.35f + static_cast<float>(i) * w * 0.1f;
                b.Block("PillarNorth" + std::to_string(i + 1), x, 22, 1.5f, 8, 1.5f);
                b.Block("PillarSouth" + std::to_string(i + 1), x, -22, 1.5f, 8, 1.5f);
            }
            b.Scatter("Bench", 6, 1, 3, 0.6f, 1.0f, false);
            break;
        }
        case 5: {  // Mansion: a house with rooms in a hedged garden
            design.surface = kWood;
            b.ReserveSpawns(spawns);
            b.Block("HouseWallNorth", 0, 10, 24, 7, 0.5f);
            b.Block("HouseWallSouthWest", -7.5f, -10, 9, 7, 0.5f);
            b.Block("HouseWallSouthEast", 7.5f, -10, 9, 7, 0.5f);
            b.Block("HouseWallWest", -12, 0, 0.5f, 7, 20);
            b.Block("HouseWallEast", 12, 0, 0.5f, 7, 20);
            b.Block("InnerWall", 0, 3, 0.5f, 3.5f, 13);
            b.Block("Stairs", 8, 5, 3, 1.5f, 4);
            b.Block("Fountain", 0, -18, 3, 1, 3);
            b.Scatter("Hedge", 8, 1, 5, 1.2f, 2.0f, false);
            break;
        }
        case 1: {  // Western: one main street of wooden houses, a water tower
            design.surface = kSand;
            b.ReserveSpawns(spawns);
            for (int i = 0; i < 6; ++i) {
                float x = -w * 0.3f + static_cast<float>(i) * w * 0.12f;
                b.Block("HouseNorth" + std::to_string(i + 1), x, 16, 10, 6 + static_cast<float>(i % 3) * 2, 9);
                b.Block("HouseSouth" + std::to_string(i + 1), x + 4, -16, 9, 5 + static_cast<float>(i % 2) * 3, 9);
            }
            b.Block("WaterTower", 0, 32, 4, 12, 4);
            b.Scatter("Barrels", 8, 1, 2, 1, 1.5f, false);
            break;
        }
        case 4: {  // Abandoned Town: city blocks of ruined buildings
            design.surface = kConcrete;
            b.ReserveSpawns(spawns);
            for (int i = -2; i <= 2; ++i)
                for (int j = -2; j <= 2; ++j) {
                    // Thins out the two outer columns: at i = -2 and i = 2 the rows -2, 0 and 2
                    // are skipped and -1 and 1 remain.
                    if ((i + j) % 2 == 0 && std::abs(i) == 2) continue;
                    float x = static_cast<float>(i) * 30, z = static_cast<float>(j) * 30;
                    // Leaves out buildings too close to a spawn. Neighbouring buildings never
                    // exclude each other, being 30 m apart where 10 plus a reach of 11.3 is
                    // needed.
                    if (!b.Clear(x, z, 10)) continue;
                    float h = 6 + b.dice.Range(0, 18);
                    // Numbers follow the grid from 1 at (-2, -2) to 25 at (2, 2), so skipped
                    // buildings leave gaps in the names.
                    b.Block("Building" + std::to_string((i + 2) * 5 + j + 3), x, z, 16, h, 16);
                }
            b.Scatter("Wreck", 10, 2, 5, 1, 2, true);
            break;
        }
        case 20: {  // Mars: craters and rocks on red dust
            design.surface = kEarth;
            design.terrain = true;
            design.height = [w](float x, float z) {
                float r1 = std::hypot(x - w * 0.15f, z + w * 0.1f), r2 = std::hypot(x + w * 0.1f, z - w * 0.2f);
                // Two smooth pits, 4 and 3 deep at their centres. The first has faded to 4 *
                // exp(-1), about 1.5, some 17 m out.
                float crater = -4 * std::exp(-r1 * r1 / 300) - 3 * std::exp(-r2 * r2 / 200);
                return 2 + 1.5f * std::sin(x * 0.05f) * std::cos(z * 0.04f) + crater;
            };
            b.ReserveSpawns(spawns);
            b.Block("Base", 0, -w * 0.3f, 20, 6, 12);
            b.Block("Antenna", 12, -w * 0.3f, 2, 14, 2);
            b.Scatter("Rock", 24, 2, 7, 1.5f, 6, true);
            break;
        }
        case 27: {  // Dino World Two Rivers: hills cut by two rivers
            design.surface = kGrass;
            design.terrain = true;
            design.height = [w](float x, float z) {
                // The term is 1 on the river's winding middle line, where the bed is cut 5 deep,
                // from about 3 down to -2. At 11 m to the side it is about 0.36, a cut of 1.8.
                float river1 = std::exp(-std::pow(z - w * 0.2f - 10 * std::sin(x * 0.03f), 2.0f) / 120);
                float river2 = std::exp(-std::pow(z + w * 0.2f - 10 * std::sin(x * 0.025f + 1), 2.0f) / 120);
                return 3 + 2 * std::sin(x * 0.02f) * std::sin(z * 0.03f) - 5 * (river1 + river2);
            };
            b.ReserveSpawns(spawns);
            b.Scatter("Rock", 30, 3, 8, 2, 7, true);
            b.Trees(40);
            break;
        }
        case 54: {  // Dino World Valley: a valley between rising slopes
            design.surface = kGrass;
            design.terrain = true;
            design.height = [w](float x, float z) {
                float across = z / (w * 0.5f);
                // The slope rises with the square of the distance from the middle line: 3.5
                // halfway to the border and 14 at it, with small waves on top.
                return 14 * across * across + 1.5f * std::sin(x * 0.04f) + std::cos(x * 0.013f + z * 0.02f);
            };
            b.ReserveSpawns(spawns);
            b.Scatter("Rock", 30, 3, 9, 2, 8, true);
            b.Trees(50);
            break;
        }
        case 57: {  // Dino Lake: a lake in the middle, shores with trees
            design.surface = kGrass;
            design.terrain = true;
            design.height = [w](float x, float z) {
                float r = std::hypot(x, z * 1.3f) / (w * 0.22f);
                // At the centre the height is 2 - 7 = -5. Where r is 1, that is 0.22 widths out
                // along x, the hollow is still about 2.6 deep.
                return 2 + std::sin(x * 0.03f) * std::cos(z * 0.035f) - 7 * std::exp(-r * r);
            };
            b.ReserveSpawns(spawns);
            // Reserves the lake itself, so rocks, trees and objects placed through Spot end up on
            // the shores.
            b.keepClear.push_back({0, 0, w * 0.24f, 0});
            b.Scatter("Rock", 24, 3, 8, 2, 6, true);
            b.Trees(50);
            break;
        }
        default: b.ReserveSpawns(spawns); break;
    }
    // The structures are complete from here on. Floor comes first for the sake of Finish, and the
    // steps after it read the lists that the switch has filled.
    b.Floor();
    b.Walls();
    b.MatchObjects(spawns, SecretSpotsOf(map.mapId));
    AddMonsterSpawning(b);
    AddWorldObjects(b, map.mapId);
    // The top of this trigger is at 0.5, the same height below which Trees plants nothing.
    if (map.mapId == 57) b.Volume("Water", 0, -1.5f, 0, w * 0.5f, 4, w * 0.4f);
    if (map.mapId == 27) {
        b.Volume("Water", 0, -0.5f, w * 0.2f, w, 3, 16);
        b.Volume("Water", 0, -0.5f, -w * 0.2f, w, 3, 16);
    }
    AddMatchManager(b.objects);
    // The scene is named as its map (the loading screen and the match compare the two).
    return b.Finish(DisplayNameOf(map.mapId, map.sceneName));
}

std::string SceneText(const Json& scene) {
    std::string out;
    WriteCompact(scene, 0, out);
    out += "\n";
    return out;
}

Status WriteMapScenes(const std::filesystem::path& scenesDir) {
    std::error_code error;
    std::filesystem::create_directories(scenesDir, error);
    if (error) return Error{"Cannot make " + scenesDir.string() + ": " + error.message()};
    for (const MapSceneInfo& map : kMapScenes) {
        // The file is named after the scene's own name, while the name inside the scene is the
        // map's display name; the two can differ.
        auto file = scenesDir / (std::string(map.sceneName) + ".scene.json");
        // The first failed write ends the run and is returned. Files written before it stay in
        // place.
        if (Status s = WriteContentFile(file, SceneText(MakeMapScene(map))); !s) return s;
    }
    return {};
}

}  // namespace grell
