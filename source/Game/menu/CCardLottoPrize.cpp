/*
 * Runs the prize window as a small state machine: ShowThis copies the first reward, picks its
 * colour and star count and sets state 1, and each Update then carries out the step the state
 * names. The usual path is card model opening, reveal, stars one at a time, then a fade of preview
 * and name. A tap before state 8 sets state 2, which makes the next update jump to the finished
 * picture. The movie calls back into displayCallback for the 3D parts, where a card shows its
 * opening model while it has one and the prize preview afterwards. Updates stop while the card
 * group's clip is hidden.
 */
#include "Game/menu/CCardLottoPrize.h"

#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/CCardLottery.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgChatControl.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/GuildScreens.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ShopItemNames.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/menu/ToolFunction.h"
#include "Game/menu/gallery/DlgGalleryList.h"
#include "Game/strings/TextFiller.h"
#include "eng/IDevice.h"
#include "eng/core/matrix4.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/scene/ISceneNode.h"
#include "eng/video/EVideoTypes.h"
#include "eng/video/IRenderTarget.h"
#include "eng/video/IVideoDriver.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <algorithm>
#include <string>

namespace ccardlottoprize {

constexpr int kTitleText = 1845;
constexpr int kCoolFanfare = 74;
constexpr int kFanfare = 68;
constexpr int kClearDepth = 2;
// Set at the reveal; DrawCard replaces it with kPooledScale once the model pool holds the
// preview's model.
constexpr float kPreviewScale = 0.6f;
constexpr float kPooledScale = 0.55f;
constexpr float kPreviewZoom = 0.7f;

// Index of the clip's last frame, and 0 for a null clip or one without frames, so the result is
// never negative.
int LastFrame(fplayer::character* clip)
{
    return clip ? std::max(0, clip->get_frame_count() - 1) : 0;
}

// Null when the tank or the object manager is gone, or when the tank's first fish is not a Player.
Player* FirstFish()
{
    Aquarium* tank = Aquarium::s_instance.get();
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    return tank && objects ? dynamic_cast<Player*>(objects->GetUnit(tank->GetFirstFish())) : nullptr;
}

} // namespace ccardlottoprize

// The range check comes before the table read, so -1 or 5 gives an empty name instead of reading
// past the five entries.
const char* CardPrizeItem::EffectOfColour(int colour)
{
    static const char* const kEffects[] = {"Effects/didiver/item/card_blue.beff", "",
                                           "Effects/didiver/item/card_green.beff",
                                           "Effects/didiver/item/card_golden.beff",
                                           "Effects/didiver/item/card_purple.beff"};
    return colour >= 0 && colour < 5 ? kEffects[colour] : "";
}

// Defined here and not in the header, where Model is only declared: the unique_ptr member needs
// the complete type to delete it.
CardPrizeItem::CardPrizeItem() = default;

// The effect is a plain integer handle that nothing else in this class frees, so it has to be
// given back by hand.
CardPrizeItem::~CardPrizeItem()
{
    model.reset();
    destroyEffect();
}

// Looks the clips up by path under root. A missing root ends the binding early and leaves the
// other clips null on a fresh item.
void CardPrizeItem::init(BaseMenu* owner, const char* path, fplayer::character* parent)
{
    using guildui::Under;
    menu = owner;
    root = Under(path, parent);
    if (!root)
        return;
    face = Under("displaycallback", root);
    effectClip = Under("displaycallback02", root);
    skip = Under("btnss", root);
    card = Under("bgcard", root);
    // The name field sits in one of two places depending on the clip, so the second is tried when
    // the first is not found.
    name = Under("bgname.text", root);
    if (!name)
        name = Under("txtname", root);
    stars = Under("bgstargroup", root);
    DlgBase::setAnimFrame(card, 0);
}

void CardPrizeItem::destroyEffect()
{
    if (effect)
        if (EffectManager* effects = EffectManager::s_instance.get())
            effects->DestoryEffectInstance(effect);
    // Cleared even when the manager is already gone, so a later call does nothing and reveal can
    // create a new effect.
    effect = 0;
}

