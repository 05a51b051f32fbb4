#include "platform/core/registry.h"

#include <fmt/format.h>

#include "platform/base/log.h"
#include "platform/core/game_object.h"

namespace grell {

const ClassInfo& Component::StaticClass() {
    static ClassInfo root("Component", nullptr);
    return root;
}

bool ClassInfo::IsA(const ClassInfo& other) const {
    for (const ClassInfo* c = this; c; c = c->base_)
        if (c == &other) return true;
    return false;
}

std::vector<const FieldInfo*> ClassInfo::AllFields() const {
    std::vector<const FieldInfo*> out;
    for (const ClassInfo* c = this; c; c = c->base_)
        for (const auto& f : c->fields_) out.push_back(&f);
    return out;
}

const FieldInfo* ClassInfo::FindField(std::string_view name) const {
    for (const ClassInfo* c = this; c; c = c->base_)
        for (const auto& f : c->fields_)
            if (f.name == name) return &f;
    return nullptr;
}

namespace {

enum class Fit { Exact, Widened, No };

Fit Fits(const MethodInfo& m, const Args& args) {
    if (m.params.size() != args.size()) return Fit::No;
    Fit fit = Fit::Exact;
    for (std::size_t i = 0; i < args.size(); ++i) {
        ValueKind have = args[i].Kind();
        ValueKind want = m.params[i];
        if (have == want) continue;
        if (have == ValueKind::Int && want == ValueKind::Float) {
            fit = Fit::Widened;
            continue;
        }
        return Fit::No;
    }
    return fit;
}

}  // namespace

const MethodInfo* ClassInfo::FindMethod(std::string_view name, const Args& args) const {
    const MethodInfo* widened = nullptr;
    const MethodInfo* bare = nullptr;
    for (const ClassInfo* c = this; c; c = c->base_) {
        for (const auto& m : c->methods_) {
            if (m.name != name) continue;
            Fit fit = Fits(m, args);
            if (fit == Fit::Exact) return &m;
            if (fit == Fit::Widened && !widened) widened = &m;
            if (m.params.empty() && !bare) bare = &m;
        }
    }
    return widened ? widened : bare;
}

bool ClassInfo::HasMethod(std::string_view name) const {
    for (const ClassInfo* c = this; c; c = c->base_)
        for (const auto& m : c->methods_)
            if (m.name == name) return true;
    return false;
}

Registry& Registry::Instance() {
    static Registry registry;
    return registry;
}

ClassInfo& Registry::Add(std::string name, const ClassInfo* base) {
    auto [it, inserted] = classes_.try_emplace(name, nullptr);
    if (!inserted) {
        // Two classes under one name would make look-ups by name ambiguous; the first stays.
        Log::Error(fmt::format("Component class '{}' is registered twice", name));
        static std::vector<std::unique_ptr<ClassInfo>> orphans;
        orphans.push_back(std::make_unique<ClassInfo>(name, base));
        return *orphans.back();
    }
    it->second = std::make_unique<ClassInfo>(std::move(name), base);
    return *it->second;
}

const ClassInfo* Registry::Find(std::string_view name) const {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : it->second.get();
}

std::vector<const ClassInfo*> Registry::All() const {
    std::vector<const ClassInfo*> out;
    for (const auto& [name, info] : classes_) out.push_back(info.get());
    return out;
}

namespace registry_detail {
GameObject* ResolveGameObject(ObjectId id) {
    return dynamic_cast<GameObject*>(Object::Resolve(id));
}
}  // namespace registry_detail

}  // namespace grell
