/*
 * Draws a frame of the engine's scene and interface with OpenGL, standing simple shapes in for
 * colliders, bodies and particles. Render gathers the shapes once into items_; each camera without
 * a target texture then filters them by layer, draws them instanced and adds the world-space
 * canvases on top. Screen canvases, the immediate GUI and the overlay come last, collected as
 * coloured quads in uiVertices_ and uiBatches_ and sent by FlushUi. GPU meshes are built on first
 * use and kept in meshes_, which items_ points into, so no entry may leave that map between
 * gathering and the last camera. The GL calls need the context to be current.
 */
#include "platform/window/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/services/camera.h"
#include "platform/services/device.h"
#include "platform/services/particles.h"
#include "platform/services/render.h"
#include "platform/ui/immediate_gui.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_graphics.h"
#include "platform/window/gl_text.h"

namespace grell::window {
namespace {

// A mat4 attribute takes four consecutive locations, so iModel fills 2 to 5 and iColor follows at
// 6. Upload and DrawItems use these numbers directly, so a change here has to be made there too.
constexpr const char* kSceneVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in vec4 iColor;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec4 vColor;
void main() {
    gl_Position = uViewProjection * (iModel * vec4(aPosition, 1.0));
    vNormal = mat3(iModel) * aNormal;
    vColor = iColor;
}
)";

// uSun is the direction the light travels, hence the minus in the dot product. With kSun about
// (0.30, -0.85, 0.43), a face pointing straight up gets 0.7 * 0.85 + 0.2 * 1, about 0.8 on top of
// the ambient light, while one pointing straight down gets the ambient light alone. With uTwoSided
// set, a back face is lit with its normal reversed, so a mesh of unknown winding is lit on the
// side seen.
constexpr const char* kSceneFragment = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uAmbient;
uniform vec3 uSun;
uniform int uTwoSided;
out vec4 outColor;
void main() {
    vec3 n = normalize(vNormal);
    if (uTwoSided != 0 && !gl_FrontFacing) n = -n;
    float lit = max(dot(n, -uSun), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    outColor = vec4(vColor.rgb * (uAmbient + 0.7 * lit + 0.2 * sky), vColor.a);
}
)";

// Serves both uses of FlushUi: uProjection is the camera's view-projection for world-space
// canvases and an orthographic matrix in screen units for the rest.
constexpr const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = uProjection * vec4(aPosition, 1.0);
    vUv = aUv;
    vColor = aColor;
}
)";

// The vertex colour multiplies the texel, so a plain quad bound to the one-pixel white texture
// comes out in exactly its own colour, and text takes its tint the same way.
constexpr const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 outColor;
void main() {
    outColor = vColor * texture(uTexture, vUv);
}
)";

// The sun: from above, a little from the front and the left.
const Vector3 kSun = glm::normalize(Vector3{0.35f, -1.0f, 0.5f});
// Stand-in colours of shapes without a renderer: stone, concrete, sand, moss, brick, slate.
const Color kPalette[] = {{0.55f, 0.53f, 0.5f, 1}, {0.62f, 0.62f, 0.6f, 1}, {0.66f, 0.6f, 0.45f, 1},
                          {0.42f, 0.5f, 0.36f, 1}, {0.6f, 0.42f, 0.35f, 1}, {0.4f, 0.45f, 0.52f, 1}};
// Used for a skinned body whose renderer has no material.
const Color kBodyColor{0.7f, 0.6f, 0.5f, 1};
// Both kinds of particle source show as one small sphere in this colour, whatever their own
// settings are.
const Color kParticleColor{1.0f, 0.65f, 0.2f, 1};
// Images (their sprites have no pixels in this content): a faint fill and an outline this wide.
constexpr float kImageFill = 0.3f;
constexpr float kWorldCanvasUnit = 0.01f;
// In canvas units; GatherCanvas reduces it for items too small to hold two edges of this width.
constexpr float kOutline = 3;

// The hash picks one of the palette's colours from the name, so objects of one name look alike and
// keep their colour from frame to frame. std::hash promises equal results only within one run of
// the program, so the choice must not be stored.
Color PaletteColor(const std::string& name) {
    return kPalette[std::hash<std::string>{}(name) % std::size(kPalette)];
}

