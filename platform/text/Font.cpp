/*
 * Builds a font from its faces, requiring the regular one because Face() dereferences it whenever
 * no bold face applies.
 */
#include "platform/text/Font.h"

#include <stdexcept>

namespace Zarvek::Platform {

Font::Font(std::string name, std::shared_ptr<FontFace> regular, std::shared_ptr<FontFace> bold)
    : _name(std::move(name)), _regular(std::move(regular)), _bold(std::move(bold)) {
    if (!_regular) {
        throw std::invalid_argument("A font needs its regular face");
    }
}

} // namespace Zarvek::Platform
