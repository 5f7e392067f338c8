#include "client/app/Bootstrap.h"

#include <vector>

#include "client/app/GameController.h"
#include "platform/app/Application.h"
#include "platform/scene/Node.h"

namespace Zarvek::Client::App {

Platform::Handle<GameController> Bootstrap::Init(const AppContext& context) {
    Platform::Node& root = context.App.Canvas();
    // A second entry finds the first one's controller and creates nothing. The scene is the
    // only one of the run, so the node needs no marking to survive scene changes.
    const std::vector<GameController*> existing = root.GetComponentsInChildren<GameController>(true);
    if (!existing.empty()) {
        return Platform::Handle<GameController>(existing.front());
    }
    Platform::Node& node = root.CreateChild("GameController");
    return Platform::Handle<GameController>(node.AddComponent<GameController>(context));
}

} // namespace Zarvek::Client::App
