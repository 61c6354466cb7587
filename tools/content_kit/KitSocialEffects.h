#pragma once
// The effects of the social events: received flowers, a wedding and the four flirts.
#include "KitFiles.h"

namespace kit {

void AddSocialEffectFiles(DataFiles& out);

} // namespace kit
