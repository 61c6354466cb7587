#pragma once
// The world introduction's menu manager: the movie "ui/WGM.swf" with its one screen,
// DlgWorldView. The lobby manager creates it while the introduction is due and destroys it after
// the server selection; while it shows, a full-screen picture lies under its movie, because the
// lobby draws neither its background nor the 3D scene then.
#include "Game/menu/BaseMenu.h"
#include "Game/ui/MenuFlags.h"
#include "base/thread/Singleton.h"

#include <boost/intrusive_ptr.hpp>

namespace eng::video {
class ITexture;
}

class WGM : public Singleton<WGM>, public BaseMenu {
public:
    ~WGM() override;
    void Init(unsigned) override;
    void Render() override;
    void Update(int ms) override;
    void Release() override;

private:
    void ReleaseBackground();

    boost::intrusive_ptr<eng::video::ITexture> m_bgTex;
};