void CardPrizeItem::show(bool visible)
{
    SetClipVisible(root, visible);
    if (visible)
        return;
    model.reset();
    destroyEffect();
    // Only the drawn things are dropped. The prize, colour, star count and state stay, so hiding
    // alone does not restart or end the reveal.
    preview = ModelInfo();
}

// Star k counts from 1 and is looked up under root. With k = 3 and part "bgstar" the path is
// "bgstar03.bgstar"; without a part it is the star clip itself.
fplayer::character* CardPrizeItem::star(int k, const char* part) const
{
    const std::string path = NumberedName("bgstar%02d", k) + (part ? std::string(".") + part : std::string());
    return guildui::Under(path.c_str(), root);
}

// Shows only the face clip, through which the 3D card is drawn; the flat card and the stars stay
// hidden until reveal.
void CardPrizeItem::openCard()
{
    show(true);
    SetClipVisible(face, true);
    SetClipVisible(card, false);
    SetClipVisible(stars, false);
    model = std::make_unique<Model>();
    if (!model->LoadModel(kCardModel)) {
        model.reset();
        return;
    }
    model->ChangeTexture("_card_back", "texture/2d/card/card06.png");
    model->ChangeTexture("_card_front", "texture/2d/card/card02.png");
    model->StartAnim("open", false, 150, false);
}

void CardPrizeItem::setNameAlpha()
{
    SetClipMember(name, "_alpha", float(fadeTime * 100 / kFadeMs));
}

void CardPrizeItem::reveal()
{
    // DrawCard chooses by this pointer, so dropping the model is what switches the face from the
    // opening card to the prize preview.
    model.reset();
    // The cast turns a negative kind into a huge number, so every kind but 0 and 1 skips the star
    // and fade steps, just as a tap does.
    const bool skipping = state == 2 || (hasPrize && unsigned(prize.goodsKind[0]) >= 2);
    if (skipping)
        state = 2;
    SetClipVisible(card, true);
    // One colour index drives the card frame, the star backgrounds and the glow, so the three
    // match.
    DlgBase::setAnimFrame(card, colour);
    SetClipVisible(stars, halfStars >= 0);
    if (halfStars >= 0)
        for (int k = 1; k <= kStars; ++k) {
            fplayer::character* clip = star(k);
            DlgBase::setAnimFrame(clip, skipping ? ccardlottoprize::LastFrame(clip) : 0);
            DlgBase::setAnimFrame(star(k, "bgstar"), colour);
            fplayer::character* size = star(k, "bgstarsize");
            SetClipVisible(size, skipping);
            // Half stars map to two clips per star. With halfStars = 5, stars 1 and 2 show the
            // second clip (5 >= 2, 5 >= 4), star 3 shows the first (5 == 2 * 3 - 1), and the rest
            // show neither.
            SetClipVisible(guildui::Under("bgstarsize01", size), halfStars == 2 * k - 1);
            SetClipVisible(guildui::Under("bgstarsize02", size), halfStars >= 2 * k);
        }
    starsShown = 0;
    if (hasPrize) {
        // A normal reveal starts black with an invisible name and leaves the rest to fade; a
        // skipped one starts at the end values, since it goes straight to state 8.
        brightness = skipping ? 255 : 0;
        fadeTime = skipping ? kFadeMs : 0;
        DlgChestShop::SetStoreModel(&prize, preview, ccardlottoprize::FirstFish(), false);
        preview.m_render.m_scale = ccardlottoprize::kPreviewScale;
        preview.m_render.m_colour = eng::video::SColor(brightness, brightness, brightness, 255);
        kqv::string_t<512> text;
        GetStoreAttriName(&prize, text);
        guildui::Put(menu, name, text.c_str());
        setNameAlpha();
    }
    // A second reveal, after a tap during the stars or the fade, keeps the glow that is already
    // running instead of creating another.
    if (!effect)
        if (EffectManager* effects = EffectManager::s_instance.get()) {
            const int handle = effects->CreateEffectInstance(EffectOfColour(colour));
            if (handle > 0) {
                effect = handle;
                // The glow must not remove itself when it ends, as the handle is kept and drawn
                // until destroyEffect.
                effects->SetDestroyWhenFinish(handle, false);
                effects->SetPosition(handle, eng::core::vector3d<float>(0, 0, 0));
            }
        }
    state = skipping ? 8 : 5;
}

