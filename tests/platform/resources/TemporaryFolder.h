#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace Zarvek::Platform::Testing {

// A fresh folder under the system's temporary directory, removed with everything in it
// when the test ends. Tests build small asset folders in it.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::random_device seed;
        _path = std::filesystem::temp_directory_path() /
                ("zarvek-test-" + std::to_string(seed()) + std::to_string(seed()));
        std::filesystem::create_directories(_path);
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return _path; }

    // Writes a file (creating its folders) and returns its path.
    std::filesystem::path Write(const std::filesystem::path& relative, std::string_view contents) const {
        const auto file = _path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << contents;
        return file;
    }

    std::filesystem::path Copy(const std::filesystem::path& source,
                               const std::filesystem::path& relative) const {
        const auto file = _path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::filesystem::copy_file(source, file, std::filesystem::copy_options::overwrite_existing);
        return file;
    }

private:
    std::filesystem::path _path;
};

} // namespace Zarvek::Platform::Testing
