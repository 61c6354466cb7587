// What the home screen draws into its movie's display callbacks: the more-menu's dimming mask,
// the notice banner's picture and the two pictures of the top-up packs.
#include "Game/menu/DlgAquarium.h"

#include "Game/engine/3d/ModelSupport.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/DlgNoticeBoard.h"
#include "Game/menu/MenuCGM.h"
#include "Game/strings/StringManager.h"
#include "base/data/MultiLang.h"

#include <algorithm>
#include <string>

namespace {

constexpr const char* kAquaPackPictures[2] = {"ui/texture/chongzhilibao01.png", "ui/texture/freereefgem01.png"};
// The languages whose default banner is missing fall back to one of these two.
constexpr int kAquaTraditionalChinese = 9;

DlgNoticeBoard* AquaNoticeBoard()
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<DlgNoticeBoard*>(cgm->GetDlg(CGM::DLG_NOTICE_BOARD)) : nullptr;
}

std::string AquaDefaultNotice(const char* code)
{
    return std::string("ui/icons/UI/default_notice_") + code + ".png";
}

} // namespace

void DlgAquarium::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    if (m_pMenuBar)
        m_pMenuBar->RegisterDisplayCallback(callback, m_displayCallbacks, kMenuBarCallbackBase);
    AddDisplayCallback(callback, Find("bgsuit.bgcallbackgroup.displaycallback"), kSuitCallback);
    if (callback && m_pMoreMenu)
        RegisterBgMask(callback, kMoreMaskCallback, nullptr, m_pMoreMenu);
    AddDisplayCallback(callback, Find("bg_gonggao.displayCallback"), kNoticeCallback);
    for (int i = 0; i < 2; ++i)
        AddDisplayCallback(callback, Find("displaycallback", m_pPackChoice[i]), kPackCallback + i);
}

void DlgAquarium::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    if (m_pMenuBar && m_pMenuBar->isCallbackInThis(id)) {
        m_pMenuBar->displayCallback(x, y, w, h, id, colour);
        return;
    }
    switch (id) {
    case kMoreMaskCallback: ShowBgMask(); break;
    case kNoticeCallback:
        if (AquaNoticeBoard())
            DrawImage(BannerPicture().c_str(), x, y, w, h, colour);
        break;
    case kPackCallback:
    case kPackCallback + 1: DrawImage(kAquaPackPictures[id - kPackCallback], x, y, w, h, colour); break;
    default: break;
    }
}

std::string DlgAquarium::BannerPicture()
{
    if (!m_storedPictures.empty() && !m_curNoticeUrl.empty()) {
        std::string name;
        GetNoticeImage_NameFromURL(m_curNoticeUrl, name);
        if (std::find(m_storedPictures.begin(), m_storedPictures.end(), name) != m_storedPictures.end())
            return name;
        // The notice on show has no picture yet: show a stored one and tap through to its notice.
        const size_t at = size_t(std::max(0, m_rotationIndex)) % m_storedPictures.size();
        if (DlgNoticeBoard* board = AquaNoticeBoard(); board && at < board->m_bannerList.size())
            m_curNoticeIndex = board->m_bannerList[at].index;
        return m_storedPictures[at];
    }
    const int language = CStringManager::m_nLanguage;
    const std::string own = AquaDefaultNotice(s_LangISO6391Str[language >= 0 && language < MULTILANG_COUNT ? language : 0]);
    if (modelsupport::FileExists(own))
        return own;
    return AquaDefaultNotice(language == kAquaTraditionalChinese ? "zh" : "en");
}
