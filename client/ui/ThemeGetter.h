#pragma once

#include <functional>

#include "client/services/Theme.h"

namespace Zarvek::Client::UI {

// How the kit, the screens and the views reach the current palette: a function they call
// at every paint, so a theme switch is seen at once and nobody keeps a stale copy. It
// returns the theme by value, so a getter written as a plain lambda can never hand out a
// reference to a temporary.
using ThemeGetter = std::function<Services::Theme()>;

} // namespace Zarvek::Client::UI
