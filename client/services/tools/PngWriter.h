#pragma once

#include <filesystem>
#include <span>

#include "platform/base/Color.h"

namespace Zarvek::Client::Services::Tools {

// Writes an 8-bit RGBA image whose row 0 is the bottom (texture order) as a PNG, top row
// first as PNG wants it. Returns false, leaving no partial file behind, when writing fails.
bool WritePng(const std::filesystem::path& path, int width, int height,
              std::span<const Platform::Color32> pixels);

} // namespace Zarvek::Client::Services::Tools
