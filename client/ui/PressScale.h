#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/IPointerDownHandler.h"
#include "platform/scene/IPointerExitHandler.h"
#include "platform/scene/IPointerUpHandler.h"
#include "platform/time/Routine.h"
#include "platform/time/RoutineHandle.h"

namespace Zarvek::Platform {
class FrameClock;
class Node;
class RoutineHost;
} // namespace Zarvek::Platform

namespace Zarvek::Client::UI {

// Press feedback for a tappable control: the node shrinks to Pressed while a finger holds
// it and grows back to full size when the finger lifts or slides off, linearly over Dur
// seconds of unscaled time, starting from wherever the scale is at that moment. Text
// buttons, board cells, option plates and the menu and settings controls carry one; the
// animation runs on the routine host it is given. Disabling it (its screen switched off
// mid-press, or the node destroyed) stops the animation and snaps the scale back to 1, so
// a control never comes back shrunk.
class PressScale : public Platform::Component,
                   public Platform::IPointerDownHandler,
                   public Platform::IPointerUpHandler,
                   public Platform::IPointerExitHandler {
public:
    static constexpr float Pressed = 0.94f;
    static constexpr float Dur = 0.07f;

    // The host starts the animations while the component receives pointer events; the
    // tree may outlive it at the end of the run (nothing is stopped through a gone host).
    PressScale(Platform::Node& node, Platform::RoutineHost& host);

    void OnPointerDown(const Platform::PointerEvent& event) override;
    void OnPointerUp(const Platform::PointerEvent& event) override;
    void OnPointerExit(const Platform::PointerEvent& event) override;

    bool IsAnimating() const { return _routine.IsRunning(); }

protected:
    void OnDisable() override;

private:
    void AnimateTo(float scale);
    void StopAnimation();
    static Platform::Routine ScaleRoutine(Platform::Handle<Platform::Node> node,
                                          const Platform::FrameClock& clock, float scale);

    Platform::RoutineHost& _host;
    Platform::Handle<Platform::Node> _rect;
    Platform::RoutineHandle _routine;
};

} // namespace Zarvek::Client::UI
