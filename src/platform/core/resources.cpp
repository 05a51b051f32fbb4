/*
 * Finds resources under a root folder by a path that ignores case and slash style, makes them on
 * demand and shares one instance among callers. SetRoot fills the index from file suffixes and
 * media.json lists; a load then goes from LoadKind to Find and, on a miss, to Make. Answers are
 * kept at two levels: cache_ by normalised path and type, and loadedBySpelling_ in front of it by
 * the path exactly as asked. Whatever changes cache_ from outside a load must also clear
 * loadedBySpelling_, or old answers would go on being given. Prefetch may start a document's read
 * early, for Make to collect.
 */
#include "platform/core/resources.h"

#include <algorithm>
#include <type_traits>

#include <fmt/format.h>

#include "platform/base/json.h"
#include "platform/base/log.h"

namespace grell {
namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    // The character passes through unsigned char because std::tolower is undefined for negative
    // values, which a plain char can hold for bytes above 127.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A template's or data asset's document, or why not.
Result<Json> ReadJson(const std::filesystem::path& file) {
    return ReadDocumentFile(file, BinaryCopy::None, "cannot be read").document;
}

// Generic (forward-slash) paths ordered as std::filesystem::path orders them, element by element:
// the separator comes before every other character.
bool PathBefore(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] == b[i]) continue;
        // With plain character order "a-b" would come before "a/b", as '-' is less than '/'; here
        // "a/b" comes first.
        if (a[i] == '/') return true;
        if (b[i] == '/') return false;
        // Compared as unsigned, bytes above 127 sort after ASCII whether or not char is signed.
        return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    }
    return a.size() < b.size();
}

}  // namespace

std::string Resource::name() const {
    // "ui/Door" gives "Door"; a path without a slash is its own name.
    auto slash = path_.find_last_of('/');
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

std::string Resources::Key(std::string_view path) {
    std::string key = Lower(path);
    // Backslashes are turned before the leading slashes are dropped, so "\UI\Door" and "/ui/door"
    // both become "ui/door". Trailing slashes stay.
    std::replace(key.begin(), key.end(), '\\', '/');
    while (!key.empty() && key.front() == '/') key.erase(key.begin());
    return key;
}

void Resources::SetRoot(const std::filesystem::path& root) {
    root_ = root;
    index_.clear();
    cache_.clear();
    loadedBySpelling_.clear();
    records_.clear();
    // The entries are futures from std::async, so dropping one waits for its read if that is still
    // running.
    prefetched_.clear();
    std::error_code ec;
    // Without a directory the index stays empty, and only resources given to Add can be found.
    if (!std::filesystem::is_directory(root, ec)) return;
    // Each file by its path relative to the root, in the order of the paths.
    struct Found {
        std::filesystem::path file;
        std::string relative;
    };
    std::vector<Found> files;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::filesystem::path file = it->path();
        std::string relative = file.lexically_relative(root).generic_string();
        files.push_back(Found{std::move(file), std::move(relative)});
    }
    // Directory iteration has no set order, so sorting makes the order in which entries are added,
    // and the messages logged, the same from run to run.
    std::sort(files.begin(), files.end(),
              [](const Found& a, const Found& b) { return PathBefore(a.relative, b.relative); });
    for (const auto& [file, relative] : files) {
        struct Suffix {
            std::string_view text;
            Kind kind;
        };
        // The first match wins, so the longer suffixes must come before ".json".
        // "ui/Door.template.json" becomes the template "ui/Door"; with ".json" first it would be
        // the text "ui/Door.template".
        static constexpr Suffix kSuffixes[] = {{".template.json", Kind::Template},
                                               {".asset.json", Kind::Data},
                                               {".json", Kind::Text},
                                               {".txt", Kind::Text},
                                               {".xml", Kind::Text},
                                               {".bytes", Kind::Text}};
        // A list may lie in any folder, but the paths inside it are taken as written, not relative
        // to that folder. The list itself is not indexed as a text.
        if (relative == "media.json" || EndsWith(relative, "/media.json")) {
            Result<Json> parsed = ReadJson(file);
            if (!parsed || !parsed.value().is_object()) {
                Log::Error(fmt::format("Resource list {} is unreadable ({})", relative,
                                       parsed ? std::string("not an object") : parsed.error()));
                continue;
            }
            const Json& media = parsed.value();
            const std::pair<const char*, Kind> sections[] = {{"textures", Kind::Texture},
                                                             {"sprites", Kind::Sprite},
                                                             {"materials", Kind::Material},
                                                             {"audio", Kind::Audio}};
            for (const auto& [section, kind] : sections) {
                const auto list = media.find(section);
                // A missing section is normal and passes without a message; only one of the wrong
                // type is logged.
                if (list == media.end()) continue;
                if (!list->is_object()) {
                    Log::Error(
                        fmt::format("Resource list {}: \"{}\" is not an object; it is left out", relative, section));
                    continue;
                }
                for (const auto& [path, meta] : list->items()) {
                    if (!meta.is_object()) {
                        Log::Error(fmt::format("Resource list {}: {} \"{}\" is not an object; it is left out", relative,
                                               section, path));
                        continue;
                    }
                    // The entry has no file: Make builds these kinds from `meta` alone. One key
                    // can hold several entries, such as a texture and a template of the same path,
                    // which are told apart by kind.
                    index_.emplace(Key(path), Entry{{}, path, kind, meta});
                }
            }
            continue;
        }
        for (const auto& suffix : kSuffixes) {
            if (!EndsWith(relative, suffix.text)) continue;
            std::string path = relative.substr(0, relative.size() - suffix.text.size());
            // The key is normalised, while the entry keeps the path as it is spelled on disk, for
            // messages, PathsUnder and the resource's own name.
            index_.emplace(Key(path), Entry{file, path, suffix.kind, {}});
            break;
        }
    }
}

