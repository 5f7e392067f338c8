#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"

namespace Zarvek::Client::UI {

// The repaint callbacks a theme change runs after the tagged nodes and the screens' own
// repaint: one list for colours, one for drop shadows. The application creates both and
// shares them (as shared pointers) with the UI kit and the screens that add callbacks of
// their own; they run in the order they were added.
//
// Callbacks hold weak handles to what they paint, so one whose node is gone paints
// nothing. A callback added with an owner is also dropped from the list once that owner
// is destroyed, so content that is rebuilt while the game runs (the choice overlay's
// plates) does not make the list grow for ever; the order of the rest is unchanged.
class HookList {
public:
    using Hook = std::function<void()>;

    // Kept for the whole run.
    void Add(Hook hook);
    // Kept while `owner` (the node or component the hook paints) exists.
    void Add(Hook hook, Platform::Handle<Platform::SceneObject> owner);

    // Runs every hook in order of registration. Hooks added while the list runs wait for
    // the next run; hooks whose owner is gone are skipped and forgotten.
    void RunAll();

    std::size_t Count() const { return _entries.size(); }

private:
    struct Entry {
        Hook hook;
        // Empty optional: no owner, the hook stays.
        std::optional<Platform::Handle<Platform::SceneObject>> owner;

        bool IsOrphaned() const { return owner && owner->IsGone(); }
    };

    std::vector<Entry> _entries;
};

} // namespace Zarvek::Client::UI