// Works on one star per update, the one after starsShown. An earned star holds the sequence until
// its clip has played; an unearned one goes to its last frame at once. With halfStars = 5, stars 1
// to 3 play in turn, then 4 to 9 pass in one update each.
void CardPrizeItem::lightStars()
{
    if (halfStars < 0) {
        state = 6;
        return;
    }
    const int n = starsShown + 1;
    fplayer::character* clip = n <= kStars ? star(n) : nullptr;
    if (clip) {
        const bool earned = halfStars >= 2 * n - 1;
        if (earned && clip->get_current_frame() != clip->get_frame_count() - 2) {
            // Started only from a standstill on frame 0, so the following updates wait for the
            // playing clip rather than restart it.
            if (clip->get_current_frame() == 0 && clip->get_play_state() == fplayer::character::STOP) {
                RoradeVO::GotoFrame(clip, 0, true, -1);
                SetClipVisible(star(n, "bgstarsize"), true);
            }
            return;
        }
        StopClipOnFrame(clip, ccardlottoprize::LastFrame(clip));
        ++starsShown;
        SetClipVisible(star(n, "bgstarsize"), true);
    } else if (n <= kStars) {
        // A star whose clip is missing counts as shown, so it cannot hold up the sequence.
        ++starsShown;
    }
    if (starsShown >= kStars || n > kStars)
        state = 6;
}

// Brightness and name alpha both follow fadeTime over kFadeMs: at 1500 ms they are 127 of 255 and
// 50 of 100. The step ends only when the computed brightness passes 255, so exactly 3000 ms is
// still state 7.
void CardPrizeItem::fade(int ms)
{
    fadeTime += ms;
    brightness = fadeTime * 255 / kFadeMs;
    if (brightness > 255) {
        brightness = 255;
        state = 8;
    }
    preview.m_render.m_colour = eng::video::SColor(brightness, brightness, brightness, 255);
    setNameAlpha();
}

// Runs one step per call, and a state set here or by a tap takes effect at the next update. State
// 9 falls to the default and rests.
void CardPrizeItem::updateState(int ms)
{
    switch (state) {
    case 0: show(false); break;
    case 1:
        openCard();
        state = 3;
        break;
    case 3:
        if (model && (model->GetFlags() & Model::MF_MAIN_ENDED)) {
            const bool cool = s_getCoolLotto;
            // The flag is used up by this reveal, so the next draw gets the ordinary fanfare
            // unless it is set again.
            s_getCoolLotto = false;
            SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(cool ? ccardlottoprize::kCoolFanfare : ccardlottoprize::kFanfare),
                             nullptr, 0);
            state = 4;
        }
        break;
    case 2:
    case 4: reveal(); break;
    case 5: lightStars(); break;
    case 6: state = 7; break;
    case 7: fade(ms); break;
    case 8: state = 9; break;
    default: break;
    }
}

CCardLottoPrize::CCardLottoPrize(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent) {}

CCardLottoPrize::~CCardLottoPrize() = default;

bool CCardLottoPrize::Init()
{
    DlgBase::Init();
    m_pTitle = FindUnder("txttitle");
    m_pClose = FindUnder("btn");
    m_pEffectClip = FindUnder("displaycallback_bg");
    m_card.init(m_pMenu, "bgcardgroup", m_pDlgChr);
    m_more.clear();
    for (int i = 0; i < kMoreCards; ++i) {
        // Held by pointer because CardPrizeItem can be neither copied nor moved, which a vector of
        // the items themselves would need in order to grow.
        m_more.push_back(std::make_unique<CardPrizeItem>());
        m_more.back()->init(m_pMenu, NumberedName("bgcardgroup01.bgcard%02d", i + 1).c_str(), m_pDlgChr);
    }
    m_pGroup = FindUnder("bgcardgroup");
    m_pMoreGroup = FindUnder("bgcardgroup01");
    _InitText();
    ShowNotEffect(false);
    return true;
}

void CCardLottoPrize::_InitText()
{
    SetText(m_pTitle, "");
    SetText(m_card.name, "");
    for (const auto& card : m_more)
        SetText(card->name, "");
}

