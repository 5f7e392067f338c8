#pragma once

#include <memory>
#include <string>

#include "platform/text/FontFace.h"

namespace Zarvek::Platform {

// A font as labels name it ("LiberationSans-Regular", or the built-in default): its
// regular face and, when the family ships one, its bold face. Bold text without a bold
// face is emboldened synthetically. Made by the TextEngine, shared by every label using it.
class Font {
public:
    Font(std::string name, std::shared_ptr<FontFace> regular, std::shared_ptr<FontFace> bold);

    const std::string& Name() const { return _name; }
    bool HasBoldFace() const { return _bold != nullptr; }
    // The face that draws text of the given weight.
    FontFace& Face(bool bold) const { return bold && _bold ? *_bold : *_regular; }
    // True when bold text has to be thickened from the regular face.
    bool NeedsSyntheticBold(bool bold) const { return bold && !_bold; }

private:
    std::string _name;
    std::shared_ptr<FontFace> _regular;
    std::shared_ptr<FontFace> _bold;
};

} // namespace Zarvek::Platform
