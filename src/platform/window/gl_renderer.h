#pragma once
// The window's renderer: draws what the engine's rendering state says, on OpenGL 3.3 core.
//
// Every enabled camera (depth order, its viewport, field of view and clear settings, its culling
// mask against the objects' layers) draws the scene as simple shapes: each collider that is not a
// trigger (box, sphere, capsule, mesh) in the colour of a renderer on its object, or a stand-in
// colour; each mesh renderer without a collider as a box of its object's size; each skinned
// renderer (a character's or a creature's body) as a capsule fitting the body collider above it
// (a solid one, else one switched off or a trigger, as a bot's), in its material's colour; playing particle systems as
// small balls. Light is the scene's ambient light and one fixed sun. World-space canvases (name plates) are drawn in
// the scene, the screen-space canvases over it (sort order, then child order; masks clip), then the immediate- mode
// GUI's last pass and an optional overlay line. A world-space canvas is drawn a centimetre to its unit about its place.
//
// The screen is the `Display` size (what the engine, the cameras and the canvases see); it is
// stretched to the pixels drawn into. Images carry only sizes in this content (no pixels), so an
// image is drawn as a faint fill of its colour inside an outline of it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "platform/base/math.h"
#include "platform/window/gl.h"
#include "platform/window/gl_meshes.h"

namespace grell {
class Camera;
class Engine;
class Transform;
}  // namespace grell

namespace grell::window {

class TextCache;

struct FrameStats {
    int cameras = 0;
    int shapes = 0;   // scene shapes drawn, over every camera
    int uiQuads = 0;  // interface quads (texts included)
    int drawCalls = 0;
    std::int64_t triangles = 0;
};

class GlRenderer {
public:
    // Needs a current OpenGL 3.3 core context; see ready().
    explicit GlRenderer(Engine& engine);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // False when the shaders did not build (error() says why); Render then only clears.
    bool ready() const { return ready_; }
    const std::string& error() const { return error_; }

    // Draws the engine's current frame into the framebuffer bound now, `width` x `height` pixels.
    void Render(int width, int height);
    const FrameStats& stats() const { return stats_; }

    // A line drawn at the top left over everything (frame counter and time); empty for none.
    void SetOverlay(std::string text) { overlay_ = std::move(text); }

    // While on, every triangle drawn is also kept in clip space (x, y, z, w for each corner) until
    // the next frame: what a plain loop draws to compare against.
    void SetCapture(bool on) { capture_ = on; }
    const std::vector<float>& captured() const { return captured_; }

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei indices = 0;
        MeshData data;          // kept for the capture
        bool twoSided = false;  // mesh colliders: drawn from both sides
        std::uint64_t lastUsed = 0;
    };
    // Kind (box, sphere, capsule, mesh), two sizes in millimetres, an owner id and its mesh version.
    using MeshKey = std::tuple<int, int, int, std::uint64_t, std::uint64_t>;
    struct Item {
        GpuMesh* mesh;
        glm::mat4 model;
        Color color;
        int layer;
    };
    struct UiVertex {
        float x, y, z, u, v, r, g, b, a;
    };
    struct UiBatch {
        GLuint texture;
        bool clip;
        int clipRect[4];
        int first, count;
    };
    struct Clip {
        bool on = false;
        float rect[4] = {0, 0, 0, 0};  // screen units: x, y, width, height
    };

    GpuMesh& Mesh(const MeshKey& key, const std::function<MeshData()>& make);
    void Upload(GpuMesh& mesh);
    void GatherScene();
    void DrawCamera(Camera& camera, int width, int height);
    void DrawItems(const glm::mat4& viewProjection, int cullingMask);
    void GatherCanvas(Transform& node, std::vector<Clip>& clips, bool world);
    void GatherImmediateGui();
    void AddQuad(const Vector3 corners[4], const Color& color, GLuint texture, const Clip& clip,
                 const Vector2 uv0 = {0, 0}, const Vector2 uv1 = {1, 1});
    void AddText(Transform& at, const std::string& text, int fontSize, bool bold, Color color, float areaWidth,
                 Vector2 center, const Clip& clip, bool world);
    void AddScreenText(const std::string& text, int fontSize, Color color, float x, float top, float width,
                       int alignment);
    void FlushUi(const glm::mat4& projection, bool depthTest);
    void Capture(const glm::mat4& transform, const MeshData& mesh);

    Engine& engine_;
    bool ready_ = false;
    std::string error_;
    GLuint sceneProgram_ = 0, uiProgram_ = 0;
    GLint uViewProjection_ = -1, uAmbient_ = -1, uSun_ = -1, uTwoSided_ = -1;
    GLint uUiProjection_ = -1, uUiTexture_ = -1;
    GLuint instanceBuffer_ = 0;
    GLuint uiVao_ = 0, uiBuffer_ = 0, white_ = 0;
    std::map<MeshKey, GpuMesh> meshes_;
    std::unique_ptr<TextCache> texts_;
    std::vector<Item> items_;
    std::vector<float> instances_;
    std::vector<UiVertex> uiVertices_;
    std::vector<UiBatch> uiBatches_;
    std::vector<Transform*> worldCanvases_;
    std::optional<Vector3> worldCanvas_;  // the place of the world-space canvas being gathered
    Vector2 screen_{1280, 720};
    Vector2 pixelsPerUnit_{1, 1};
    std::uint64_t frame_ = 0;
    std::string overlay_;
    FrameStats stats_;
    bool capture_ = false;
    std::vector<float> captured_;
};

}  // namespace grell::window
