#pragma once

#include <memory>
#include <string>

namespace Zarvek::Server {

// What the shared state needs of one live connection: queue a text for it, have it close
// after what is already queued has gone out, or (the server is stopping) send a last text and
// close with "going away". Implemented by the WebSocket session and by the cluster's relayed
// peer. Each request is a letter, taken in the order handed over; Deliver, Drop and GoAway
// are safe from any thread and return at once.
//
// The shared state hands letters over in two halves instead: Hand under its lock, which fixes
// the order every connection sees events in, and Wake once the lock is released, so the post
// to the connection's thread (and waking that thread) costs the lock nothing.
class Peer {
public:
    struct Letter {
        enum class Kind { Text, Drop, GoAway };
        Kind What = Kind::Text;
        // The text to send (Text and GoAway).
        std::shared_ptr<const std::string> Text;
    };

    virtual ~Peer() = default;

    void Deliver(std::shared_ptr<const std::string> text) { Send({Letter::Kind::Text, std::move(text)}); }
    void Drop() { Send({Letter::Kind::Drop, nullptr}); }
    void GoAway(std::shared_ptr<const std::string> text) { Send({Letter::Kind::GoAway, std::move(text)}); }

    // Takes the letter after every one handed before; true when the peer must be woken (Wake)
    // to act on it, which is once for any number of letters handed before it wakes.
    virtual bool Hand(Letter letter) = 0;
    virtual void Wake() = 0;

private:
    void Send(Letter letter) {
        if (Hand(std::move(letter))) {
            Wake();
        }
    }
};

} // namespace Zarvek::Server
