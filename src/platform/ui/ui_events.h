#pragma once
// Events of the retained interface: pointer events with the small listener interfaces that
// components implement to receive them, and the widget events (a button's click, a slider's value
// change...) that take listeners added in code and calls bound in scene data.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/event.h"
#include "platform/base/math.h"
#include "platform/core/field_codec.h"
#include "platform/core/ref.h"
#include "platform/core/value.h"

namespace grell {

class GameObject;

enum class PointerKind { Down, Up, Click, BeginDrag, Drag, EndDrag, Drop };

// What a pointer listener is told. Positions are screen pixels, origin at the bottom left.
struct PointerEvent {
    PointerKind kind = PointerKind::Down;
    int pointerId = -1;           // -1 the mouse, else the finger
    Vector2 position{0, 0};       // where the pointer is now
    Vector2 delta{0, 0};          // movement since the previous pointer event
    Vector2 pressPosition{0, 0};  // where it went down
    Ref<GameObject> pressed;      // the item hit when it went down
    Ref<GameObject> current;      // the item under the pointer now
    bool dragging = false;
};

// A component receives the pointer events whose interfaces it implements. An event goes to the
// nearest object, from the item hit upwards, that has an active, enabled receiver of that kind;
// every such component of that object gets it.
class PointerDownListener {
public:
    virtual ~PointerDownListener() = default;
    virtual void OnPointerDown(const PointerEvent& event) = 0;
};
class PointerUpListener {
public:
    virtual ~PointerUpListener() = default;
    virtual void OnPointerUp(const PointerEvent& event) = 0;
};
class PointerClickListener {
public:
    virtual ~PointerClickListener() = default;
    virtual void OnPointerClick(const PointerEvent& event) = 0;
};
class BeginDragListener {
public:
    virtual ~BeginDragListener() = default;
    virtual void OnBeginDrag(const PointerEvent& event) = 0;
};
// Every pointer movement of a drag goes to the object where the drag began.
class DragListener {
public:
    virtual ~DragListener() = default;
    virtual void OnDrag(const PointerEvent& event) = 0;
};
class EndDragListener {
public:
    virtual ~EndDragListener() = default;
    virtual void OnEndDrag(const PointerEvent& event) = 0;
};
// The item under the pointer when a drag ends.
class DropListener {
public:
    virtual ~DropListener() = default;
    virtual void OnDrop(const PointerEvent& event) = 0;
};

// A call bound in scene data: a method by name on a component of the target object. In scene
// data: {"target": {"ref": "path"}, "component": "ClassName", "method": "Name", "args": [1, "a"]}.
// Without "component" the first component whose class has the method is called; without "args"
// the event's own value is passed when the method takes it, else nothing. "SetActive" with one
// bool argument, when no component has such a method, shows or hides the target object.
struct UiCall {
    Ref<GameObject> target;
    std::string component;
    std::string method;
    Args args;

    void Invoke(const Args& eventArgs) const;
};

namespace ui_detail {
inline void AppendArg(Args& out, float v) {
    out.emplace_back(v);
}
inline void AppendArg(Args& out, int v) {
    out.emplace_back(static_cast<std::int32_t>(v));
}
inline void AppendArg(Args& out, bool v) {
    out.emplace_back(v);
}
inline void AppendArg(Args& out, const std::string& v) {
    out.emplace_back(v);
}
inline void AppendArg(Args& out, const Vector2& v) {
    out.emplace_back(Vector3{v.x, v.y, 0});
}
// Pointer events carry nothing to calls by name.
inline void AppendArg(Args&, const PointerEvent&) {}
}  // namespace ui_detail

// A widget event. Calls bound in scene data run first, then the listeners added in code, in the
// order they were added.
template <class... A>
class UiEvent {
public:
    using Fn = std::function<void(A...)>;

    ListenerId AddListener(Fn fn) { return listeners_.Add(std::move(fn)); }
    // Dropped once `owner` is destroyed.
    ListenerId AddListener(const Object& owner, Fn fn) { return listeners_.Add(owner, std::move(fn)); }
    template <class T>
    ListenerId AddListener(T* owner, void (T::*method)(A...)) {
        return listeners_.Add(owner, method);
    }
    bool RemoveListener(ListenerId id) { return listeners_.Remove(id); }
    template <class T>
    bool RemoveListener(T* owner, void (T::*method)(A...)) {
        return listeners_.Remove(owner, method);
    }
    // Removes the listeners added in code; calls bound in scene data are part of the scene and
    // stay (ClearSceneCalls drops those).
    void RemoveAllListeners() { listeners_.Clear(); }
    std::size_t listenerCount() const { return listeners_.ListenerCount(); }

    std::vector<UiCall>& sceneCalls() { return calls_; }
    const std::vector<UiCall>& sceneCalls() const { return calls_; }
    void ClearSceneCalls() { calls_.clear(); }

    void Invoke(A... args) const {
        if (!calls_.empty()) {
            Args values;
            (ui_detail::AppendArg(values, args), ...);
            auto calls = calls_;  // a call may rebind the event
            for (const auto& call : calls) call.Invoke(values);
        }
        listeners_.Raise(args...);
    }

private:
    std::vector<UiCall> calls_;
    Event<A...> listeners_;
};

namespace ui_detail {
bool LoadCalls(const Json& j, std::vector<UiCall>& out, LoadContext& ctx);
Json SaveCalls(const std::vector<UiCall>& calls, SaveContext& ctx);
}  // namespace ui_detail

// Scene data: a list of calls.
template <class... A>
struct FieldCodec<UiEvent<A...>> {
    static bool Load(const Json& j, UiEvent<A...>& out, LoadContext& ctx) {
        return ui_detail::LoadCalls(j, out.sceneCalls(), ctx);
    }
    static Json Save(const UiEvent<A...>& v, SaveContext& ctx) { return ui_detail::SaveCalls(v.sceneCalls(), ctx); }
};

}  // namespace grell
