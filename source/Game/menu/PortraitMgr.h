#pragma once
// The cache of player portrait textures the menus draw. It keeps at most 40 idle entries:
// each frame one entry with the oldest stamp goes while it holds more.
#include "base/thread/Singleton.h"
#include "base/utils/kqvString.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <map>

namespace eng {
namespace video {
class ITexture;
}
} // namespace eng

class PortraitMgr : public Singleton<PortraitMgr> {
public:
    struct _st_portrait_data {
        boost::intrusive_ptr<eng::video::ITexture> texture;
        // The smallest stamp is the first to go.
        int32_t stamp = 0;
    };

    PortraitMgr() = default;
    ~PortraitMgr() override;

    // Called once per frame by the game.
    void updateTexture() { RemoveIdleTexture(); }
    void RemoveIdleTexture();
    // Releases every texture and empties the cache.
    void Finalize();

    std::map<kqv::string_t<32>, _st_portrait_data> m_portraits;

    static constexpr size_t kMaxIdle = 40;
};
