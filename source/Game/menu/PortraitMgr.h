#pragma once
// The cache of player portrait textures the menus draw. It keeps at most 40 idle entries:
// each frame one entry with the oldest stamp goes while it holds more, with or without a texture.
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

    // Keeps a portrait's texture under its name (a name cut to 31 bytes), replacing an older one.
    void AddTexture(const char* name, boost::intrusive_ptr<eng::video::ITexture> texture, int32_t stamp);
    // The cached texture, or null.
    eng::video::ITexture* GetTexture(const char* name) const;

    // Called once per frame by the game.
    void updateTexture() { RemoveIdleTexture(); }
    void RemoveIdleTexture();
    // Releases every texture and empties the cache.
    void Finalize();

    std::map<kqv::string_t<32>, _st_portrait_data> m_portraits;

    static constexpr size_t kMaxIdle = 40;
};
