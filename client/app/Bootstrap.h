#pragma once

#include "client/app/AppContext.h"
#include "platform/scene/Handle.h"

namespace Zarvek::Client::App {

class GameController;

// The game's start-up entry: whoever runs the game (the window bridge, a test, the snapshot
// tool) calls Init once after making the application, and the controller it creates does
// the rest on its first frame. Nothing else creates a GameController. No state.
class Bootstrap {
public:
    Bootstrap() = delete;

    // Creates the node "GameController" under the scene root with its controller, unless the
    // scene already has a controller; either way returns the scene's one.
    static Platform::Handle<GameController> Init(const AppContext& context);
};

} // namespace Zarvek::Client::App