// Returns 0 on failure with the compiler's log in `error`, and leaves no shader object behind. On
// success `error` is untouched and the caller owns the shader.
GLuint Compile(GLenum kind, const char* source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The log is cut to 1023 characters and a terminating zero, which glGetShaderInfoLog
        // writes within the size given.
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = fmt::format("a shader did not compile: {}", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Builds a program from two sources, or returns 0 with the reason in `error`. The fragment shader
// is compiled only once the vertex one has succeeded, so the first error is the one reported.
GLuint Link(const char* vertex, const char* fragment, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vertex, error);
    GLuint f = v ? Compile(GL_FRAGMENT_SHADER, fragment, error) : 0;
    if (!v || !f) {
        // The vertex shader may have compiled before the fragment one failed; it is released here
        // because no program has taken it.
        if (v) glDeleteShader(v);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    // Deleting an attached shader only marks it: GL keeps it until the program goes, so the
    // program is the one object left to release, on the failure path below as well.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = fmt::format("a shader program did not link: {}", log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Scale applies first, then rotation, then translation. With scale 2 and position x = 10,
// unrotated, the local point x = 1 lands at x = 12. Callers multiply a shape's own offset and size
// on the right, so these are taken in the object's local space.
glm::mat4 WorldMatrix(const Transform& t) {
    glm::mat4 m = glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation());
    return glm::scale(m, t.lossyScale());
}

// Turns a length into a whole number for the mesh key, since floats that differ by rounding noise
// would each get their own mesh. Capsules whose sizes round to the same millimetre share one:
// radii 0.3001 and 0.3004 both give 300.
int Millimetres(float metres) {
    return static_cast<int>(std::lround(metres * 1000));
}

// The walk starts at the object itself, so a camera on the same object counts too.
bool UnderCamera(const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (t->gameObject().GetComponent<Camera>()) return true;
    return false;
}

// The nearest body collider at or above `object`: a box or capsule that is not a trigger.
// The body a skinned renderer dresses: the nearest solid box or capsule above it, else the nearest
// one switched off or a trigger (a bot walked by its agent has its controller off and only a
// trigger box around it; the shape still gives its size).
Collider* BodyAbove(const GameObject& object) {
    // The passes run over the whole parent chain one after the other, so a solid body far up wins
    // over a trigger close by. Spheres and meshes are passed over in both; with no box or capsule
    // at all the result is null and the caller draws nothing for that renderer.
    for (const bool solidOnly : {true, false}) {
        for (const Transform* t = &object.transform(); t; t = t->parent()) {
            for (Collider* c : t->gameObject().GetComponents<Collider>()) {
                if (solidOnly && (!c->enabled() || c->isTrigger)) continue;
                const ShapeKind kind = c->shape().kind;
                if (kind == ShapeKind::Box || kind == ShapeKind::Capsule) return c;
            }
        }
    }
    return nullptr;
}

// Each caller brings its own fallback for a renderer without a material: the body colour for
// skinned ones, white for the others.
Color MaterialColor(const Renderer& renderer, Color fallback) {
    const auto material = renderer.material();
    return material ? material->color : fallback;
}

}  // namespace

// Builds both programs, the interface's vertex layout and the white texture. ready_ is set only at
// the very end; after an early return it stays unset, and Render then stops after clearing the
// background.
GlRenderer::GlRenderer(Engine& engine) : engine_(engine) {
    // Drawing needs a current context, made after the libraries were opened; this only guards a
    // renderer made without one.
    if (Status libraries = window::OpenWindowLibraries(); !libraries) {
        error_ = libraries.error();
        Log::Error(fmt::format("Window: {}; nothing is drawn", error_), "window");
        return;
    }
    sceneProgram_ = Link(kSceneVertex, kSceneFragment, error_);
    // Skipped when the scene program failed, so that error_ keeps the first reason. If only this
    // one fails, sceneProgram_ is still held and the destructor releases it.
    uiProgram_ = sceneProgram_ ? Link(kUiVertex, kUiFragment, error_) : 0;
    if (!sceneProgram_ || !uiProgram_) {
        Log::Error(fmt::format("Window: {}; only the background is drawn", error_), "window");
        return;
    }
    // Locations belong to the linked program and do not change afterwards, so they are looked up
    // once here and not in each frame.
    uViewProjection_ = glGetUniformLocation(sceneProgram_, "uViewProjection");
    uAmbient_ = glGetUniformLocation(sceneProgram_, "uAmbient");
    uSun_ = glGetUniformLocation(sceneProgram_, "uSun");
    uTwoSided_ = glGetUniformLocation(sceneProgram_, "uTwoSided");
    uUiProjection_ = glGetUniformLocation(uiProgram_, "uProjection");
    uUiTexture_ = glGetUniformLocation(uiProgram_, "uTexture");
    glGenBuffers(1, &instanceBuffer_);

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiBuffer_);
    glBindVertexArray(uiVao_);
    // glVertexAttribPointer records the buffer bound at the time of the call, so uiBuffer_ must be
    // bound before the pointers are set. FlushUi later refills the same buffer object, which
    // leaves this layout valid.
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
    // The offsets below rely on UiVertex being laid out as position, texture coordinates, colour:
    // 3 floats, then 2 from byte 12, then 4 from byte 20. AddQuad fills it in the same order.
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    glBindVertexArray(0);

    // One opaque white pixel lets plain quads use the same program as text, so the two can follow
    // each other with nothing but a texture change between batches.
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    texts_ = std::make_unique<TextCache>();
    ready_ = true;
}

// Deleting GL objects acts on the current context, so the one they were made in must still be
// current when the renderer goes.
GlRenderer::~GlRenderer() {
    texts_.reset();
    for (auto& [key, mesh] : meshes_) {
        glDeleteVertexArrays(1, &mesh.vao);
        glDeleteBuffers(1, &mesh.vbo);
        glDeleteBuffers(1, &mesh.ebo);
    }
    // These checks skip what an early return from the constructor left unmade.
    if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
    if (uiBuffer_) glDeleteBuffers(1, &uiBuffer_);
    if (uiVao_) glDeleteVertexArrays(1, &uiVao_);
    if (white_) glDeleteTextures(1, &white_);
    if (sceneProgram_) glDeleteProgram(sceneProgram_);
    if (uiProgram_) glDeleteProgram(uiProgram_);
}

// --- meshes ------------------------------------------------------------------------------

void GlRenderer::Upload(GpuMesh& mesh) {
    // The vertex array remembers the attribute layout and the index buffer, so drawing later needs
    // only this one bind. The CPU copy in mesh.data is kept after the upload because Capture reads
    // positions from it.
    glGenVertexArrays(1, &mesh.vao);
    glGenBuffers(1, &mesh.vbo);
    glGenBuffers(1, &mesh.ebo);
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.data.vertices.size() * sizeof(float)),
                 mesh.data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    // This binding is stored in the vertex array, so it has to happen while mesh.vao is bound and
    // must not be undone before glBindVertexArray(0).
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.data.indices.size() * sizeof(unsigned)),
                 mesh.data.indices.data(), GL_STATIC_DRAW);
    // The instance attributes (model matrix, colour) read the shared instance buffer; their
    // offsets are set before each draw.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // Four locations for the matrix columns and one for the colour, 2 to 6. A divisor of 1
    // advances them once per instance instead of once per vertex.
    for (int i = 0; i < 5; ++i) {
        glEnableVertexAttribArray(static_cast<GLuint>(2 + i));
        glVertexAttribDivisor(static_cast<GLuint>(2 + i), 1);
    }
    glBindVertexArray(0);
    mesh.indices = static_cast<GLsizei>(mesh.data.indices.size());
}

