#pragma once
// The local platform store's catalogue, for the user directory's "platform.conf": the products
// the local server's purchase API lists, priced by the platform in US dollars.
#include <string>

namespace kit {

std::string StorePlatformSection();

} // namespace kit
