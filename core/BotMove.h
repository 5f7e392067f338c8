#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "core/AxisSelection.h"
#include "core/Pos.h"

namespace Zarvek::Core {

// A bot's answer: the cell to play, the resolution to strike on every axis the move strikes
// (a selection map for GameState::Play), and the points the move scores at once, combo doubling
// included. The match controller plays it. Two moves are equal when the cells and the gains are
// equal and Choices is the very same map object; equal contents in two maps do not count.
struct BotMove {
    Pos At;
    std::shared_ptr<const AxisSelection> Choices;
    std::int32_t ExpectedGain = 0;

    BotMove() = default;
    BotMove(Pos at, std::shared_ptr<const AxisSelection> choices, std::int32_t expectedGain)
        : At(at), Choices(std::move(choices)), ExpectedGain(expectedGain) {}

    bool operator==(const BotMove&) const = default;

    // "BotMove { At = Pos { R = 3, C = 4 }, Choices = {}, ExpectedGain = 0 }"; Choices prints
    // as AxisSelection::ToString, or "null" when there is no map.
    std::string ToString() const;
};

std::ostream& operator<<(std::ostream& out, const BotMove& m);

} // namespace Zarvek::Core