// Returns the cached mesh for the key, calling `make` only when there is none. Since `make` runs
// before the return, callers may capture local data by reference. The first part of the key is the
// kind: 0 box, 1 sphere, 2 capsule, 3 collider mesh. The rest must hold whatever changes the
// geometry, or an outdated mesh would be drawn.
GlRenderer::GpuMesh& GlRenderer::Mesh(const MeshKey& key, const std::function<MeshData()>& make) {
    auto it = meshes_.find(key);
    if (it == meshes_.end()) {
        it = meshes_.emplace(key, GpuMesh{}).first;
        it->second.data = make();
        // Only collider meshes come with an unknown winding; the built shapes wind outwards and
        // can be culled.
        it->second.twoSided = std::get<0>(key) == 3;
        Upload(it->second);
    }
    // Stamped at each lookup, which GatherScene makes for every shape it gathers, whether or not a
    // camera shows it. An object out of view therefore keeps its mesh.
    it->second.lastUsed = frame_;
    return it->second;
}

// --- the scene -----------------------------------------------------------------------------

void GlRenderer::GatherScene() {
    items_.clear();
    Scene& scene = engine_.scene();
    GpuMesh& box = Mesh({0, 0, 0, 0, 0}, [] { return UnitBox(); });
    GpuMesh& sphere = Mesh({1, 0, 0, 0, 0}, [] { return UnitSphere(); });
    auto capsule = [this](float radius, float height) -> GpuMesh& {
        // The key holds the measures as given, while the mesh itself is made at least 2 radius
        // high. A height of 0.5 with radius 0.4 thus becomes 0.8, a plain sphere.
        return Mesh({2, Millimetres(radius), Millimetres(height), 0, 0},
                    [radius, height] { return Capsule(radius, std::max(height, 2 * radius)); });
    };

    // Renderers first: bodies dress their colliders, and a renderer colours its own object's shape.
    std::unordered_set<const Collider*> dressed;
    // Colours of renderers whose object has a solid collider: the collider pass draws the shape
    // and looks its colour up here. With several such renderers on one object the last one counts.
    std::unordered_map<const GameObject*, Color> colors;
    for (Renderer* renderer : scene.FindObjectsOfType<Renderer>()) {
        if (!renderer->enabled()) continue;
        GameObject& object = renderer->gameObject();
        if (dynamic_cast<SkinnedMeshRenderer*>(renderer)) {
            // The first-person arms under a camera are not drawn; a body is, once per collider.
            if (UnderCamera(object)) continue;
            Collider* body = BodyAbove(object);
            // A character may have several skinned renderers above the same body. The insert
            // succeeds for the first alone, so the body is drawn once, in that renderer's colour.
            if (!body || !dressed.insert(body).second) continue;
            const ShapeSpec shape = body->shape();
            float radius = shape.radius, height = shape.height;
            int direction = shape.direction;
            // A box is turned into an upright capsule that fits inside its narrower side: a box of
            // 0.6 x 1.8 x 0.4 gives radius 0.2 and height 1.8. Direction 1 means Y, the axis the
            // capsule mesh is built along, so no rotation follows.
            if (shape.kind == ShapeKind::Box) {
                radius = 0.5f * std::min(shape.size.x, shape.size.z);
                height = shape.size.y;
                direction = 1;
            }
            glm::mat4 model = WorldMatrix(body->transform()) * glm::translate(glm::mat4(1), shape.center);
            // The mesh stands along Y: a quarter turn about Z lays it along X (direction 0), one
            // about X lays it along Z (direction 2). The capsule is symmetric, so which end goes
            // where makes no difference.
            if (direction == 0) model = glm::rotate(model, glm::radians(90.0f), Vector3{0, 0, 1});
            if (direction == 2) model = glm::rotate(model, glm::radians(90.0f), Vector3{1, 0, 0});
            items_.push_back(
                {&capsule(radius, height), model, MaterialColor(*renderer, kBodyColor), body->gameObject().layer()});
            continue;
        }
        bool hasShape = false;
        // Asks whether the collider pass below will have something to draw for this object, hence
        // the same test of enabled and not a trigger.
        for (Collider* c : object.GetComponents<Collider>()) hasShape = hasShape || (c->enabled() && !c->isTrigger);
        const Color color = MaterialColor(*renderer, Color::White);
        if (hasShape) {
            colors[&object] = color;
            continue;
        }
        // With no solid collider to give a shape, the object appears as a unit box at its own
        // position, rotation and scale.
        items_.push_back({&box, WorldMatrix(object.transform()), color, object.layer()});
    }

    for (Collider* collider : scene.FindObjectsOfType<Collider>()) {
        // Dressed colliders are already in items_ as capsules; drawing them again would put a
        // second shape over the body.
        if (!collider->enabled() || collider->isTrigger || dressed.contains(collider)) continue;
        GameObject& object = collider->gameObject();
        const auto known = colors.find(&object);
        const Color color = known != colors.end() ? known->second : PaletteColor(object.name());
        const ShapeSpec shape = collider->shape();
        const glm::mat4 world = WorldMatrix(object.transform());
        switch (shape.kind) {
            case ShapeKind::Box:
                items_.push_back(
                    {&box, glm::scale(glm::translate(world, shape.center), shape.size), color, object.layer()});
                break;
            case ShapeKind::Sphere:
                items_.push_back({&sphere, glm::scale(glm::translate(world, shape.center), Vector3(shape.radius)),
                                  color, object.layer()});
                break;
            case ShapeKind::Capsule: {
                glm::mat4 model = glm::translate(world, shape.center);
                if (shape.direction == 0) model = glm::rotate(model, glm::radians(90.0f), Vector3{0, 0, 1});
                if (shape.direction == 2) model = glm::rotate(model, glm::radians(90.0f), Vector3{1, 0, 0});
                items_.push_back({&capsule(shape.radius, shape.height), model, color, object.layer()});
                break;
            }
            case ShapeKind::Mesh: {
                // The collider may not have its geometry; without both lists there is nothing to
                // build, and no cache entry is made.
                if (!shape.vertices || !shape.triangles) break;
                const std::vector<Vector3>& points = *shape.vertices;
                const std::vector<int>& triangles = *shape.triangles;
                const ObjectId id = collider->Id();
                // Index and generation share one 64-bit number, index in the upper half, so the
                // cast must come before the shift: index 5 with generation 2 gives 5 * 2^32 + 2.
                // With meshVersion in the key, a changed mesh gets a fresh entry and the old one
                // ages out in Render.
                GpuMesh& mesh = Mesh({3, 0, 0, (std::uint64_t{id.index} << 32) | id.generation, shape.meshVersion},
                                     [&points, &triangles] { return FlatMesh(points, triangles); });
                items_.push_back({&mesh, world, color, object.layer()});
                break;
            }
        }
    }

    for (ParticleSystem* particles : scene.FindObjectsOfType<ParticleSystem>()) {
        if (!particles->isPlaying()) continue;
        const Transform& t = particles->transform();
        // The matrix takes only the position, so the sphere keeps its radius of 0.15 however the
        // object is scaled or turned.
        items_.push_back({&sphere, glm::scale(glm::translate(glm::mat4(1), t.position()), Vector3(0.15f)),
                          kParticleColor, particles->gameObject().layer()});
    }
    for (LegacyParticleEmitter* emitter : scene.FindObjectsOfType<LegacyParticleEmitter>()) {
        if (!emitter->enabled() || !emitter->emitting) continue;
        const Transform& t = emitter->transform();
        items_.push_back({&sphere, glm::scale(glm::translate(glm::mat4(1), t.position()), Vector3(0.15f)),
                          kParticleColor, emitter->gameObject().layer()});
    }

    // Items of one mesh side by side, so that each mesh is one instanced draw.
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) { return a.mesh < b.mesh; });
}

