/*
 * Builds clips by moving the name and samples into place, so a caller that passes temporaries
 * copies no sample data.
 */
#include "platform/audio/AudioClip.h"

#include <utility>

namespace Zarvek::Platform {

AudioClip::AudioClip(std::string name, std::vector<float> samples)
    : _name(std::move(name)), _samples(std::move(samples)) {}

std::shared_ptr<const AudioClip> AudioClip::Create(std::string name, std::vector<float> samples) {
    return std::make_shared<const AudioClip>(std::move(name), std::move(samples));
}

} // namespace Zarvek::Platform
