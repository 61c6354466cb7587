#pragma once
// The match-loading screen's menu manager: "ui/loading.swf" with its loading dialog, drawn
// over a full-screen background picture. It exists only while a match loads.
#include "Game/menu/BaseMenu.h"
#include "base/thread/Singleton.h"

#include <boost/intrusive_ptr.hpp>

class DlgLoading;
namespace eng {
namespace video {
class ITexture;
}
} // namespace eng

class STOREM : public Singleton<STOREM>, public BaseMenu {
public:
    static constexpr const char* kBackground = "texture/2d/bg03.tga";

    STOREM() = default;
    ~STOREM() override;

    void Init(unsigned) override;
    // Drops the background (loaded again by the next Render); the movie and dialog stay.
    void Release() override;
    void Update(int dtMs) override;
    void Render() override;

    DlgLoading* GetLoadingDlg() const { return m_pDlgLoading; }
    bool HasBackground() const { return m_bgTex != nullptr; }

private:
    void DropBackground();

    // Owned through the dialog table.
    DlgLoading* m_pDlgLoading = nullptr;
    boost::intrusive_ptr<eng::video::ITexture> m_bgTex;
};
