#pragma once
// Resources by path under content/resources/, looked up without regard to case (the game spells
// some names two ways). One shared, mutable instance per path; a miss gives none and logs
// nothing. Kinds by file name:
//   <path>.template.json  object template         <path>.asset.json  data asset (JSON)
//   <path>.txt / .json / .xml / .bytes  text asset
//   media.json            stand-ins for textures, sprites, materials and audio clips:
//                         {"textures": {"Icons/Gun1": {"width": 64, "height": 64}},
//                          "sprites": {...}, "materials": {"Skins/Red": {}},
//                          "audio": {"Audio/Shot": {"length": 0.4, "file": "Audio/Shot.wav"}}}
//                         a material may give its "color" ([r, g, b] or [r, g, b, a]); a clip its
//                         sound "file" (relative to the resource folder), which a front end
//                         that plays sound reads; headless, only the length counts.
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/document_file.h"
#include "platform/core/field_codec.h"

namespace grell {

class Resource {
public:
    virtual ~Resource() = default;
    // The path it was loaded by, as the content spells it (no extension).
    const std::string& path() const { return path_; }
    // The last element of the path.
    std::string name() const;

private:
    friend class Resources;
    std::string path_;
};

class Template final : public Resource {
public:
    Template() = default;
    explicit Template(Json data) : data_(std::move(data)) {}
    const Json& data() const { return data_; }
    Json& data() { return data_; }

private:
    Json data_;
};

class DataAsset final : public Resource {
public:
    const Json& data() const { return data_; }
    Json& data() { return data_; }

private:
    friend class Resources;
    Json data_;
};

class TextAsset final : public Resource {
public:
    // A text made in code (tests, generated content), for Resources::Add.
    static std::shared_ptr<TextAsset> FromText(std::string text) {
        auto asset = std::make_shared<TextAsset>();
        asset->text_ = std::move(text);
        return asset;
    }
    const std::string& text() const { return text_; }

private:
    friend class Resources;
    std::string text_;
};

class Texture : public Resource {
public:
    int width = 0;
    int height = 0;
};
class Sprite final : public Texture {};
class Material final : public Resource {
public:
    std::string shader;
    Color color = Color::White;
    std::shared_ptr<Texture> mainTexture;
    // Texture offsets by property name ("_MainTex"); (0, 0) for a name without one.
    std::map<std::string, Vector2, std::less<>> textureOffsets;
    void SetTextureOffset(std::string_view name, const Vector2& offset) { textureOffsets[std::string(name)] = offset; }
    Vector2 GetTextureOffset(std::string_view name) const {
        auto it = textureOffsets.find(name);
        return it == textureOffsets.end() ? Vector2{0, 0} : it->second;
    }
};
class AudioClip final : public Resource {
public:
    float length = 0.0f;
    // The sound's file (a WAV file), empty for a clip that has only its length.
    std::filesystem::path file;
};

class Resources {
public:
    Resources() = default;
    // Indexes the files under `root` (content/resources). Safe to call again.
    void SetRoot(const std::filesystem::path& root);
    const std::filesystem::path& root() const { return root_; }
    // Starts reading and parsing the file of the template or data asset at `path` on a thread of
    // its own, so that its first load soon after finds the document made (the content assets at
    // start, beside the menu scene's read ahead). The next load of that file takes it, once; a
    // path with no such file, one already loaded or being read is left alone. With
    // BinaryCopy::Expected the document comes from the file's binary copy (document_file.h).
    void Prefetch(std::string_view path, BinaryCopy copy = BinaryCopy::None);

    template <class T>
    std::shared_ptr<T> Load(std::string_view path) {
        return std::dynamic_pointer_cast<T>(LoadKind(typeid(T), path));
    }
    // Every resource of one kind directly or deeper under `folder`, ordered by path.
    template <class T>
    std::vector<std::shared_ptr<T>> LoadAll(std::string_view folder) {
        std::vector<std::shared_ptr<T>> out;
        for (const auto& path : PathsUnder(typeid(T), folder))
            if (auto r = Load<T>(path)) out.push_back(std::move(r));
        return out;
    }

    // Data assets made into game records once per path and then shared: `make` turns the
    // asset's JSON into the record (none on failure).
    template <class T>
    std::shared_ptr<T> LoadRecord(std::string_view path, const std::function<std::shared_ptr<T>(const Json&)>& make) {
        const std::string key = Key(path) + "#" + typeid(T).name();
        if (auto it = records_.find(key); it != records_.end()) return std::static_pointer_cast<T>(it->second);
        auto asset = Load<DataAsset>(path);
        if (!asset) return nullptr;
        auto record = make(asset->data());
        if (record) records_[key] = record;
        return record;
    }

    // Adds a resource made in code (tests, generated content).
    void Add(std::string_view path, std::shared_ptr<Resource> resource);
    void Unload(std::string_view path);
    // Forgets every loaded resource nothing else holds any more (a later load reads it again);
    // returns how many.
    std::size_t UnloadUnused();
    void UnloadAll();

private:
    enum class Kind { Template, Data, Text, Texture, Sprite, Material, Audio };
    struct Entry {
        std::filesystem::path file;  // empty for media stand-ins
        std::string spelledPath;
        Kind kind;
        Json meta;
    };

    static std::string Key(std::string_view path);
    std::shared_ptr<Resource> LoadKind(const std::type_info& type, std::string_view path);
    // LoadKind without the answers kept by spelling; `triedToMake` tells whether a file of the kind
    // was there to make the resource from.
    std::shared_ptr<Resource> Find(const std::type_info& type, std::string_view path, bool& triedToMake);
    std::vector<std::string> PathsUnder(const std::type_info& type, std::string_view folder) const;
    std::shared_ptr<Resource> Make(const Entry& entry);
    static bool KindFits(Kind kind, const std::type_info& type);

    std::filesystem::path root_;
    std::multimap<std::string, Entry> index_;                 // key: lower-case path without extension
    std::map<std::string, std::shared_ptr<Resource>> cache_;  // key: lower-case path + kind
    std::map<std::string, std::shared_ptr<void>> records_;
    // Documents being read ahead by Prefetch, by file.
    std::map<std::filesystem::path, std::future<DocumentRead>> prefetched_;
    // What a load answered, by the path as spelled and the type asked for, so that a path loaded
    // every frame skips the spelling of its key and the map walks. Emptied whenever the cache
    // changes other than by a load; a load whose making failed is not kept.
    struct SpelledHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view path) const { return std::hash<std::string_view>()(path); }
    };
    struct Loaded {
        const std::type_info* type;
        std::shared_ptr<Resource> resource;
    };
    std::unordered_map<std::string, std::vector<Loaded>, SpelledHash, std::equal_to<>> loadedBySpelling_;
};

// Resource fields in scene data are written as their path.
template <class T>
struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Resource, T>>> {
    static bool Load(const Json& j, std::shared_ptr<T>& out, LoadContext& ctx) {
        if (j.is_null()) {
            out = nullptr;
            return true;
        }
        if (!j.is_string() || !ctx.resources) return false;
        out = ctx.resources->Load<T>(j.get<std::string>());
        return true;
    }
    static Json Save(const std::shared_ptr<T>& v, SaveContext&) { return v ? Json(v->path()) : Json(nullptr); }
};

}  // namespace grell