// Draws what items_ holds at this moment, limited to the layers in the mask. It packs 20 floats an
// instance (16 of matrix, 4 of colour) into one buffer and notes one range per run of equal
// meshes. It relies on the sort in GatherScene: unsorted items would still draw correctly, but in
// many more calls.
void GlRenderer::DrawItems(const glm::mat4& viewProjection, int cullingMask) {
    instances_.clear();
    struct Range {
        GpuMesh* mesh;
        std::size_t first, count;
    };
    std::vector<Range> ranges;
    for (const Item& item : items_) {
        // A layer outside 0 to 31 gets no bit and so matches no mask. Layer 5 gives 32, which the
        // mask must contain for the item to be drawn.
        const int bit = item.layer >= 0 && item.layer < 32 ? (1 << item.layer) : 0;
        if ((cullingMask & bit) == 0) continue;
        // Comparing with the last range, not the last item, means that items left out by the mask
        // do not split a run. The start is counted in instances: 60 floats already stored make the
        // next one number 3.
        if (ranges.empty() || ranges.back().mesh != item.mesh) ranges.push_back({item.mesh, instances_.size() / 20, 0});
        ++ranges.back().count;
        const float* m = glm::value_ptr(item.model);
        instances_.insert(instances_.end(), m, m + 16);
        instances_.insert(instances_.end(), {item.color.r, item.color.g, item.color.b, item.color.a});
        if (capture_) Capture(viewProjection * item.model, item.mesh->data);
    }
    if (ranges.empty()) return;
    glUseProgram(sceneProgram_);
    glUniformMatrix4fv(uViewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
    // Read from the render service at each draw, so a change of ambient light shows at once.
    const Color ambient = RenderService::Of(engine_).ambientLight();
    glUniform3f(uAmbient_, ambient.r, ambient.g, ambient.b);
    glUniform3f(uSun_, kSun.x, kSun.y, kSun.z);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(float)), instances_.data(),
                 GL_STREAM_DRAW);
    const GLsizei stride = 20 * sizeof(float);
    for (const Range& range : ranges) {
        glBindVertexArray(range.mesh->vao);
        // OpenGL 3.3 has no base instance for a draw, so each range moves the attribute pointers
        // to its own start. For instance 3 the base is 3 * 80 = 240 bytes, the matrix columns lie
        // at 240, 256, 272 and 288, and the colour at 304. instanceBuffer_ must still be bound
        // here, since the pointers take the bound buffer.
        const std::size_t base = range.first * stride;
        for (int i = 0; i < 4; ++i)
            glVertexAttribPointer(static_cast<GLuint>(2 + i), 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(base + static_cast<std::size_t>(i) * 4 * sizeof(float)));
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + 16 * sizeof(float)));
        glDrawElementsInstanced(GL_TRIANGLES, range.mesh->indices, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(range.count));
        stats_.drawCalls += 1;
        stats_.shapes += static_cast<int>(range.count);
        stats_.triangles += static_cast<std::int64_t>(range.mesh->indices / 3) * static_cast<std::int64_t>(range.count);
    }
    glBindVertexArray(0);
}

