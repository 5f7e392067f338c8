#pragma once

namespace Zarvek::Client::UI {

// The weight of a kit label: regular text or bold (titles, buttons, headers).
enum class FontStyle { Normal, Bold };

} // namespace Zarvek::Client::UI
