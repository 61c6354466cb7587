#pragma once
#include "Common/web/LocalView.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct LocalError;

// The local stand-in for one advertising network's component: it shows no offers and
// credits nothing. It keeps what it was configured with and records (and logs) every
// operation asked of it; its events are raised by calling the owning wall's handlers.
class LocalAdComponent {
public:
    explicit LocalAdComponent(std::string network);

    void Set(const std::string& key, const std::string& value);
    void Call(const std::string& operation);

    const std::string network;
    std::map<std::string, std::string> settings;
    std::vector<std::string> calls;
};

// A banner view of a size identifier (1: 320 x 50, 4: 728 x 90).
class LocalBannerView : public LocalView {
public:
    explicit LocalBannerView(int sizeIdentifier);
    void Start() { ++starts; }
    const int sizeIdentifier;
    int starts = 0;
};

// A page one of the walls puts over the game.
class LocalAdPage : public LocalView {
public:
    explicit LocalAdPage(std::string name) : LocalView(std::move(name)) {}
};

} // namespace platform