// Draws the gathered items and then the world-space canvases through one camera. `width` and
// `height` are in framebuffer pixels, while the camera's rectangle is in screen units. items_ is
// taken apart on the way and put back before returning, as the next camera needs the full list.
void GlRenderer::DrawCamera(Camera& camera, int width, int height) {
    const Rect r = camera.pixelRect();
    const int x = static_cast<int>(std::lround(r.x * pixelsPerUnit_.x));
    const int y = static_cast<int>(std::lround(r.y * pixelsPerUnit_.y));
    const int w = static_cast<int>(std::lround(r.width * pixelsPerUnit_.x));
    const int h = static_cast<int>(std::lround(r.height * pixelsPerUnit_.y));
    // An empty rectangle would also make the aspect ratio below divide by zero.
    if (w <= 0 || h <= 0 || x >= width || y >= height) return;
    ++stats_.cameras;
    glViewport(x, y, w, h);
    // glClear ignores the viewport but obeys the scissor. Without it, a camera with a small
    // rectangle would wipe what earlier cameras drew in the rest of the window.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    switch (camera.clearFlags) {
        case CameraClear::Skybox:
        case CameraClear::SolidColor: {
            const Color c = camera.backgroundColor;
            glClearColor(c.r, c.g, c.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        // Keeps the picture so far and forgets its depths, so this camera's shapes land on top of
        // those of earlier cameras.
        case CameraClear::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
        case CameraClear::Nothing: break;
    }
    // The engine is left-handed (+Z forward); OpenGL looks down -Z: the view mirrors Z, which turns
    // the meshes' winding around.
    const Transform& t = camera.transform();
    // A point 5 m ahead of the camera has z = +5 after the inverse and -5 after the mirror, where
    // OpenGL looks. The camera's scale is left out on purpose of the matrix: only position and
    // rotation enter it.
    const glm::mat4 view = glm::scale(glm::mat4(1), Vector3{1, 1, -1}) *
                           glm::inverse(glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation()));
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    // The limits keep the projection from collapsing: near stays above zero, far stays beyond
    // near, and the field of view stays inside the range where the tangent is finite.
    const float nearPlane = std::max(0.01f, camera.nearClipPlane);
    const float farPlane = std::max(nearPlane + 0.01f, camera.farClipPlane);
    // orthographicSize is half the height of the view: size 5 at an aspect of 2 shows 20 m by 10
    // m. In the perspective case the field of view is the vertical one, as glm takes it.
    const glm::mat4 projection =
        camera.orthographic
            ? glm::ortho(-camera.orthographicSize * aspect, camera.orthographicSize * aspect, -camera.orthographicSize,
                         camera.orthographicSize, nearPlane, farPlane)
            : glm::perspective(glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)), aspect, nearPlane, farPlane);
    const glm::mat4 viewProjection = projection * view;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Meshes are built counter-clockwise from outside; the mirrored Z makes those faces clockwise
    // on screen, so clockwise counts as the front here. With the default setting, culling would
    // remove the near sides.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glUseProgram(sceneProgram_);
    glUniform1i(uTwoSided_, 0);
    // Meshes of the content wind either way: they are drawn from both sides.
    std::vector<Item> keep;
    // DrawItems works on items_, so the full list is set aside while the two halves take its
    // place. Splitting in order keeps the items of each half sorted by mesh.
    keep.swap(items_);
    std::vector<Item> solid, twoSided;
    for (const Item& item : keep) (item.mesh->twoSided ? twoSided : solid).push_back(item);
    items_ = std::move(solid);
    DrawItems(viewProjection, camera.cullingMask);
    if (!twoSided.empty()) {
        glDisable(GL_CULL_FACE);
        items_ = std::move(twoSided);
        glUseProgram(sceneProgram_);
        // glUniform sets the program in use, hence the glUseProgram before it. The value stays
        // with the program, so it is set back to 0 after the draw.
        glUniform1i(uTwoSided_, 1);
        DrawItems(viewProjection, camera.cullingMask);
        glUseProgram(sceneProgram_);
        glUniform1i(uTwoSided_, 0);
    }
    items_ = std::move(keep);
    glDisable(GL_CULL_FACE);

    // Name plates and other world-space canvases, over the shapes they float among.
    if (!worldCanvases_.empty()) {
        uiVertices_.clear();
        uiBatches_.clear();
        std::vector<Clip> clips;
        for (Transform* canvas : worldCanvases_) {
            // AddQuad shrinks corners about this point while it is set, so it has to change with
            // each canvas and be cleared before any screen quads are gathered.
            worldCanvas_ = canvas->position();
            GatherCanvas(*canvas, clips, true);
        }
        worldCanvas_.reset();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Plates are tested against the shapes' depths but do not write their own, so a plate's
        // fill cannot hide its own outline or text. Writing is switched on again afterwards
        // because glClear of the depth buffer obeys this mask, and the next camera may clear.
        glDepthMask(GL_FALSE);
        FlushUi(viewProjection, true);
        glDepthMask(GL_TRUE);
    }
    glDisable(GL_SCISSOR_TEST);
}

// --- the interface ---------------------------------------------------------------------------

void GlRenderer::AddQuad(const Vector3 given[4], const Color& color, GLuint texture, const Clip& clip,
                         const Vector2 uv0, const Vector2 uv1) {
    // Fully transparent quads are dropped before they can open a batch or count in the statistics.
    if (color.a <= 0) return;
    // A world-space canvas is laid out in canvas units about its own place, drawn kWorldCanvasUnit
    // metres to the unit (the name plates' 120 x 50 units are 1.2 m by 0.5 m).
    Vector3 corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = worldCanvas_ ? *worldCanvas_ + (given[i] - *worldCanvas_) * kWorldCanvasUnit : given[i];
    // Scissor rectangles are in whole framebuffer pixels, measured from the lower left like the
    // screen units used here. At 2 pixels per unit, a clip starting at x = 10.3 begins at pixel
    // 20. The sizes are held at zero or more because glScissor refuses negative ones.
    int rect[4] = {0, 0, 0, 0};
    if (clip.on) {
        rect[0] = static_cast<int>(std::floor(clip.rect[0] * pixelsPerUnit_.x));
        rect[1] = static_cast<int>(std::floor(clip.rect[1] * pixelsPerUnit_.y));
        rect[2] = std::max(0, static_cast<int>(std::ceil(clip.rect[2] * pixelsPerUnit_.x)));
        rect[3] = std::max(0, static_cast<int>(std::ceil(clip.rect[3] * pixelsPerUnit_.y)));
    }
    // Only the last batch is tried, even if an earlier one has the same texture and clip: quads
    // have to be painted in the order they were added for blending to come out right.
    const bool sameBatch = !uiBatches_.empty() && uiBatches_.back().texture == texture &&
                           uiBatches_.back().clip == clip.on &&
                           (!clip.on || std::equal(rect, rect + 4, uiBatches_.back().clipRect));
    if (!sameBatch) {
        UiBatch batch{texture, clip.on, {rect[0], rect[1], rect[2], rect[3]}, static_cast<int>(uiVertices_.size()), 0};
        uiBatches_.push_back(batch);
    }
    // Corners go lower left, lower right, upper right, upper left; the texture's first row is its top.
    const Vector2 uvs[4] = {{uv0.x, uv1.y}, {uv1.x, uv1.y}, {uv1.x, uv0.y}, {uv0.x, uv0.y}};
    // Two triangles along the diagonal from lower left to upper right. The buffer is drawn without
    // indices, so two corners are repeated.
    static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
    for (int i : kOrder) {
        const Vector3& p = corners[i];
        uiVertices_.push_back({p.x, p.y, p.z, uvs[i].x, uvs[i].y, color.r, color.g, color.b, color.a});
    }
    uiBatches_.back().count += 6;
    ++stats_.uiQuads;
}

