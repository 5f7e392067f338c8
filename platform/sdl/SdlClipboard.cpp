/*
 * Passes text to and from SDL's clipboard as std::string, treating a null result as empty.
 */
#include "platform/sdl/SdlClipboard.h"

#include <SDL2/SDL.h>

namespace Zarvek::Platform {

bool SdlClipboard::SetText(const std::string& text) const {
    return SDL_SetClipboardText(text.c_str()) == 0;
}

std::string SdlClipboard::GetText() const {
    char* text = SDL_GetClipboardText();
    if (text == nullptr) {
        return {};
    }
    // The copy comes before SDL_free, which releases the buffer SDL allocated.
    std::string result(text);
    SDL_free(text);
    return result;
}

} // namespace Zarvek::Platform
