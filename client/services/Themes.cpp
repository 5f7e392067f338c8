/*
 * Holds the palette table as literal rows and hands out one shared, read-only copy of it. Build
 * produces the rows, and All runs it once and returns the same array from then on.
 */
#include "client/services/Themes.h"

namespace Zarvek::Client::Services {

const std::array<Theme, Themes::Count>& Themes::All() {
    // A function-local static is initialised once even when threads race to the first call, and
    // references into it stay valid until program exit.
    static const std::array<Theme, Count> table = Build();
    return table;
}

// Rows fill Theme by member position, starting with Name, BgKey and Style. The colours share one
// type, so two swapped entries still compile and only show on screen. A new row needs Count raised
// with it.
std::array<Theme, Themes::Count> Themes::Build() {
    // Columns: Bg, Surface, Surface2, CellA, CellB, Gap, X, O, Ink, Mut, Strike, Accent, OnX.
    return {{
        {"Neon", "neon", PieceStyle::Neon, H(5, 6, 10), H(13, 19, 32), H(16, 24, 42), H(35, 49, 82),
         H(8, 12, 22), H(68, 80, 96), H(255, 43, 214), H(31, 240, 255), H(223, 250, 255), H(134, 193, 209),
         H(255, 43, 214), H(255, 43, 214), H(20, 4, 18)},
        {"Cyber Lime", "lime", PieceStyle::Neon, H(7, 10, 6), H(12, 18, 10), H(15, 24, 12), H(52, 82, 30),
         H(7, 11, 6), H(18, 42, 18), H(198, 255, 0), H(0, 229, 255), H(223, 255, 208), H(127, 174, 114),
         H(198, 255, 0), H(198, 255, 0), H(16, 20, 8)},
        // Both sides share one gold here; only the shapes tell them apart.
        {"Royale", "royale", PieceStyle::Gem, H(10, 18, 40), H(16, 26, 51), H(22, 34, 77), H(42, 63, 115),
         H(14, 24, 54), H(44, 60, 104), H(233, 200, 121), H(233, 200, 121), H(243, 236, 214),
         H(185, 168, 119), H(240, 217, 143), H(233, 200, 121), H(42, 30, 5)},
        {"Obsidian", "obsidian", PieceStyle::Gem, H(10, 10, 13), H(18, 19, 25), H(25, 27, 36), H(55, 61, 78),
         H(29, 33, 44), H(74, 82, 102), H(255, 79, 114), H(111, 156, 255), H(238, 240, 247), H(135, 140, 163),
         H(255, 102, 132), H(255, 102, 132), H(22, 5, 9)},
        {"Terracotta", "terra", PieceStyle::Clay, H(234, 208, 180), H(246, 234, 216), H(201, 170, 124),
         H(248, 234, 214), H(208, 177, 134), H(191, 149, 96), H(143, 45, 18), H(34, 88, 77), H(74, 53, 42),
         H(73, 50, 28), H(143, 45, 18), H(143, 45, 18), H(255, 255, 255)},
    }};
}

} // namespace Zarvek::Client::Services
