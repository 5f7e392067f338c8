#pragma once

#include <memory>

#include "platform/scene/Lifetime.h"

namespace Zarvek::Platform {

// The common root of nodes and components: it carries the lifetime flag that weak
// handles watch. Destroying the object (or its destructor, whichever comes first) turns
// the flag off, and every handle to it reports "gone" from then on.
class SceneObject {
public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::shared_ptr<const Lifetime>& LifetimeToken() const { return _lifetimeView; }
    bool IsDestroyed() const { return !_lifetime->alive; }

protected:
    SceneObject() : _lifetime(std::make_shared<Lifetime>()), _lifetimeView(_lifetime) {}
    ~SceneObject() { _lifetime->alive = false; }

    void MarkDestroyed() { _lifetime->alive = false; }

private:
    std::shared_ptr<Lifetime> _lifetime;
    std::shared_ptr<const Lifetime> _lifetimeView;
};

} // namespace Zarvek::Platform
