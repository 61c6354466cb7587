#pragma once
// One row of the collection gallery or of the exchange list: a title, a reward or product
// preview and a strip of six item slots with "+" signs between them.
#include "Game/menu/ModelInfo.h"

class BaseMenu;
namespace fplayer {
class character;
}

struct _st_gallery_item {
    void init(BaseMenu* menu);

    BaseMenu* m_pMenu = nullptr;
    fplayer::character* m_pClip = nullptr;
    fplayer::character* m_pBtn = nullptr;
    fplayer::character* m_pDC = nullptr;
    fplayer::character* m_pText = nullptr;
    fplayer::character* m_pBlaze = nullptr;
    fplayer::character* m_pAdd = nullptr;
    fplayer::character* m_pTextNumber = nullptr;
    ModelInfo m_model;
    // Complete (a collection item) or owned in full (an exchange material).
    bool m_bFlag = false;
};

struct _st_gallery_item_group {
    static constexpr int kItems = 6;

    void init(BaseMenu* menu);
    void initText();
    // An exchange row shows its button; a collection row its reward preview and date.
    void setShowExchangeGroup(bool exchange);
    void reset();

    BaseMenu* m_pMenu = nullptr;
    fplayer::character* m_pClip = nullptr;
    fplayer::character* m_pBtnLeft = nullptr;
    fplayer::character* m_pBtnRight = nullptr;
    fplayer::character* m_pScissor = nullptr;
    fplayer::character* m_pGroup = nullptr;
    fplayer::character* m_pReward = nullptr;
    _st_gallery_item m_items[kItems];
    fplayer::character* m_pTxtSeries = nullptr;
    fplayer::character* m_pTxtName = nullptr;
    fplayer::character* m_pTrophy = nullptr;
    fplayer::character* m_pLock = nullptr;
    fplayer::character* m_pTxtExplain = nullptr;
    fplayer::character* m_pDC = nullptr;
    fplayer::character* m_pItemGroup = nullptr;
    ModelInfo m_model;
    fplayer::character* m_pChange = nullptr;
    fplayer::character* m_pProductArea = nullptr;
    fplayer::character* m_pChangeText = nullptr;
    fplayer::character* m_pProductBtn = nullptr;
    // The series is complete, or the exchange can be made.
    bool m_bFlag = false;
};