// Centres a text on `center` in the canvas units of `at`. The texture is made at the pixel size it
// will have on screen and then measured back into canvas units, so a change of scale alters
// sharpness but not layout.
void GlRenderer::AddText(Transform& at, const std::string& text, int fontSize, bool bold, Color color, float areaWidth,
                         Vector2 center, const Clip& clip, bool world) {
    if (!texts_ || text.empty() || color.a <= 0) return;
    // Screen texts are made at the pixel size they are shown at; world ones at their own size.
    const Vector3 scale = at.lossyScale();
    const float unitsPerCanvasUnit = world ? 1.0f : std::fabs(scale.y) * pixelsPerUnit_.y;
    // A font size of 20 on a scale of 1.5, at one pixel per unit, is made at 30 pixels. perPixel
    // is then 2/3, and a texture 90 pixels wide covers 60 canvas units. The floor of 4 keeps tiny
    // texts drawable; perPixel makes up for it, so they still take their small place.
    const int pixels = std::max(4, static_cast<int>(std::lround(static_cast<float>(fontSize) * unitsPerCanvasUnit)));
    const float perPixel = static_cast<float>(fontSize) / static_cast<float>(pixels);  // canvas units a pixel
    // The wrap width goes to the cache in texture pixels: an area 200 units wide in the example
    // above is about 300. An area no wider than the font size passes 0 instead.
    const int wrap = areaWidth > static_cast<float>(fontSize) ? static_cast<int>(areaWidth / perPixel) : 0;
    const TextTexture* made = texts_->Get(text, pixels, bold, wrap);
    if (!made) return;
    const float w = static_cast<float>(made->width) * perPixel;
    const float h = static_cast<float>(made->height) * perPixel;
    const Vector2 lo = center - Vector2{w, h} * 0.5f;
    const Vector3 corners[4] = {at.TransformPoint({lo.x, lo.y, 0}), at.TransformPoint({lo.x + w, lo.y, 0}),
                                at.TransformPoint({lo.x + w, lo.y + h, 0}), at.TransformPoint({lo.x, lo.y + h, 0})};
    AddQuad(corners, color, made->texture, clip);
}

// Walks a canvas depth first, adding a node's own graphics before its children's, so children are
// painted over their parent and later siblings over earlier ones. `clips` is a stack whose top
// applies to the current node; each call leaves it as it found it. An inactive node ends the walk
// for its whole branch.
void GlRenderer::GatherCanvas(Transform& node, std::vector<Clip>& clips, bool world) {
    GameObject& object = node.gameObject();
    if (!object.activeInHierarchy()) return;
    const Clip clip = clips.empty() ? Clip{} : clips.back();
    UiRect* rect = object.GetComponent<UiRect>();
    for (const auto& component : object.components()) {
        auto* graphic = dynamic_cast<UiGraphic*>(component.get());
        if (!graphic || !rect || !graphic->enabled() || !graphic->isShown()) continue;
        Color color = graphic->color;
        color.a = graphic->shownAlpha();
        const UiBox box = rect->rect();
        if (auto* text = dynamic_cast<UiText*>(graphic)) {
            const std::vector<RichRun> runs = text->runs();
            bool bold = false;
            // The text is drawn as one texture in one style, that of the first run with a colour
            // or bold. A run's alpha multiplies the graphic's own, so a faded text stays faded.
            for (const RichRun& run : runs) {
                if (run.color) color = Color{run.color->r, run.color->g, run.color->b, run.color->a * color.a};
                bold = bold || run.bold;
                if (run.color || run.bold) break;
            }
            AddText(node, text->plainText(), text->fontSize, bold, color, box.width, box.center(), clip, world);
            continue;
        }
        float right = box.xMax();
        // A partly filled image is cut from the right: a width of 200 at 0.25 leaves 50 units from
        // the left edge. Fill and outline both follow the cut edge.
        if (auto* image = dynamic_cast<UiImage*>(graphic)) right = box.xMin() + box.width * image->fillAmount();
        auto corner = [&node](float x, float y) { return node.TransformPoint({x, y, 0}); };
        const float x0 = box.xMin(), y0 = box.yMin(), y1 = box.yMax();
        const Vector3 fill[4] = {corner(x0, y0), corner(right, y0), corner(right, y1), corner(x0, y1)};
        AddQuad(fill, Color{color.r, color.g, color.b, color.a * kImageFill}, white_, clip);
        // The outline, in canvas units of this item.
        const float t = std::min({kOutline, (right - x0) * 0.5f, box.height * 0.5f});
        // An image filled to 0 has its right edge on its left one, so there is no room for an
        // outline. A bar 4 units wide gets edges of 2, which meet in the middle without
        // overlapping.
        if (t <= 0) continue;
        // The bottom and top strips run the full width and the side strips fit between them. No
        // corner is covered twice, which would show as darker spots where the colour is
        // translucent.
        const float edges[4][4] = {{x0, y0, right, y0 + t},
                                   {x0, y1 - t, right, y1},
                                   {x0, y0 + t, x0 + t, y1 - t},
                                   {right - t, y0 + t, right, y1 - t}};
        for (const auto& e : edges) {
            const Vector3 quad[4] = {corner(e[0], e[1]), corner(e[2], e[1]), corner(e[2], e[3]), corner(e[0], e[3])};
            AddQuad(quad, color, white_, clip);
        }
    }
    // The mask is read after the node's own graphics are added, so it cuts the children and not
    // the node itself.
    UiMask* mask = object.GetComponent<UiMask>();
    const bool clipping = !world && mask && mask->enabled() && rect;
    if (clipping) {
        const UiBox area = rect->screenRect();
        Clip inner{true, {area.x, area.y, area.width, area.height}};
        // Nested masks intersect. An outer clip from x = 0 to 100 and an inner one from 80 to 140
        // leave 80 to 100, a width of 20. Where they do not meet the width becomes 0 and the clip
        // stays on, so the children are hidden, not shown uncut.
        if (clip.on) {
            const float x0 = std::max(area.x, clip.rect[0]), y0 = std::max(area.y, clip.rect[1]);
            const float x1 = std::min(area.xMax(), clip.rect[0] + clip.rect[2]);
            const float y1 = std::min(area.yMax(), clip.rect[1] + clip.rect[3]);
            inner = Clip{true, {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)}};
        }
        clips.push_back(inner);
    }
    for (Transform* child : node.children())
        if (child) GatherCanvas(*child, clips, world);
    // Gives the siblings of this node the clip that was in force before it.
    if (clipping) clips.pop_back();
}