bool Resources::KindFits(Kind kind, const std::type_info& type) {
    // Types are compared exactly, so a base class works only where it is listed: a sprite can be
    // asked for as Sprite, Texture or Resource, but a texture not as Sprite. A new kind needs its
    // own case, or look-ups will skip it.
    switch (kind) {
        case Kind::Template: return type == typeid(Template) || type == typeid(Resource);
        case Kind::Data: return type == typeid(DataAsset) || type == typeid(Resource);
        case Kind::Text: return type == typeid(TextAsset) || type == typeid(Resource);
        case Kind::Texture: return type == typeid(Texture) || type == typeid(Resource);
        case Kind::Sprite: return type == typeid(Sprite) || type == typeid(Texture) || type == typeid(Resource);
        case Kind::Material: return type == typeid(Material) || type == typeid(Resource);
        case Kind::Audio: return type == typeid(AudioClip) || type == typeid(Resource);
    }
    return false;
}

namespace {

// A member of a media entry's meta, or `fallback` (with an error naming the entry) when it has
// another type.
template <typename T>
T MetaValue(const auto& entry, const char* member, T fallback) {
    const auto it = entry.meta.find(member);
    if (it == entry.meta.end()) return fallback;
    // Whole-number members refuse fractions, while float members take both: a width of 12.5 falls
    // back, a length of 3 is read as 3.0. A missing member gives the fallback without a message.
    const bool fits = std::is_same_v<T, std::string> ? it->is_string()
                      : std::is_integral_v<T>        ? it->is_number_integer()
                                                     : it->is_number();
    if (!fits) {
        Log::Error(fmt::format("Resource {}: \"{}\" has the wrong type; {} is used", entry.spelledPath, member,
                               Json(fallback).dump()));
        return fallback;
    }
    return it->template get<T>();
}

}  // namespace

void Resources::Prefetch(std::string_view path, BinaryCopy copy) {
    const std::string key = Key(path);
    auto [first, last] = index_.equal_range(key);
    for (auto it = first; it != last; ++it) {
        const Entry& entry = it->second;
        if (entry.kind != Kind::Template && entry.kind != Kind::Data) continue;
        // This must be built the same way as the file key in Find, or a document already loaded
        // would be read again.
        const std::string fileKey = key + "#file" + std::to_string(static_cast<int>(entry.kind));
        if (cache_.count(fileKey) || prefetched_.count(entry.file)) return;
        // The task owns copies of the path and the mode and touches no member of this class, so it
        // can run beside other calls. The future has to be stored: a dropped one would wait for
        // the read right here.
        prefetched_.emplace(entry.file, std::async(std::launch::async, [copy, file = entry.file] {
                                return ReadDocumentFile(file, copy, "cannot be read");
                            }));
        return;
    }
}

