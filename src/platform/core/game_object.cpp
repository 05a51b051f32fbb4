/*
 * Handles a scene object's state, its components and its messages, passing to the scene the work
 * on tags, active state and attaching components. A send to several objects first gathers them as
 * handles, then delivers to those still alive and active, and reports a missing receiver once for
 * the whole send. Each send holds a DispatchScope from before the first delivery until after the
 * report.
 */
#include "platform/core/game_object.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"

namespace grell {

namespace {

// One receiver of a message: silent when it has no such method, logged when its method takes
// other arguments.
bool Deliver(Component& c, std::string_view method, const Args& args) {
    CallResult result = c.Call(method, args);
    if (result == CallResult::ArgumentsDoNotFit)
        Log::Error(fmt::format("Message '{}' to {} on '{}': the method takes other arguments", method, c.ClassName(),
                               c.name()));
    // Arguments that do not fit count as not received, so a send that requires a receiver may log
    // a second error.
    return result == CallResult::Ran;
}

}  // namespace

GameObject::GameObject(Scene& scene, std::string name)
    : Object(ObjectKind::GameObject),
      scene_(&scene),
      engine_(&scene.engine()),
      name_(std::move(name)),
      transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::SetTag(std::string tag) {
    scene_->Retag(*this, std::move(tag));
}

void GameObject::SetLayer(int layer) {
    // Layer 40 becomes 31 and -3 becomes 0; the counter also grows when the layer stays the same.
    layer_ = std::clamp(layer, 0, 31);
    ++layerChanges_;
}

bool GameObject::keepAcrossLoads() const {
    // Only the topmost object's flag is read, so an object placed under a parent follows that tree
    // and its own flag is ignored.
    const Transform* t = &transform_;
    while (t->parent()) t = t->parent();
    return t->gameObject().keepAcrossLoads_;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // The flag is set before the scene is told, so the scene already sees the new value.
    activeSelf_ = active;
    scene_->OnActiveChanged(*this);
}

Component* GameObject::AddComponent(std::string_view className) {
    const ClassInfo* info = Registry::Instance().Find(className);
    if (!info) {
        Log::Error(fmt::format("Cannot add component '{}' to '{}': no such class", className, name_));
        return nullptr;
    }
    return AddComponent(*info);
}

Component* GameObject::AddComponent(const ClassInfo& info) {
    auto component = info.Create();
    if (!component) {
        Log::Error(fmt::format("Cannot add component '{}' to '{}': the class cannot be made", info.name(), name_));
        return nullptr;
    }
    return scene_->AttachComponent(*this, std::move(component), true);
}

Component* GameObject::GetComponent(std::string_view className) const {
    const ClassInfo* info = Registry::Instance().Find(className);
    if (!info) return nullptr;
    // A derived class also matches, so asking for a base gives the first fitting component in list
    // order.
    for (const auto& c : components_)
        if (!c->destroying_ && c->GetClass().IsA(*info)) return c.get();
    return nullptr;
}

bool GameObject::DeliverHere(std::string_view method, const Args& args) {
    // Tested once, before the loop: a receiver that deactivates the object does not keep the
    // message from the components after it.
    if (!activeInHierarchy_) return false;
    bool received = false;
    // Index loop: a receiver may add components.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroying_) continue;
        // The |= still calls Deliver when an earlier component has received the message.
        received |= Deliver(*c, method, args);
    }
    return received;
}

void GameObject::DeliverToEach(const std::vector<Ref<GameObject>>& targets, std::string_view method, const Args& args,
                               SendOptions options) {
    bool received = false;
    // Each handle is resolved just before its delivery, because an earlier receiver may have
    // destroyed that target.
    for (const auto& ref : targets)
        if (GameObject* object = ref.Get()) received |= object->DeliverHere(method, args);
    ReportUnreceived(method, received, options);
}

void GameObject::ReportUnreceived(std::string_view method, bool received, SendOptions options) const {
    if (!received && options == SendOptions::RequireReceiver) {
        Log::Error(fmt::format("Message '{}' has no receiver on '{}'", method, name_));
    }
}

void GameObject::SendMessage(std::string_view method, const Args& args, SendOptions options) {
    Scene::DispatchScope dispatch(*scene_);  // a receiver may destroy this object at once
    ReportUnreceived(method, DeliverHere(method, args), options);
}

void GameObject::BroadcastMessage(std::string_view method, const Args& args, SendOptions options) {
    Scene::DispatchScope dispatch(*scene_);
    // The whole tree is listed before anything is delivered, so receivers can add or move children
    // without disturbing the walk. Inactive objects are listed too, and DeliverHere passes over
    // them.
    std::vector<Ref<GameObject>> targets;
    std::vector<const Transform*> stack{&transform_};
    while (!stack.empty()) {
        const Transform* t = stack.back();
        stack.pop_back();
        targets.emplace_back(&t->gameObject());
        // Children are pushed last to first so that the first is popped next: a root with children
        // A and B, where A has child C, gives root, A, C, B.
        for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
    }
    DeliverToEach(targets, method, args, options);
}

void GameObject::SendMessageUpwards(std::string_view method, const Args& args, SendOptions options) {
    Scene::DispatchScope dispatch(*scene_);  // a receiver may destroy this object at once
    std::vector<Ref<GameObject>> targets;
    // The chain is fixed before the first delivery, so a receiver that changes a parent does not
    // redirect the message.
    for (const Transform* t = &transform_; t; t = t->parent()) targets.emplace_back(&t->gameObject());
    DeliverToEach(targets, method, args, options);
}

}  // namespace grell
