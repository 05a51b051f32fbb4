/*
 * Holds the table of component classes and answers questions about them by name, lineage and call
 * arguments. Registry::Define adds an entry through Add, lets the class fill in its fields and
 * methods, then calls IndexMethods; later calls by name go from FindMethod through MethodsNamed to
 * Find, which ranks the overloads with Fits. Classes register during static initialisation, so the
 * registry itself is made on first use. Method ids are positions in a sorted name table, built
 * when first asked for.
 */
#include "platform/core/registry.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/base/log.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"

namespace grell {

const ClassInfo& Component::StaticClass() {
    // The root is built here and not through Registry::Add, so it has no place in the table of
    // classes and All does not list it.
    static ClassInfo root("Component", nullptr);
    return root;
}

bool ClassInfo::IsA(const ClassInfo& other) const {
    // A lineage runs from the root down, so a class sits at the index of its own depth in each
    // descendant's lineage. With Door under Component, Door has [Component, Door]: asked for
    // Component, index 0 matches; the other way round, depth 1 is past the end of [Component].
    const std::size_t depth = other.lineage_.size() - 1;
    return depth < lineage_.size() && lineage_[depth] == &other;
}

void ClassInfo::IndexMethods() {
    // The table points into the methods_ vectors of this class and its bases, and its keys view
    // the names stored there. A method added later could move them, so this runs after
    // registration; the bases are complete by then, as Define calls base() first.
    methodsByName_.clear();
    for (const ClassInfo* c = this; c; c = c->base_)
        for (const auto& m : c->methods_) methodsByName_[m.name].push_back(&m);
}

const std::vector<const MethodInfo*>* ClassInfo::MethodsNamed(std::string_view name) const {
    auto it = methodsByName_.find(name);
    return it == methodsByName_.end() ? nullptr : &it->second;
}

std::uint32_t ClassInfo::NextOrdinal() {
    static std::uint32_t next = 0;
    return next++;
}

namespace registry_detail {
ClassKey KeyFor(const ClassInfo& info) {
    return info.key();
}
}  // namespace registry_detail

std::vector<const FieldInfo*> ClassInfo::AllFields() const {
    std::vector<const FieldInfo*> out;
    for (const ClassInfo* c = this; c; c = c->base_)
        for (const auto& f : c->fields_) out.push_back(&f);
    return out;
}

const FieldInfo* ClassInfo::FindField(std::string_view name) const {
    // The walk stops at the first match, so a derived field hides a base field of the same name;
    // AllFields returns both.
    for (const ClassInfo* c = this; c; c = c->base_)
        for (const auto& f : c->fields_)
            if (f.name == name) return &f;
    return nullptr;
}

std::vector<const MethodInfo*> ClassInfo::AllMethods() const {
    std::vector<const MethodInfo*> out;
    for (const ClassInfo* c = this; c; c = c->base_)
        for (const auto& m : c->methods_) out.push_back(&m);
    return out;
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
        // Widening goes one way: (Int, Float) for a method taking (Float, Float) is Widened, while
        // Float for a method taking Int is No.
        if (have == ValueKind::Int && want == ValueKind::Float) {
            fit = Fit::Widened;
            continue;
        }
        return Fit::No;
    }
    // This comes after the kinds because handlesFit reads each handle as the kind its parameter
    // wants, without checking that kind itself.
    if (m.handlesFit && !m.handlesFit(args)) return Fit::No;
    return fit;
}

// Derived classes before their bases, each in registration order.
const MethodInfo* Find(const std::vector<const MethodInfo*>* named, const Args& args, bool fallBackToBare) {
    if (!named) return nullptr;
    const MethodInfo* widened = nullptr;
    const MethodInfo* bare = nullptr;
    for (const MethodInfo* m : *named) {
        Fit fit = Fits(*m, args);
        // An exact fit ends the search even after a widened one was seen: with F(float) in the
        // derived class and F(int) in its base, F(3) calls the base's.
        if (fit == Fit::Exact) return m;
        if (fit == Fit::Widened && !widened) widened = m;
        if (m->params.empty() && !bare) bare = m;
    }
    if (widened) return widened;
    return fallBackToBare ? bare : nullptr;
}

// "/root/of/the/tree/src/platform/ui/ui.cpp" -> "src/platform/ui/ui.cpp": the root is where this
// file's own name says it is. A compiler cache may hand files over by a path relative to the build
// folder ("../../src/...") or from another checkout, so a path this root does not start is cut at
// its last "/src/", and leading "./" and "../" go.
std::string FromSourceRoot(std::string_view file) {
    // This has to match the file's place in the tree; otherwise no root is found and absolute
    // paths rely on the cut at "/src/" below.
    constexpr std::string_view kSelf = "src/platform/core/registry.cpp";
    std::string_view self = __FILE__;
    if (self.size() >= kSelf.size() && self.substr(self.size() - kSelf.size()) == kSelf) {
        std::string_view root = self.substr(0, self.size() - kSelf.size());
        if (!root.empty() && file.substr(0, root.size()) == root) file.remove_prefix(root.size());
    }
    if (!file.empty() && file.front() == '/') {
        const std::size_t src = file.rfind("/src/");
        if (src != std::string_view::npos) file.remove_prefix(src + 1);
    }
    while (true) {
        if (file.substr(0, 2) == "./")
            file.remove_prefix(2);
        else if (file.substr(0, 3) == "../")
            file.remove_prefix(3);
        else
            break;
    }
    return std::string(file);
}

}  // namespace

