// The home screen's notice banner: the notice on show (rotating when the portal says so) and its
// picture, downloaded once at a time and stored under the notice directory.
#include "Game/menu/DlgAquarium.h"

#include "Game/menu/DlgNoticeBoard.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "base/io/ExternalFile.h"
#include "base/thread/Logger.h"

#include <algorithm>
#include <mutex>

namespace aquanotice {

// The picture replies arrive on the download thread; the home screen takes them on the game
// thread. Kept apart from the screen so that a reply after the screen is gone finds no screen.
struct Reply {
    void* owner = nullptr;
    std::string url;
    std::string data;
};
std::mutex s_lock;
std::vector<Reply> s_replies;

} // namespace aquanotice

void DlgAquarium::CallBackGetNoticeImageInaqu(const char* url, const std::string& data, void* owner)
{
    std::lock_guard<std::mutex> guard(aquanotice::s_lock);
    aquanotice::s_replies.push_back({owner, url ? url : "", data});
}

void DlgAquarium::TakePictureReply()
{
    std::vector<aquanotice::Reply> replies;
    {
        std::lock_guard<std::mutex> guard(aquanotice::s_lock);
        replies.swap(aquanotice::s_replies);
    }
    for (const aquanotice::Reply& reply : replies) {
        if (reply.owner != this)
            continue;
        std::string name;
        GetNoticeImage_NameFromURL(reply.url, name);
        if (!reply.data.empty() && WriteExFile(name.c_str(), reply.data, EX_FILE_CACHES)) {
            m_pictureState = PICTURE_STORED;
            continue;
        }
        // A failed download is tried again later, not never.
        LOG_W("DlgAquarium: the notice picture %s did not arrive", reply.url.c_str());
        m_pictureState = PICTURE_NONE;
        m_pictureRetryWait = kPictureRetryMs;
    }
}

void DlgAquarium::updateNewsImage(int ms)
{
    CGM* cgm = CGM::s_instance.get();
    auto* board = cgm ? dynamic_cast<DlgNoticeBoard*>(cgm->GetDlg(CGM::DLG_NOTICE_BOARD)) : nullptr;
    if (!board)
        return;
    TakePictureReply();
    ReefgemPlusWebService* portal = ReefgemPlusWebService::s_instance.get();
    const std::vector<DlgNoticeBoard::_stscorll_image>& notices = board->m_bannerList;
    if (notices.empty()) {
        m_curNoticeIndex = 0;
    } else {
        if (portal && portal->isBannerRotationEnabled()) {
            if (m_rotationTimer > portal->getBannerRotationSeconds() * 1000) {
                m_rotationTimer = 0;
                ++m_rotationIndex;
            }
            if (m_rotationIndex >= int(notices.size()))
                m_rotationIndex = 0;
        } else {
            m_rotationIndex = 0;
        }
        m_curNoticeUrl = notices[size_t(m_rotationIndex)].banner;
        m_curNoticeIndex = notices[size_t(m_rotationIndex)].index;
    }
    if (!m_curNoticeUrl.empty()) {
        std::string name;
        GetNoticeImage_NameFromURL(m_curNoticeUrl, name);
        if (IsExFileExist(name.c_str(), EX_FILE_CACHES)) {
            if (std::find(m_storedPictures.begin(), m_storedPictures.end(), name) == m_storedPictures.end())
                m_storedPictures.push_back(name);
        } else if (m_pictureState != PICTURE_LOADING && m_pictureRetryWait <= 0 && portal &&
                   portal->getNoticeImageAsync(m_curNoticeUrl, &DlgAquarium::CallBackGetNoticeImageInaqu, this)) {
            m_pictureState = PICTURE_LOADING;
        }
    }
    m_rotationTimer += ms;
    m_pictureRetryWait = std::max(0, m_pictureRetryWait - ms);
}
