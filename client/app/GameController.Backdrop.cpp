// The full-screen backdrop behind every screen: an optional picture per theme and
// orientation, stretched to the screen, under a vignette.

#include <algorithm>
#include <memory>

#include "client/app/GameController.h"
#include "client/services/SpriteFactory.h"
#include "client/services/ThemeService.h"
#include "client/services/Themes.h"
#include "client/ui/UiKit.h"
#include "platform/base/Rect.h"
#include "platform/resources/ImageLoader.h"
#include "platform/scene/Image.h"
#include "platform/scene/Node.h"

namespace Zarvek::Client::App {

using Platform::Image;
using Platform::Node;

namespace {

constexpr int VignetteSize = 256;
constexpr Platform::Color VignetteColor{0.0f, 0.0f, 0.0f, 0.32f};
constexpr float BackdropPixelsPerUnit = 100.0f;

} // namespace

void GameController::BuildBackdrop() {
    const auto& themes = Services::Themes::All();
    _bgSprites.assign(themes.size(), {});
    for (std::size_t i = 0; i < themes.size(); ++i) {
        _bgSprites[i][0] = LoadBg(themes[i].BgKey + "_d");
        _bgSprites[i][1] = LoadBg(themes[i].BgKey + "_p");
    }

    Node& backdrop = _root->CreateChild("Backdrop");
    UI::UiKit::Stretch(backdrop, 0.0f, 0.0f, 0.0f, 0.0f);
    Image& image = backdrop.AddComponent<Image>();
    image.SetRaycastTarget(false);
    // Stretched to the screen, whatever the picture's shape.
    image.SetPreserveAspect(false);
    _backdrop = Platform::Handle<Image>(image);

    // A child, so it stays when the picture's image is switched off.
    Node& vignette = backdrop.CreateChild("Vignette");
    UI::UiKit::Stretch(vignette, 0.0f, 0.0f, 0.0f, 0.0f);
    Image& shade = vignette.AddComponent<Image>();
    shade.SetSprite(Services::SpriteFactory::MakeVignette(VignetteSize));
    shade.SetColor(VignetteColor);
    shade.SetRaycastTarget(false);

    backdrop.SetAsFirstSibling();
    ApplyBackdrop();
}

GameController::SpritePtr GameController::LoadBg(const std::string& name) const {
    // A missing picture is not an error: that theme and orientation show none.
    const std::shared_ptr<Platform::Texture> texture =
        Platform::ImageLoader(_context.App.Assets()).Load("bg/" + name);
    if (!texture) {
        return nullptr;
    }
    const Platform::Rect whole(0.0f, 0.0f, static_cast<float>(texture->Width()),
                               static_cast<float>(texture->Height()));
    return std::make_shared<Platform::Sprite>(texture, whole, Platform::Vector2{0.5f, 0.5f},
                                              BackdropPixelsPerUnit);
}

void GameController::ApplyBackdrop() {
    Image* image = _backdrop.Get();
    Services::ThemeService* theme = ThemeSvc();
    if (!image || _bgSprites.empty() || !theme) {
        return;
    }
    const int last = static_cast<int>(_bgSprites.size()) - 1;
    const auto index = static_cast<std::size_t>(std::clamp(theme->Index(), 0, last));
    const SpritePtr& sprite = _bgSprites[index][_landscape ? 0 : 1];
    // Without a picture the clear colour shows through under the vignette.
    image->SetEnabled(sprite != nullptr);
    if (sprite) {
        image->SetSprite(sprite);
        image->SetColor(Platform::Color::White());
    }
}

} // namespace Zarvek::Client::App
