#pragma once

#include "platform/scene/Component.h"

namespace Zarvek::Platform {

// Fades and gates a whole subtree: its alpha multiplies everything drawn at and below its
// node (nested faders multiply); "interactable" off disables every control below it; with
// "blocks input" off the subtree is transparent to pointer hits. Screen fades and the
// board's effect overlay use one.
class GroupFader : public Component {
public:
    explicit GroupFader(Node& node) : Component(node) {}

    float Alpha() const { return _alpha; }
    // Clamped into 0..1.
    void SetAlpha(float alpha);
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    bool BlocksInput() const { return _blocksInput; }
    void SetBlocksInput(bool blocks) { _blocksInput = blocks; }

private:
    float _alpha = 1.0f;
    bool _interactable = true;
    bool _blocksInput = true;
};

} // namespace Zarvek::Platform
