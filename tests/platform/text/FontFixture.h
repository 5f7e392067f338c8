#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "platform/resources/AssetLocator.h"
#include "platform/text/Font.h"
#include "platform/text/TextEngine.h"
#include "tests/platform/resources/TemporaryFolder.h"

namespace Zarvek::Platform::Testing {

inline const std::filesystem::path LiberationFolder = "/usr/share/fonts/truetype/liberation";

// An asset folder holding Liberation Sans in both weights, a text engine reading from it
// and the regular font loaded, for every test that needs real glyphs.
class FontFixture : public ::testing::Test {
protected:
    FontFixture() {
        _folder.Copy(LiberationFolder / "LiberationSans-Regular.ttf", "fonts/LiberationSans-Regular.ttf");
        _folder.Copy(LiberationFolder / "LiberationSans-Bold.ttf", "fonts/LiberationSans-Bold.ttf");
        // The same face again under a name without a bold sibling: bold must be synthetic.
        _folder.Copy(LiberationFolder / "LiberationSans-Regular.ttf", "fonts/Lonely-Regular.ttf");
        _sans = _engine.LoadFont("LiberationSans-Regular");
    }

    TemporaryFolder _folder;
    AssetLocator _assets{_folder.Path()};
    TextEngine _engine{_assets};
    std::shared_ptr<Font> _sans;
};

} // namespace Zarvek::Platform::Testing