bool CCardLottoPrize::IsShow()
{
    return m_pDlgChr && m_pDlgChr->m_visible;
}

// Showing clears the old texts; hiding also releases every card's model, glow and preview before
// the window itself goes.
void CCardLottoPrize::Show(bool show)
{
    if (show) {
        _InitText();
    } else {
        SetClipVisible(m_pGroup, false);
        SetClipVisible(m_pMoreGroup, false);
        m_card.show(false);
        for (const auto& card : m_more)
            card->show(false);
    }
    DlgBase::Show(show);
}

void CCardLottoPrize::ShowThis(bool show, const std::vector<Store>& rewards, int kind)
{
    Show(show);
    if (!show)
        return;
    // The position in the id table picks the card's name: kind 4 is at j = 1, so text 1847 is
    // filled into the title. An unknown kind leaves the title blank, as Show has just cleared it.
    for (int j = 0; j < CCardLottery::kCards; ++j)
        if (kind >= 0 && CCardLottery::_card_lotto_id[j] == kind)
            SetText(m_pTitle,
                    FillText(MenuText(ccardlottoprize::kTitleText), {MenuText(CCardLottery::kCardNameText + j)}, 64)
                        .c_str());
    SetClipVisible(m_pGroup, true);
    SetClipVisible(m_pMoreGroup, false);
    for (const auto& card : m_more)
        card->show(false);
    if (!rewards.empty()) {
        m_card.prize = rewards.front();
        m_card.hasPrize = true;
    }
    if (!m_card.hasPrize) {
        m_card.show(false);
        // Nothing to reveal, so the state is set to finished by hand and a tap on the close button
        // shuts the window at once.
        m_card.state = 9;
        return;
    }
    m_card.state = 1;
    // Defaults for kinds other than 0 and 1: colour 1 and no stars (-1). Kind 0 changes only the
    // colour, while kind 1 gets its star count and the colour derived from it.
    m_card.colour = 1;
    m_card.halfStars = -1;
    if (m_card.prize.goodsKind[0] == 0) {
        m_card.colour = 0;
    } else if (m_card.prize.goodsKind[0] == 1) {
        m_card.halfStars = DlgGalleryList::GetFishHalfStarNum(m_card.prize.goodsId[0]);
        m_card.colour = DlgGalleryList::GetColorIdx(m_card.halfStars);
    }
}

void CCardLottoPrize::Update(int ms)
{
    DlgBase::Update(ms);
    // Only the main card is stepped; ShowThis keeps the ten further ones hidden.
    if (m_pGroup && m_pGroup->m_visible)
        m_card.updateState(ms);
}

bool CCardLottoPrize::onPressed(char* path, const fplayer::character* ch, int controller,
                                const RoradeVO::Cursor& cursor)
{
    return !EffectRunning() && DlgBase::onPressed(path, ch, controller, cursor);
}

bool CCardLottoPrize::onReleased(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor)
{
    return !EffectRunning() && DlgBase::onReleased(path, ch, controller, cursor);
}

bool CCardLottoPrize::onClicked(char* path, const fplayer::character* ch, int controller,
                                const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    // A tap on the card's skip area counts as one on the close button, so both skip first and
    // close second.
    if (m_pGroup && m_pGroup->m_visible && ch && ch == m_card.skip)
        ch = m_pClose;
    if (ch && ch == m_pClose) {
        // States 8 and 9 are the finished ones. Before them the tap only asks for the skip, and
        // reveal does the work at the next update.
        if (m_card.state < 8) {
            m_card.state = 2;
            return true;
        }
        Show(false);
        return true;
    }
    return DlgBase::onClicked(path, ch, controller, cursor);
}

// These ids must match the ranges displayCallback tests: with ten further cards, faces take 11 to
// 20 and glows 51 to 60.
void CCardLottoPrize::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    AddDisplayCallback(callback, m_card.face, kCardId);
    AddDisplayCallback(callback, m_pEffectClip, kEffectId);
    for (size_t i = 0; i < m_more.size(); ++i) {
        AddDisplayCallback(callback, m_more[i]->face, kMoreCardIdFirst + int(i));
        AddDisplayCallback(callback, m_more[i]->effectClip, kMoreEffectIdFirst + int(i));
    }
}

