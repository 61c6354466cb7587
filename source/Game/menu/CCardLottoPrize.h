#pragma once
// The card draw's prize window: a card opens, shows the prize's rarity frame, lights its stars one
// by one with a glow of its colour, and fades the prize's preview and name in. A tap skips to the
// end; a tap on a finished reveal closes the window. Game thread only.
#include "Game/data/ShopRows.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/ModelInfo.h"

#include <memory>
#include <vector>

class Model;

// One revealed card and its steps: 0 hidden, 1 open the card, 3 wait for it, 2 or 4 reveal (2
// skips), 5 stars, 6-7 fade, 8-9 finished.
struct CardPrizeItem {
    static constexpr const char* kCardModel = "model/item/card/card.bdae";
    static constexpr int kFadeMs = 3000;
    static constexpr int kStars = 9;

    CardPrizeItem();
    CardPrizeItem(const CardPrizeItem&) = delete;
    CardPrizeItem& operator=(const CardPrizeItem&) = delete;
    // Gives up the model and the effect; the clips are the movie's.
    ~CardPrizeItem();

    void init(BaseMenu* owner, const char* path, fplayer::character* parent);
    // Hiding drops the card model, the effect and the preview.
    void show(bool visible);
    void updateState(int ms);
    // The rarity glow of a colour index; "" for none.
    static const char* EffectOfColour(int colour);

    std::unique_ptr<Model> model;
    ModelInfo preview;
    fplayer::character* face = nullptr;
    fplayer::character* effectClip = nullptr;
    int brightness = 0;
    int state = 0;
    fplayer::character* skip = nullptr;
    BaseMenu* menu = nullptr;
    fplayer::character* root = nullptr;
    fplayer::character* card = nullptr;
    fplayer::character* name = nullptr;
    fplayer::character* stars = nullptr;
    // A copy: the draw's rows are replaced by the next reply.
    bool hasPrize = false;
    Store prize;
    int colour = 1;
    int halfStars = -1;
    int starsShown = 0;
    int fadeTime = 0;
    int effect = 0;

private:
    void openCard();
    void reveal();
    void lightStars();
    void fade(int ms);
    void setNameAlpha();
    void destroyEffect();
    fplayer::character* star(int k, const char* part = nullptr) const;
};

class CCardLottoPrize : public DlgBase {
public:
    static constexpr int kMoreCards = 10;

    CCardLottoPrize(BaseMenu* menu, const char* clip, DlgBase* parent);
    ~CCardLottoPrize() override;

    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int index, eng::video::SColor* colour) override;
    void Update(int ms) override;
    void Show(bool show) override;
    bool IsShow() override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override;

    // Starts the reveal of the first reward (copied) of a draw of that card kind.
    void ShowThis(bool show, const std::vector<Store>& rewards, int kind);

    CardPrizeItem& Card() { return m_card; }
    CardPrizeItem& MoreCard(int i) { return *m_more[size_t(i)]; }

    // Display ids: the card, the glow, the further cards' faces and glows.
    static constexpr int kCardId = 0;
    static constexpr int kEffectId = 1;
    static constexpr int kMoreCardIdFirst = 11;
    static constexpr int kMoreEffectIdFirst = 51;

private:
    // The card model drawn alone into the rectangle; else the preview.
    void DrawCard(CardPrizeItem& card, int x, int y, int w, int h, eng::video::SColor* colour);

    fplayer::character* m_pTitle = nullptr;
    fplayer::character* m_pClose = nullptr;
    fplayer::character* m_pEffectClip = nullptr;
    CardPrizeItem m_card;
    std::vector<std::unique_ptr<CardPrizeItem>> m_more;
    fplayer::character* m_pGroup = nullptr;
    fplayer::character* m_pMoreGroup = nullptr;
};