// Builds a new resource from its entry, or returns null when its file cannot be read or parsed. It
// does not look into cache_ or store there; Find does both.
std::shared_ptr<Resource> Resources::Make(const Entry& entry) {
    std::shared_ptr<Resource> made;
    switch (entry.kind) {
        case Kind::Template:
        case Kind::Data: {
            const auto ahead = prefetched_.find(entry.file);
            Result<Json> parsed = Error{"not read"};
            if (ahead != prefetched_.end()) {
                // This waits if the read is still running. The entry is erased next because the
                // result is used up, so a later load reads the file anew.
                DocumentRead read = ahead->second.get();
                prefetched_.erase(ahead);
                // A problem is logged but does not by itself fail the load; what counts is whether
                // `document` holds a value.
                if (!read.problem.empty()) Log::Error(read.problem);
                parsed = std::move(read.document);
            } else {
                parsed = ReadJson(entry.file);
            }
            if (!parsed) {
                Log::Error(fmt::format("Resource {} is unreadable ({})", entry.spelledPath, parsed.error()));
                return nullptr;
            }
            Json data = std::move(parsed).value();
            if (entry.kind == Kind::Template) {
                made = std::make_shared<Template>(std::move(data));
            } else {
                auto asset = std::make_shared<DataAsset>();
                asset->data_ = std::move(data);
                made = asset;
            }
            break;
        }
        case Kind::Text: {
            auto text = ReadFileBytes(entry.file);
            if (!text) return nullptr;
            auto asset = std::make_shared<TextAsset>();
            asset->text_ = std::move(*text);
            made = asset;
            break;
        }
        case Kind::Texture:
        case Kind::Sprite: {
            // Both branches become a shared_ptr<Texture>, but the object made for a sprite is
            // still a Sprite. The sizes come from the list, and no image is opened here.
            auto texture = entry.kind == Kind::Sprite ? std::make_shared<Sprite>() : std::make_shared<Texture>();
            texture->width = MetaValue(entry, "width", 0);
            texture->height = MetaValue(entry, "height", 0);
            made = texture;
            break;
        }
        case Kind::Material: {
            auto material = std::make_shared<Material>();
            material->shader = MetaValue(entry, "shader", std::string());
            if (const auto color = entry.meta.find("color"); color != entry.meta.end()) {
                // [1, 0, 0] gives an alpha of 1, and a fourth number sets it. When the colour is
                // absent or does not fit, the material keeps the one it was created with.
                const bool fits =
                    color->is_array() && (color->size() == 3 || color->size() == 4) &&
                    std::all_of(color->begin(), color->end(), [](const Json& c) { return c.is_number(); });
                if (fits) {
                    const auto& c = *color;
                    material->color = Color{c[0].get<float>(), c[1].get<float>(), c[2].get<float>(),
                                            c.size() == 4 ? c[3].get<float>() : 1.0f};
                } else {
                    Log::Error(fmt::format("Resource {}: \"color\" is not three or four numbers; white is used",
                                           entry.spelledPath));
                }
            }
            made = material;
            break;
        }
        case Kind::Audio: {
            auto clip = std::make_shared<AudioClip>();
            clip->length = MetaValue(entry, "length", 0.0f);
            if (const std::string file = MetaValue(entry, "file", std::string()); !file.empty()) {
                // Inside the resource folder only: a list cannot point a clip at any file of the machine.
                const std::filesystem::path relative = std::filesystem::path(file).lexically_normal();
                // The path is normalised before this test so that climbing out shows in its first
                // element: "a/../../x" becomes "../x" and is left out, while "a/../x" becomes "x"
                // and is kept. The clip is returned either way, only without a file.
                if (relative.is_absolute() || relative.empty() || *relative.begin() == "..")
                    Log::Error(
                        fmt::format("Resource {}: the file \"{}\" is outside the resource folder; it is left out",
                                    entry.spelledPath, file));
                else
                    clip->file = root_ / relative;
            }
            made = clip;
            break;
        }
    }
    made->path_ = entry.spelledPath;
    return made;
}

std::shared_ptr<Resource> Resources::LoadKind(const std::type_info& type, std::string_view path) {
    // A repeated load with the same spelling ends here without building a key. "UI/Door" and
    // "ui/door" have separate entries in this table but lead to the same resource through cache_.
    if (auto spelled = loadedBySpelling_.find(path); spelled != loadedBySpelling_.end())
        for (const Loaded& loaded : spelled->second)
            if (*loaded.type == type) return loaded.resource;
    // A load that tried to make the resource and failed is tried afresh next time (and logs
    // again); one that found no file of that kind stays an answer. Making a resource may load
    // others (and change the table), so it is looked up again.
    bool triedToMake = false;
    std::shared_ptr<Resource> found = Find(type, path, triedToMake);
    // A null result is stored only when no entry fitted; it then stands until Add, one of the
    // unload calls or SetRoot clears the table.
    if (found || !triedToMake) {
        auto spelled = loadedBySpelling_.find(path);
        if (spelled == loadedBySpelling_.end()) spelled = loadedBySpelling_.try_emplace(std::string(path)).first;
        // Keeping the address of `type` is fine, as std::type_info objects from typeid last until
        // the program ends.
        spelled->second.push_back(Loaded{&type, found});
    }
    return found;
}

