#pragma once

#include <memory>
#include <string>

namespace Zarvek::Server {

// What the shared state needs of one live connection: queue a text for it, or have it close
// after what is already queued has gone out. Implemented by the WebSocket session; both calls
// are safe from any thread and return at once.
class Peer {
public:
    virtual ~Peer() = default;
    virtual void Deliver(std::shared_ptr<const std::string> text) = 0;
    virtual void Drop() = 0;
    // The server is stopping: send text, then close with "going away".
    virtual void GoAway(std::shared_ptr<const std::string> text) = 0;
};

} // namespace Zarvek::Server