const MethodInfo* ClassInfo::FindMethod(std::string_view name, const Args& args) const {
    return Find(MethodsNamed(name), args, true);
}

const MethodInfo* ClassInfo::FindMethodStrict(std::string_view name, const Args& args) const {
    return Find(MethodsNamed(name), args, false);
}

bool ClassInfo::HasMethod(std::string_view name) const {
    return MethodsNamed(name) != nullptr;
}

Registry& Registry::Instance() {
    // Never destroyed: classes stay registered until the process ends, and the exit does not
    // spend a thousand frees on a table that goes with it.
    static Registry& registry = *new Registry;
    return registry;
}

ClassInfo& Registry::Add(std::string name, const ClassInfo* base, std::string_view file) {
    // The name is copied into the key here, so it can still be moved into the ClassInfo below.
    auto [it, inserted] = classes_.try_emplace(name, nullptr);
    if (!inserted) {
        // Two classes under one name would make look-ups by name ambiguous; the first stays.
        Log::Error(fmt::format("Component class '{}' is registered twice", name));
        // The caller keeps the reference it gets, so a duplicate needs an entry that stays in
        // place too. Being in neither map, it is not seen by look-ups by class name or by method
        // ids, while IsA still works on it.
        static std::vector<std::unique_ptr<ClassInfo>> orphans;
        orphans.push_back(std::make_unique<ClassInfo>(name, base, FromSourceRoot(file)));
        return *orphans.back();
    }
    it->second = std::make_unique<ClassInfo>(std::move(name), base, FromSourceRoot(file));
    // The view stays valid because a std::map does not move its nodes when others are added.
    byName_[it->first] = it->second.get();
    return *it->second;
}

const ClassInfo* Registry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

std::vector<const ClassInfo*> Registry::All() const {
    std::vector<const ClassInfo*> out;
    for (const auto& [name, info] : classes_) out.push_back(info.get());
    return out;
}

const std::vector<std::string>& Registry::MethodNames() const {
    // Classes register themselves before main; the table is made again if one came later.
    if (methodNamesOf_ != classes_.size()) {
        methodNames_.clear();
        for (const auto& [name, info] : classes_)
            for (const auto& m : info->OwnMethods()) methodNames_.push_back(m.name);
        // An id is a position in this list, so equal names must collapse: Open, Knock, Open gives
        // Knock 0 and Open 1.
        std::sort(methodNames_.begin(), methodNames_.end());
        methodNames_.erase(std::unique(methodNames_.begin(), methodNames_.end()), methodNames_.end());
        if (methodNames_.size() > 65536)
            Log::Error(
                fmt::format("{} method names do not fit 16-bit ids; the last ones have none", methodNames_.size()));
        methodNamesOf_ = classes_.size();
    }
    return methodNames_;
}

std::optional<std::uint16_t> Registry::MethodId(std::string_view method) const {
    const auto& names = MethodNames();
    auto it = std::lower_bound(names.begin(), names.end(), method);
    if (it == names.end() || *it != method) return std::nullopt;
    auto index = static_cast<std::size_t>(it - names.begin());
    if (index > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(index);
}

std::optional<std::string_view> Registry::MethodName(std::uint16_t id) const {
    const auto& names = MethodNames();
    if (id >= names.size()) return std::nullopt;
    return names[id];
}

namespace registry_detail {
GameObject* ResolveGameObject(ObjectId id) {
    Object* object = Object::Resolve(id);
    return object && object->kind() == ObjectKind::GameObject ? static_cast<GameObject*>(object) : nullptr;
}

// `fits` tells two null results apart: true for a none or gone handle, which a method can still
// receive as null, and false for a wrong kind, which rules the overload out.
Transform* ResolveTransform(ObjectId id, bool& fits) {
    fits = true;
    Object* object = Object::Resolve(id);
    if (!object) return nullptr;  // none, or gone
    if (object->kind() == ObjectKind::Transform) return static_cast<Transform*>(object);
    if (object->kind() == ObjectKind::GameObject) return &static_cast<GameObject*>(object)->transform();
    fits = false;
    return nullptr;
}

Component* ResolveComponent(ObjectId id) {
    Object* object = Object::Resolve(id);
    return object && object->kind() == ObjectKind::Component ? static_cast<Component*>(object) : nullptr;
}
}  // namespace registry_detail

}  // namespace grell
