#pragma once

#include "core/BotMove.h"
#include "core/GameState.h"

namespace Zarvek::Core {

// A computer opponent as the match controller sees it: asked for a move on the state of the
// match, it answers without changing that state. Choose is not const because a bot may keep
// a random sequence running from move to move.
class IBot {
public:
    virtual ~IBot() = default;
    // Throws InvalidOperationError on a finished match.
    virtual BotMove Choose(const GameState& state) = 0;

protected:
    IBot() = default;
    IBot(const IBot&) = default;
    IBot& operator=(const IBot&) = default;
};

} // namespace Zarvek::Core
