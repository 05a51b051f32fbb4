/*
 * Keeps rendering state that can be read back although nothing is drawn. ShaderParameters holds
 * typed values by name and converts the plain ones to and from scene data; RenderService hands out
 * one shared Shader per name and records the blits of a frame. Renderer components hold their own
 * materials, while SceneLighting passes its colour on to the service.
 */
#include "platform/services/render.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/base/log.h"
#include "platform/core/engine.h"

namespace grell {

// --- ShaderParameters ------------------------------------------------------------------

std::optional<float> ShaderParameters::GetFloat(std::string_view name) const {
    auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    // A name holds one value of one kind: setting a vector over a float replaces it, and GetFloat
    // then finds nothing.
    if (const float* f = std::get_if<float>(&it->second)) return *f;
    return std::nullopt;
}

std::optional<Vector4> ShaderParameters::GetVector(std::string_view name) const {
    auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    if (const Vector4* v = std::get_if<Vector4>(&it->second)) return *v;
    return std::nullopt;
}

std::optional<Color> ShaderParameters::GetColor(std::string_view name) const {
    // Colours are stored as vectors, so a vector set with SetVector can be read as a colour too.
    auto v = GetVector(name);
    if (!v) return std::nullopt;
    return Color{v->x, v->y, v->z, v->w};
}

std::optional<Matrix4> ShaderParameters::GetMatrix(std::string_view name) const {
    auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    if (const Matrix4* m = std::get_if<Matrix4>(&it->second)) return *m;
    return std::nullopt;
}

std::shared_ptr<Texture> ShaderParameters::GetTexture(std::string_view name) const {
    auto it = values_.find(name);
    if (it == values_.end()) return nullptr;
    if (const auto* t = std::get_if<std::shared_ptr<Texture>>(&it->second)) return *t;
    return nullptr;
}

Vector2 ShaderParameters::GetTextureOffset(std::string_view name) const {
    auto it = offsets_.find(name);
    return it == offsets_.end() ? Vector2{0, 0} : it->second;
}

std::vector<std::string> ShaderParameters::Names() const {
    std::vector<std::string> names;
    // Names come out in sorted order, as the map keeps them. A name that has only a texture offset
    // is not among them.
    for (const auto& [name, value] : values_) names.push_back(name);
    return names;
}

void ShaderParameters::Clear() {
    values_.clear();
    offsets_.clear();
}

void to_json(Json& j, const ShaderParameters& parameters) {
    j = Json::object();
    for (const auto& name : parameters.Names()) {
        // Matrices and textures match neither branch and are left out, as are texture offsets, so
        // reading the result back restores only floats and vectors.
        if (auto f = parameters.GetFloat(name)) {
            j[name] = *f;
        } else if (auto v = parameters.GetVector(name)) {
            j[name] = Json::array({v->x, v->y, v->z, v->w});
        }
    }
}

void from_json(const Json& j, ShaderParameters& parameters) {
    if (!j.is_object()) throw std::invalid_argument("shader parameters are an object");
    // Filled apart and moved over at the end, so a bad entry that throws leaves the caller's
    // parameters untouched. On success the old values are replaced, not merged.
    ShaderParameters out;
    for (const auto& [name, value] : j.items()) {
        if (value.is_number()) {
            out.SetFloat(name, value.get<float>());
        } else if (value.is_array() && value.size() == 4 &&
                   std::all_of(value.begin(), value.end(), [](const Json& v) { return v.is_number(); })) {
            out.SetVector(name, Vector4{value[0].get<float>(), value[1].get<float>(), value[2].get<float>(),
                                        value[3].get<float>()});
        } else {
            throw std::invalid_argument("a shader parameter is a number or four numbers");
        }
    }
    parameters = std::move(out);
}

// --- RenderService -----------------------------------------------------------------------

RenderService::RenderService(Engine& engine) : engine_(engine) {
    Log::Info("Rendering: headless; cameras, materials and image effects keep their state, nothing is drawn");
}

std::shared_ptr<Shader> RenderService::FindShader(std::string_view name) {
    if (name.empty()) return nullptr;
    auto it = shaders_.find(name);
    // Made on first request and kept, so later requests for the name share one object. A support
    // flag set through SetShaderSupported is thus seen by holders of the shader, and can be set
    // before anyone has asked for it.
    if (it == shaders_.end())
        it = shaders_.emplace(std::string(name), std::make_shared<Shader>(std::string(name))).first;
    return it->second;
}

void RenderService::SetShaderSupported(std::string_view name, bool supported) {
    if (auto shader = FindShader(name)) shader->supported_ = supported;
}

void RenderService::BeginFrame() {
    blits_.clear();
    blitFrame_ = engine_.clock().frameCount();
}

void RenderService::Blit(const RenderTexture&, RenderTexture& destination, const ShaderMaterial* material, int pass) {
    // The first blit of a new frame drops the records of the one before; further blits in that
    // frame add to the list. In a frame without a blit or a BeginFrame call, the old records stay
    // readable.
    if (blitFrame_ != engine_.clock().frameCount()) BeginFrame();
    BlitRecord record;
    record.frame = blitFrame_;
    // No material, or a material without a shader, is recorded as an empty name.
    record.shader = material && material->shader() ? material->shader()->name() : std::string();
    record.pass = pass;
    record.width = destination.width;
    record.height = destination.height;
    blits_.push_back(std::move(record));
}

// --- renderers ----------------------------------------------------------------------------

GRELL_REGISTER(Renderer, Component) {
    b.Field("materials", &Renderer::materials);
    b.Field("lightmapIndex", &Renderer::lightmapIndex);
}
GRELL_REGISTER(MeshRenderer, Renderer) {}
GRELL_REGISTER(SkinnedMeshRenderer, Renderer) {}

// Only the first slot changes; further materials keep their places.
void Renderer::SetMaterial(std::shared_ptr<Material> m) {
    if (materials.empty())
        materials.push_back(std::move(m));
    else
        materials.front() = std::move(m);
}

GRELL_REGISTER(SceneLighting, Component) {
    b.Field("ambientLight", &SceneLighting::ambientLight);
}

void SceneLighting::Awake() {
    // Copied once: a later change to the component's field does not reach the service.
    RenderService::Of(engine()).SetAmbientLight(ambientLight);
}

}  // namespace grell
