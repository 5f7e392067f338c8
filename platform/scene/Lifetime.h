#pragma once

namespace Zarvek::Platform {

// The shared "is it still there" flag of one node or component. The object owns it and
// weak handles share it, so a handle can tell that its object was destroyed even while
// the memory is still waiting for the frame's safe point, and after it is gone for good.
struct Lifetime {
    bool alive = true;
};

} // namespace Zarvek::Platform
