#include "client/ui/PressScale.h"

#include <algorithm>

#include "platform/base/Vector3.h"
#include "platform/scene/Node.h"
#include "platform/time/FrameClock.h"
#include "platform/time/RoutineHost.h"
#include "platform/time/RoutineScheduler.h"

namespace Zarvek::Client::UI {

using Platform::Vector3;

namespace {

Vector3 Uniform(float s) {
    return Vector3{s, s, s};
}

Vector3 Lerp(Vector3 a, Vector3 b, float k) {
    return Vector3{a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.z + (b.z - a.z) * k};
}

} // namespace

PressScale::PressScale(Platform::Node& node, Platform::RoutineHost& host)
    : Component(node), _host(host), _rect(node.GetHandle()) {}

void PressScale::OnPointerDown(const Platform::PointerEvent&) {
    AnimateTo(Pressed);
}

void PressScale::OnPointerUp(const Platform::PointerEvent&) {
    AnimateTo(1.0f);
}

void PressScale::OnPointerExit(const Platform::PointerEvent&) {
    AnimateTo(1.0f);
}

void PressScale::OnDisable() {
    StopAnimation();
    if (Platform::Node* node = _rect.Get()) {
        node->SetLocalScale(Vector3::One());
    }
}

void PressScale::AnimateTo(float scale) {
    Platform::Node* node = _rect.Get();
    if (!node) {
        return;
    }
    // A hidden control has no one to watch it move: take the end state at once.
    if (!IsActiveAndEnabled()) {
        node->SetLocalScale(Uniform(scale));
        return;
    }
    StopAnimation();
    _routine = _host.Start(ScaleRoutine(_rect, _host.Scheduler().Clock(), scale));
}

void PressScale::StopAnimation() {
    // Only a running routine needs its host. At the end of the run the host may already be
    // gone when the tree is torn down; its routines were stopped with it, so there is
    // nothing left to stop and the host is not touched.
    if (_routine.IsRunning()) {
        _host.Stop(_routine);
    }
    _routine = {};
}

Platform::Routine PressScale::ScaleRoutine(Platform::Handle<Platform::Node> node,
                                           const Platform::FrameClock& clock, float scale) {
    Platform::Node* start = node.Get();
    if (!start) {
        co_return;
    }
    const Vector3 from = start->LocalScale();
    const Vector3 to = Uniform(scale);
    float t = 0.0f;
    while (t < 1.0f) {
        t += clock.UnscaledDeltaTime() / Dur;
        const float k = std::clamp(t, 0.0f, 1.0f);
        Platform::Node* current = node.Get();
        if (!current) {
            co_return;
        }
        current->SetLocalScale(Lerp(from, to, k));
        co_await Platform::NextFrame();
    }
    if (Platform::Node* current = node.Get()) {
        current->SetLocalScale(to);
    }
}

} // namespace Zarvek::Client::UI
