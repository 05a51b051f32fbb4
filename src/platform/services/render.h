#pragma once
// Rendering state, kept headless: shaders by name, materials made in code with named shader
// parameters, render textures, renderer components (enabled flag, materials, lightmap index) and
// the scene's ambient light. Nothing is drawn; the state is what a later windowed front end
// draws from, and what tests read.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/base/json.h"
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/engine_service.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"

namespace grell {

class Engine;

using Matrix4 = glm::mat4;

// Named values handed to a shader. Integers are kept as floats, as shaders read them.
class ShaderParameters {
public:
    void SetFloat(std::string_view name, float value) { values_[std::string(name)] = value; }
    void SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
    void SetVector(std::string_view name, const Vector4& value) { values_[std::string(name)] = value; }
    // Colours go as (r, g, b, a) vectors.
    void SetColor(std::string_view name, const Color& c) { SetVector(name, Vector4{c.r, c.g, c.b, c.a}); }
    void SetMatrix(std::string_view name, const Matrix4& value) { values_[std::string(name)] = value; }
    void SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
        values_[std::string(name)] = std::move(texture);
    }
    void SetTextureOffset(std::string_view name, Vector2 offset) { offsets_[std::string(name)] = offset; }

    // Empty for a missing name or one holding another kind of value.
    std::optional<float> GetFloat(std::string_view name) const;
    std::optional<Vector4> GetVector(std::string_view name) const;
    std::optional<Color> GetColor(std::string_view name) const;
    std::optional<Matrix4> GetMatrix(std::string_view name) const;
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;
    Vector2 GetTextureOffset(std::string_view name) const;
    bool Has(std::string_view name) const { return values_.find(name) != values_.end(); }
    std::vector<std::string> Names() const;
    void Clear();

private:
    using Entry = std::variant<float, Vector4, Matrix4, std::shared_ptr<Texture>>;
    std::map<std::string, Entry, std::less<>> values_;
    std::map<std::string, Vector2, std::less<>> offsets_;
};
// Scene data: {"_Speed": 2, "_Color": [1, 0, 0, 1]} (numbers and four-number vectors).
void to_json(Json& j, const ShaderParameters& parameters);
void from_json(const Json& j, ShaderParameters& parameters);

// An image program, by name.
class Shader {
public:
    explicit Shader(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    bool isSupported() const { return supported_; }

private:
    friend class RenderService;
    std::string name_;
    bool supported_ = true;
};

// A material made in code from a shader, owned by whoever made it (image effects).
class ShaderMaterial {
public:
    explicit ShaderMaterial(std::shared_ptr<Shader> shader) : shader_(std::move(shader)) {}
    const std::shared_ptr<Shader>& shader() const { return shader_; }
    ShaderParameters& parameters() { return parameters_; }
    const ShaderParameters& parameters() const { return parameters_; }
    int passCount() const { return 1; }

private:
    std::shared_ptr<Shader> shader_;
    ShaderParameters parameters_;
};

// A texture a camera draws into.
class RenderTexture final : public Texture {
public:
    RenderTexture(int w, int h, int depthBits = 0) : depthBits(depthBits) {
        width = w;
        height = h;
    }
    int depthBits;
};

// One full-screen copy of an image through a material, as a frame's image effects do them.
struct BlitRecord {
    int frame = 0;
    std::string shader;  // empty for a plain copy
    int pass = -1;       // -1: every pass
    int width = 0, height = 0;
};

class RenderService : public EngineService<RenderService> {
public:
    explicit RenderService(Engine& engine);

    // The scene's ambient light; dark grey by default.
    Color ambientLight() const { return ambientLight_; }
    void SetAmbientLight(Color color) { ambientLight_ = color; }

    // Headless, every named shader is found and supported unless a test says otherwise; an
    // empty name finds none.
    std::shared_ptr<Shader> FindShader(std::string_view name);
    void SetShaderSupported(std::string_view name, bool supported);

    void Blit(const RenderTexture& source, RenderTexture& destination, const ShaderMaterial* material = nullptr,
              int pass = -1);
    // The copies of the last rendered frame.
    const std::vector<BlitRecord>& blits() const { return blits_; }
    void BeginFrame();

private:
    Engine& engine_;
    Color ambientLight_{0.2f, 0.2f, 0.2f, 1};
    std::map<std::string, std::shared_ptr<Shader>, std::less<>> shaders_;
    std::vector<BlitRecord> blits_;
    int blitFrame_ = -1;
};

// Short forms on the engine in use.
class Graphics {
public:
    static void Blit(const RenderTexture& source, RenderTexture& destination, const ShaderMaterial* material = nullptr,
                     int pass = -1) {
        RenderService::Current().Blit(source, destination, material, pass);
    }
};

// Something drawn: its enabled flag is the component's. Materials are shared resources; a
// lightmap index of -1 means none.
class Renderer : public Component {
    GRELL_COMPONENT(Renderer)
public:
    std::vector<std::shared_ptr<Material>> materials;
    int lightmapIndex = -1;

    // The first material, or none.
    std::shared_ptr<Material> material() const { return materials.empty() ? nullptr : materials.front(); }
    // Replaces the first material (adds one when there is none).
    void SetMaterial(std::shared_ptr<Material> m);
};

class MeshRenderer final : public Renderer {
    GRELL_COMPONENT(MeshRenderer)
};

class SkinnedMeshRenderer final : public Renderer {
    GRELL_COMPONENT(SkinnedMeshRenderer)
};

// Puts a scene's lighting in place when the scene is built: scene data sets "ambientLight".
class SceneLighting final : public Component {
    GRELL_COMPONENT(SceneLighting)
public:
    Color ambientLight{0.2f, 0.2f, 0.2f, 1};
    void Awake() override;
};

}  // namespace grell
