/*
 * Places rectangles along a skyline of runs that together span the full width from left to right
 * without gaps. Insert tries the left end of each run, asks RestingHeight how high the rectangle
 * would sit there, and passes the winner to Raise, which rewrites the runs beneath it. A hollow
 * bridged by a rectangle is lost to later inserts, because only top edges are kept.
 */
#include "platform/gfx/SkylinePacker.h"

#include <algorithm>
#include <stdexcept>

namespace Zarvek::Platform {

SkylinePacker::SkylinePacker(int width, int height) : _width(width), _height(height) {
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("Packer area must be positive");
    }
    _skyline.push_back({0, 0, width});
}

std::optional<TexelRect> SkylinePacker::Insert(int width, int height) {
    if (width <= 0 || height <= 0 || width > _width || height > _height) {
        return std::nullopt;
    }
    std::optional<std::size_t> best;
    int bestTop = 0;
    int bestY = 0;
    for (std::size_t i = 0; i < _skyline.size(); ++i) {
        const auto y = RestingHeight(i, width, height);
        // Runs are ordered by x, so the strict comparison leaves a tie with the leftmost one.
        if (y && (!best || *y + height < bestTop)) {
            best = i;
            bestTop = *y + height;
            bestY = *y;
        }
    }
    if (!best) {
        return std::nullopt;
    }
    const TexelRect placed{_skyline[*best].x, bestY, width, height};
    Raise(*best, placed);
    return placed;
}

std::optional<int> SkylinePacker::RestingHeight(std::size_t index, int width, int height) const {
    const int x = _skyline[index].x;
    if (x + width > _width) {
        return std::nullopt;
    }
    // The rectangle rests on the highest run it spans.
    int y = 0;
    int covered = 0;
    for (std::size_t i = index; i < _skyline.size() && covered < width; ++i) {
        y = std::max(y, _skyline[i].y);
        // With runs 0..4 at y 3 and 4..10 at y 5, a width of 6 from x 0 covers 4, then 10, and
        // rests at 5.
        covered = _skyline[i].x + _skyline[i].width - x;
    }
    if (y + height > _height) {
        return std::nullopt;
    }
    return y;
}

// Placing 6 x 2 at (0, 5) on those runs inserts 0..6 at y 7, erases 0..4 and trims 4..10 to 6..10.
void SkylinePacker::Raise(std::size_t index, const TexelRect& placed) {
    // Pass 1: the new run replaces the start of the runs it covers.
    _skyline.insert(_skyline.begin() + static_cast<std::ptrdiff_t>(index),
                    Segment{placed.x, placed.YMax(), placed.width});
    const int right = placed.XMax();
    std::size_t next = index + 1;
    while (next < _skyline.size() && _skyline[next].x < right) {
        Segment& run = _skyline[next];
        const int runRight = run.x + run.width;
        if (runRight <= right) {
            _skyline.erase(_skyline.begin() + static_cast<std::ptrdiff_t>(next));
            continue;
        }
        run.width = runRight - right;
        run.x = right;
        break;
    }
    // Pass 2: neighbouring runs of equal height become one.
    for (std::size_t i = 0; i + 1 < _skyline.size();) {
        if (_skyline[i].y == _skyline[i + 1].y) {
            _skyline[i].width += _skyline[i + 1].width;
            // The index stays put after a merge, so the widened run is also compared with its next
            // neighbour.
            _skyline.erase(_skyline.begin() + static_cast<std::ptrdiff_t>(i + 1));
        } else {
            ++i;
        }
    }
}

} // namespace Zarvek::Platform
