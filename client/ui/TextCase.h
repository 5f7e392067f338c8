#pragma once

#include <string>
#include <string_view>

namespace Zarvek::Client::UI {

// Case mapping for text the screens show: section headers read in capitals and the lobby's
// room codes are typed in capitals. The mapping is the same on every device, whatever the
// system language, and covers Cyrillic as well as Latin. Stateless.
class TextCase {
public:
    // Every character in its simple upper-case form; bytes that are not valid UTF-8 are
    // kept as they are.
    static std::string Upper(std::string_view text);
};

} // namespace Zarvek::Client::UI
