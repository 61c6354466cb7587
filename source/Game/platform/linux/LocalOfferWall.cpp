/*
 * Records what an advertising component is asked to do, keeping the latest 256 operations, and
 * gives banner views a fixed frame size.
 */
#include "Game/platform/linux/LocalOfferWall.h"

#include "base/thread/Logger.h"

namespace platform {
namespace {
constexpr size_t kMaxOfferWallCalls = 256;
}

LocalAdComponent::LocalAdComponent(std::string name) : network(std::move(name)) {}

void LocalAdComponent::Set(const std::string& key, const std::string& value)
{
    settings[key] = value;
}

void LocalAdComponent::Call(const std::string& operation)
{
    LOG_N("%s: %s", network.c_str(), operation.c_str());
    if (calls.size() >= kMaxOfferWallCalls)
        calls.erase(calls.begin());
    calls.push_back(operation);
}

LocalBannerView::LocalBannerView(int id) : LocalView("banner"), sizeIdentifier(id)
{
    // Identifier 4 gives 728 x 90; any other value, not just 1, gets 320 x 50.
    frame.width = id == 4 ? 728.0f : 320.0f;
    frame.height = id == 4 ? 90.0f : 50.0f;
}

} // namespace platform