std::shared_ptr<Resource> Resources::Find(const std::type_info& type, std::string_view path, bool& triedToMake) {
    const std::string key = Key(path);
    const std::string cacheKey = key + "#" + type.name();
    // The cache is asked before the index, so a resource given to Add takes the place of a file
    // with the same path and type.
    if (auto it = cache_.find(cacheKey); it != cache_.end()) return it->second;
    auto [first, last] = index_.equal_range(key);
    for (auto it = first; it != last; ++it) {
        if (!KindFits(it->second.kind, type)) continue;
        // One instance per file, whichever kind it is asked for as.
        const std::string fileKey = key + "#file" + std::to_string(static_cast<int>(it->second.kind));
        std::shared_ptr<Resource> made;
        if (auto c = cache_.find(fileKey); c != cache_.end())
            made = c->second;
        else
            made = Make(it->second);
        triedToMake = true;
        // A failure ends the search; other entries under the same key are not tried.
        if (!made) return nullptr;
        // The file key lets a later request for another type find this instance: a sprite first
        // loaded as Sprite and then as Texture is one object.
        cache_[fileKey] = made;
        cache_[cacheKey] = made;
        return made;
    }
    return nullptr;
}

std::vector<std::string> Resources::PathsUnder(const std::type_info& type, std::string_view folder) const {
    std::string prefix = Key(folder);
    // The closing slash keeps "ui" from matching "uikit/x". An empty folder stays empty and
    // matches all keys.
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    std::vector<std::string> out;
    // Only the index is read, so resources given to Add are not listed unless a file or list also
    // names them.
    for (const auto& [key, entry] : index_)
        if (key.starts_with(prefix) && KindFits(entry.kind, type)) out.push_back(entry.spelledPath);
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) { return Key(a) < Key(b); });
    // A template and a text can share one path, and both fit a request for Resource; the path is
    // then listed once.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void Resources::Add(std::string_view path, std::shared_ptr<Resource> resource) {
    if (!resource) return;
    resource->path_ = std::string(path);
    // Earlier answers for this path, including "not found", may no longer hold.
    loadedBySpelling_.clear();
    const std::string key = Key(path);
    const Resource* raw = resource.get();
    // typeid on a reference gives the object's actual class, so a Sprite passed as a Resource is
    // stored under Sprite.
    const std::type_info& type = typeid(*raw);
    cache_[key + "#" + type.name()] = resource;
    // These extra keys follow KindFits: an added sprite can be loaded as Texture too, and any
    // added resource as Resource.
    if (dynamic_cast<Texture*>(resource.get())) cache_[key + "#" + typeid(Texture).name()] = resource;
    cache_[key + "#" + typeid(Resource).name()] = resource;
}

void Resources::Unload(std::string_view path) {
    const std::string key = Key(path);
    loadedBySpelling_.clear();
    // The "#" ends the path, so unloading "ui/door" leaves "ui/door2" alone while removing the
    // keys of all types and the file key. Callers keep the pointers they hold, and the index
    // stays, so the next load reads the file again.
    std::erase_if(cache_, [&](const auto& kv) { return kv.first.rfind(key + "#", 0) == 0; });
    std::erase_if(records_, [&](const auto& kv) { return kv.first.rfind(key + "#", 0) == 0; });
}

std::size_t Resources::UnloadUnused() {
    // This table holds shared pointers as well, so it must be emptied before the use counts below
    // are looked at.
    loadedBySpelling_.clear();
    // Records made from data assets stay: they are what the game holds of those assets.
    return std::erase_if(cache_, [](const auto& kv) { return kv.second.use_count() == 1; });
}

void Resources::UnloadAll() {
    // The index and any reads under way are kept, so loading works again without another SetRoot.
    cache_.clear();
    loadedBySpelling_.clear();
    records_.clear();
}

}  // namespace grell