// `x`, `top` and `width` are in screen units with y counted down from the top edge, the way the
// immediate GUI gives them. `alignment` is 0 for left, 1 for centre, 2 for right. The text is not
// wrapped, so one wider than `width` runs past it.
void GlRenderer::AddScreenText(const std::string& text, int fontSize, Color color, float x, float top, float width,
                               int alignment) {
    if (!texts_ || text.empty()) return;
    const int pixels = std::max(4, static_cast<int>(std::lround(static_cast<float>(fontSize) * pixelsPerUnit_.y)));
    const float perPixel = 1.0f / pixelsPerUnit_.y;
    const TextTexture* made = texts_->Get(text, pixels, false, 0);
    if (!made) return;
    const float w = static_cast<float>(made->width) * perPixel;
    const float h = static_cast<float>(made->height) * perPixel;
    float left = x;
    // For a text 40 wide in a width of 100 starting at x = 10, centring puts the left edge at 40
    // and right alignment at 70.
    if (alignment == 1) left = x + (width - w) * 0.5f;
    if (alignment == 2) left = x + width - w;
    // Quads are placed with y going up: on a screen 1080 high, a text 24 high with its top at 3
    // has its bottom at 1053.
    const float bottom = screen_.y - top - h;
    const Vector3 corners[4] = {
        {left, bottom, 0}, {left + w, bottom, 0}, {left + w, bottom + h, 0}, {left, bottom + h, 0}};
    AddQuad(corners, color, made->texture, Clip{});
}

// Adds the items the GUI recorded in its last pass, in their recorded order, so later ones cover
// earlier ones. Each is a background quad by kind, then its text. Without the GUI service there is
// nothing to add.
void GlRenderer::GatherImmediateGui() {
    ImmediateGui* gui = engine_.Service<ImmediateGui>();
    if (!gui) return;
    for (const GuiItem& item : gui->lastPass()) {
        const float x = item.rect.x, top = item.rect.y, w = item.rect.width, h = item.rect.height;
        const float bottom = screen_.y - top - h;
        const Vector3 area[4] = {{x, bottom, 0}, {x + w, bottom, 0}, {x + w, bottom + h, 0}, {x, bottom + h, 0}};
        const GuiStyle& style = gui->Style(item.style);
        Color text = style.textColor;
        text = Color{text.r * item.color.r, text.g * item.color.g, text.b * item.color.b, text.a * item.color.a};
        int alignment = 0;
        // Only the horizontal part of the anchor is used; the text starts at the top of its
        // rectangle in every case.
        switch (style.alignment) {
            case GuiAnchor::UpperCenter:
            case GuiAnchor::MiddleCenter:
            case GuiAnchor::LowerCenter: alignment = 1; break;
            case GuiAnchor::UpperRight:
            case GuiAnchor::MiddleRight:
            case GuiAnchor::LowerRight: alignment = 2; break;
            default: break;
        }
        switch (item.kind) {
            case GuiItemKind::Label: break;
            case GuiItemKind::Texture:
                AddQuad(area, Color{item.color.r, item.color.g, item.color.b, 0.5f}, white_, {});
                break;
            case GuiItemKind::Box:
            case GuiItemKind::Window:
            case GuiItemKind::Button:
            case GuiItemKind::TextField: {
                // Grey levels tell the kinds apart: 0.15 for boxes, windows and text fields, 0.3
                // for a button and 0.45 while it is pressed. A button's text is centred whatever
                // its style says.
                const float shade = item.kind == GuiItemKind::Button ? (item.pressed ? 0.45f : 0.3f) : 0.15f;
                AddQuad(area, Color{shade, shade, shade, 0.75f}, white_, {});
                if (item.kind == GuiItemKind::Button) alignment = 1;
                break;
            }
        }
        if (!item.enabled) text.a *= 0.5f;
        // The padding comes off both sides of the width, so centred and right-aligned texts keep
        // their distance from the border as well.
        const float pad = item.kind == GuiItemKind::Label ? 0.0f : 4.0f;
        AddScreenText(item.text, style.effectiveFontSize(), text, x + pad, top + pad, w - 2 * pad, alignment);
    }
}

