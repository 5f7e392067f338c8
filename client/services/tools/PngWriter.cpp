/*
 * Validates the image size, opens the target file and streams the pixels through libpng. WriteRows
 * owns the libpng structures, while WritePng owns the file and removes it if writing fails.
 */
#include "client/services/tools/PngWriter.h"

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <system_error>

#include <png.h>

namespace Zarvek::Client::Services::Tools {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

bool WriteRows(std::FILE* file, int width, int height, std::span<const Platform::Color32> pixels) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // A libpng error jumps back here with a nonzero result, so failures in the calls below also
    // free both structures. Both pointers are set before setjmp and so keep their values after the
    // jump.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Stored bottom-up, written top-down: a height of 3 sends rows 2, 1, 0.
    for (int row = height - 1; row >= 0; --row) {
        const auto* first = &pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width)];
        png_write_row(png, reinterpret_cast<png_const_bytep>(first));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool WritePng(const std::filesystem::path& path, int width, int height,
              std::span<const Platform::Color32> pixels) {
    // Rejected before the file is opened, so bad arguments leave an existing file untouched.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return false;
    }
    bool written = false;
    {
        // The inner scope closes the file before the removal below.
        std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
        written = file != nullptr && WriteRows(file.get(), width, height, pixels);
    }
    if (!written) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    return written;
}

} // namespace Zarvek::Client::Services::Tools
