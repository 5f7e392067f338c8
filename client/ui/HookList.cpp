#include "client/ui/HookList.h"

#include <utility>

namespace Zarvek::Client::UI {

void HookList::Add(Hook hook) {
    _entries.push_back(Entry{std::move(hook), std::nullopt});
}

void HookList::Add(Hook hook, Platform::Handle<Platform::SceneObject> owner) {
    _entries.push_back(Entry{std::move(hook), std::move(owner)});
}

void HookList::RunAll() {
    // A hook may add hooks (a repaint that builds content): walk by index up to the count at
    // the start and copy each entry out, since the vector may grow under us.
    const std::size_t count = _entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Entry entry = _entries[i];
        if (!entry.IsOrphaned() && entry.hook) {
            entry.hook();
        }
    }
    std::erase_if(_entries, [](const Entry& entry) { return entry.IsOrphaned(); });
}

} // namespace Zarvek::Client::UI