// Sends the gathered quads in one buffer and draws them batch by batch. It does not empty
// uiVertices_ or uiBatches_, so whoever gathers next has to clear them first. Blending must
// already be on; `depthTest` true leaves the depth test as the caller set it.
void GlRenderer::FlushUi(const glm::mat4& projection, bool depthTest) {
    if (uiVertices_.empty()) return;
    if (capture_)
        for (const UiVertex& v : uiVertices_) {
            // Kept before the divide by w, in the same form as Capture stores the shapes.
            const glm::vec4 p = projection * glm::vec4(v.x, v.y, v.z, 1);
            captured_.insert(captured_.end(), {p.x, p.y, p.z, p.w});
        }
    glUseProgram(uiProgram_);
    glUniformMatrix4fv(uUiProjection_, 1, GL_FALSE, glm::value_ptr(projection));
    glUniform1i(uUiTexture_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices_.size() * sizeof(UiVertex)), uiVertices_.data(),
                 GL_STREAM_DRAW);
    if (!depthTest) glDisable(GL_DEPTH_TEST);
    // Within a camera the scissor is already on and matches the viewport. A batch without a clip
    // then goes back to that rectangle, which keeps plates inside the camera's part of the window;
    // on the whole screen the scissor is simply switched off.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const bool scissored = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    for (const UiBatch& batch : uiBatches_) {
        if (batch.count == 0) continue;
        if (batch.clip) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(batch.clipRect[0], batch.clipRect[1], batch.clipRect[2], batch.clipRect[3]);
        } else if (!scissored) {
            glDisable(GL_SCISSOR_TEST);
        } else {
            glScissor(viewport[0], viewport[1], viewport[2], viewport[3]);
        }
        glBindTexture(GL_TEXTURE_2D, batch.texture);
        glDrawArrays(GL_TRIANGLES, batch.first, batch.count);
        stats_.drawCalls += 1;
        stats_.triangles += batch.count / 3;
    }
    // A clipped last batch would otherwise leave its rectangle active for what is drawn next.
    if (!scissored) glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

// --- the frame -----------------------------------------------------------------------------------

void GlRenderer::Capture(const glm::mat4& transform, const MeshData& mesh) {
    for (unsigned index : mesh.indices) {
        const float* v = &mesh.vertices[static_cast<std::size_t>(index) * 6];
        const glm::vec4 p = transform * glm::vec4(v[0], v[1], v[2], 1);
        captured_.insert(captured_.end(), {p.x, p.y, p.z, p.w});
    }
}

// Draws one frame into a framebuffer of `width` by `height` pixels. Gathering comes before the
// cameras, and the screen interface after them, so that it covers what they show. Presenting the
// result is left to the caller.
void GlRenderer::Render(int width, int height) {
    ++frame_;
    stats_ = {};
    captured_.clear();
    const Display& display = Display::Of(engine_);
    screen_ = display.size();
    // Screen units to framebuffer pixels: a display of 1920 x 1080 drawn at 3840 x 2160 gives 2 on
    // each axis. AddQuad, the camera rectangles and the text sizes depend on it, so it is set
    // before anything is gathered.
    pixelsPerUnit_ = {static_cast<float>(width) / screen_.x, static_cast<float>(height) / screen_.y};
    glViewport(0, 0, width, height);
    // The scissor and the depth mask both limit glClear, so they are put into a known state before
    // the whole window is cleared.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0.08f, 0.09f, 0.11f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The statistics and the capture are already reset, so a renderer that failed to set up
    // reports an empty frame.
    if (!ready_) return;

    std::vector<UiCanvas*> screenCanvases;
    // Filled before the cameras run, since each of them draws these canvases again from its own
    // view.
    worldCanvases_.clear();
    for (UiCanvas* canvas : engine_.scene().FindObjectsOfType<UiCanvas>()) {
        if (!canvas->enabled() || !canvas->isRoot()) continue;
        if (canvas->worldSpace)
            worldCanvases_.push_back(&canvas->transform());
        else
            screenCanvases.push_back(canvas);
    }
    GatherScene();
    if (CameraService* cameras = engine_.Service<CameraService>())
        for (Camera* camera : cameras->cameras())
            if (!camera->targetTexture) DrawCamera(*camera, width, height);

    // The screen: canvases by sort order (then scene order), the immediate GUI, the overlay.
    glViewport(0, 0, width, height);
    // The cameras leave their own state behind; the interface is painted in order, without depth,
    // and needs blending for its translucent fills and text.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The last camera's world-space quads are still in these lists and would be drawn a second
    // time in screen units.
    uiVertices_.clear();
    uiBatches_.clear();
    // Stable, so canvases of equal sort order keep the order in which the scene gave them.
    std::stable_sort(screenCanvases.begin(), screenCanvases.end(),
                     [](const UiCanvas* a, const UiCanvas* b) { return a->sortOrder < b->sortOrder; });
    std::vector<Clip> clips;
    for (UiCanvas* canvas : screenCanvases) GatherCanvas(canvas->transform(), clips, false);
    GatherImmediateGui();
    if (!overlay_.empty()) {
        const float h = 30;
        const Vector3 backing[4] = {
            {0, screen_.y - h, 0}, {460, screen_.y - h, 0}, {460, screen_.y, 0}, {0, screen_.y, 0}};
        AddQuad(backing, Color{0, 0, 0, 0.6f}, white_, {});
        AddScreenText(overlay_, 20, Color::White, 8, 3, 0, 0);
    }
    // Screen units map straight to the picture with the origin at the lower left, matching the
    // corners that the canvas and GUI code produce. The batches hold texture names from texts_, so
    // these must stay alive until this call is done.
    FlushUi(glm::ortho(0.0f, screen_.x, 0.0f, screen_.y, -1.0f, 1.0f), false);
    glDisable(GL_BLEND);
    if (texts_) texts_->EndFrame();
    // Meshes of objects gone for a while (mesh colliders of an earlier scene) are let go.
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        // Only collider meshes are dropped, after more than 600 frames without a lookup, about 10
        // seconds at 60 frames a second. The box, sphere and capsules stay until the renderer
        // goes. It is done at the end of the frame, when the pointers in items_ are no longer
        // used; the next GatherScene clears them first.
        if (std::get<0>(it->first) == 3 && frame_ - it->second.lastUsed > 600) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ebo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace grell::window