// Sends each id to a glow or a card. The upper bounds follow the size of m_more, so an id outside
// the ranges draws nothing.
void CCardLottoPrize::displayCallback(int x, int y, int w, int h, int index, eng::video::SColor* colour)
{
    static const float kEye[3] = {-6, 0, 0};
    const int more = int(m_more.size());
    if (index == kEffectId) {
        if (m_card.effect)
            ToolFunction::RenderEffect(m_card.effect, x, y, w, h, kEye);
        return;
    }
    if (index >= kMoreEffectIdFirst && index < kMoreEffectIdFirst + more) {
        if (int effect = m_more[size_t(index - kMoreEffectIdFirst)]->effect)
            ToolFunction::RenderEffect(effect, x, y, w, h, kEye);
        return;
    }
    if (index == kCardId)
        DrawCard(m_card, x, y, w, h, colour);
    else if (index >= kMoreCardIdFirst && index < kMoreCardIdFirst + more)
        DrawCard(*m_more[size_t(index - kMoreCardIdFirst)], x, y, w, h, colour);
}

void CCardLottoPrize::DrawCard(CardPrizeItem& card, int x, int y, int w, int h, eng::video::SColor* colour)
{
    if (!card.model) {
        ModelPool* pool = ModelPool::s_instance.get();
        const bool pooled = pool && card.preview.m_render.m_key.IsValid() && pool->GetModelInfo(card.preview.m_render.m_key);
        eng::core::rect<int> rect(x, y, x + w, y + h);
        // A pooled model gets the whole rectangle at its own scale; anything else is drawn in the
        // middle 30 percent. For x = 0 and w = 200 that is 70 to 130.
        if (pooled)
            card.preview.m_render.m_scale = ccardlottoprize::kPooledScale;
        else
            rect = eng::core::rect<int>(x + w * 35 / 100, y + h * 35 / 100, x + w * 65 / 100, y + h * 65 / 100);
        card.preview.displayCallback(rect, colour, ccardlottoprize::kPreviewZoom, nullptr, nullptr);
        return;
    }
    eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
    Game* game = Game::getInstance();
    SceneMgr* scenes = game ? game->GetSceneMgr() : nullptr;
    eng::scene::CSceneManager* scene = scenes ? scenes->GetMenuSceneMgr() : nullptr;
    eng::video::IRenderTarget* target = driver ? driver->getCurrentRenderTarget() : nullptr;
    // Tested before the 2D scene is ended, so an early return leaves the movie's drawing state
    // untouched. The size check also keeps h out of the division for the aspect ratio.
    if (!driver || !scene || !target || w <= 0 || h <= 0)
        return;
    const eng::core::rect<int> saved = target->getViewport();
    driver->endScene2D();
    // The depth left by earlier drawing must not hide parts of the card.
    driver->clearBuffers(ccardlottoprize::kClearDepth);
    card.model->SetVisible(true);
    card.model->SetPosition(eng::core::vector3d<float>(0, 0, 0));
    // The model joins the shared menu scene for this one draw and is taken out again below, so it
    // does not appear in later draws of that scene.
    card.model->AddToParentNode(scene->getRootSceneNode());
    if (eng::scene::ICameraSceneNode* camera = scene->getActiveCamera()) {
        camera->setPosition(eng::core::vector3d<float>(0, 0, 13));
        camera->setTarget(eng::core::vector3d<float>(0, 0, 0));
        camera->setUpVector(eng::core::vector3d<float>(0, 1, 0));
        camera->setAspectRatio(float(w) / float(h));
    }
    target->setViewport(BaseMenu::ViewportInTarget(eng::core::rect<int>(x, y, x + w, y + h), *target));
    scene->update(0.f);
    driver->setTransform(eng::video::ETS_WORLD, eng::core::CMatrix4<float>());
    scene->drawAll();
    driver->flush();
    card.model->RemoveModelNode();
    // Puts back what was changed above, as the movie goes on drawing in 2D with its own viewport
    // after this callback.
    driver->beginScene2D();
    target->setViewport(saved);
}
