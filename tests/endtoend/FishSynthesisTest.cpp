// The fish card gallery in the real client. From the home screen the player opens the feature
// menu and its tech submenu, drags the submenu to its last entry and opens the fish cards; on the
// tab of 5.5 to 7.5 stars the hammerhead's card carries the tag of a recipe within reach; its
// panel shows the recipe, the synthesis is confirmed and sent (166), and the reply (167) turns the
// attribute pop-up to its done face. Back in the submenu, the enhancement screen's break button
// opens the breaking of the selected fish: its pearls are asked for (227), the break is confirmed
// and sent (229), and after the fade the result shows the scenario's bonus. A fish of a race with
// its own preview shows beside its pearls and fades out of it once broken.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgSubmenu.h"
#include "Game/menu/MenuLGM.h"
#include "Game/game/ModelPool.h"
#include "Game/menu/gallery/CFishGalShow.h"
#include "Game/menu/gallery/DlgAttributeInfo.h"
#include "Game/menu/DlgCharacterStrengthen.h"
#include "Game/menu/gallery/DlgExchangeSure.h"
#include "Game/menu/gallery/DlgFishExchange.h"
#include "Game/menu/gallery/DlgFishGallery.h"
#include "eng/core/rect.h"
#include "fplayer/src/fplayer/character.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using testkit::EndToEndRun;

namespace fish_synthesis_e2e {

constexpr size_t kTechButton = 8;
constexpr int kFishCardsEntry = 6;
constexpr int kFishGallerySlot = 48;
constexpr int kExchangeSureSlot = 51;
constexpr int kFishExchangeSlot = 67;
// The submenu's window ends here on the stage: an entry right of it is scrolled out of sight.
constexpr float kSubmenuWindowRight = 880.0f;
const std::string kGal = "LGM.hecheng.";
const std::string kPanel = kGal + "hechengka8.";

fplayer::character* TechButton() { return testkit::OpenFeatureMenuButton(kTechButton); }

// The fish cards entry once the submenu shows it inside its window.
fplayer::character* FishCardsEntry()
{
    fplayer::character* button = testkit::ShownSubmenuButton(kFishCardsEntry);
    if (!button)
        return nullptr;
    const float centre = DlgBase::GetChrCenterSwfX(button);
    return centre > 0 && centre < kSubmenuWindowRight ? button : nullptr;
}

// Drags the submenu's list from the right of its window to the left over a dozen frames, then
// waits for it to come to rest with the entry in sight.
bool DragSubmenu(uint64_t frames)
{
    constexpr uint64_t kMoves = 12;
    const eng::core::rect<int> area = DlgBase::ClipScreenRect(testkit::LobbyClip("LGM.modulemore.btnscroll"));
    const float y = float(area.UpperLeftCorner.Y + area.LowerRightCorner.Y) / 2;
    const float from = float(area.UpperLeftCorner.X) + float(area.getWidth()) * 0.8f;
    const float step = float(area.getWidth()) * 0.05f;
    if (frames == 0)
        EndToEndRun::Touch(true, from, y);
    else if (frames <= kMoves)
        EndToEndRun::TouchMoved(from - step * float(frames), y);
    else if (frames == kMoves + 1)
        EndToEndRun::Touch(false, from - step * float(kMoves), y);
    return frames > kMoves + 30 && FishCardsEntry() != nullptr;
}

DlgFishGallery* Gallery()
{
    auto* gallery = testkit::LobbyDlg<DlgFishGallery>(kFishGallerySlot);
    return gallery && gallery->IsShow() ? gallery : nullptr;
}

bool GalleryBuilt()
{
    DlgFishGallery* gallery = Gallery();
    return gallery && !gallery->m_bRefresh && testkit::NoServerWait() && testkit::ShownLobbyClip(kGal + "tab");
}

bool OnTab(int tab)
{
    DlgFishGallery* gallery = Gallery();
    return GalleryBuilt() && gallery->m_curTab == tab;
}

CFishGalShow* Panel()
{
    DlgFishGallery* gallery = Gallery();
    CFishGalShow* panel = gallery ? gallery->GetShow() : nullptr;
    return panel && panel->IsShow() ? panel : nullptr;
}

fplayer::character* FirstCard()
{
    return testkit::ShownLobbyClip(kGal + "animka.animka.hechengkazu01.hechengka01");
}

fplayer::character* SynthesisButton()
{
    fplayer::character* button = testkit::ShownLobbyClip(kPanel + "btnhechenganniu");
    return Panel() && button && button->get_current_frame() == 0 ? button : nullptr;
}

bool Confirming()
{
    auto* sure = testkit::LobbyDlg<DlgExchangeSure>(kExchangeSureSlot);
    return sure && sure->IsShow() && testkit::ShownLobbyClip("LGM.hechengtanchu.btnanniu01");
}

fplayer::character* DoneButton()
{
    return testkit::ShownLobbyClip("LGM.bgfishinfo.bg02.btn01");
}

fplayer::character* GalleryBack()
{
    return Gallery() && testkit::NoServerWait() ? testkit::ShownLobbyClip(kGal + "btnback") : nullptr;
}

bool Enhancing()
{
    auto* screen = testkit::LobbyDlg<DlgCharacterStrengthen>(LGM::DLG_CHARACTER_STRENGTHEN);
    return screen && screen->IsShow() && testkit::NoServerWait() && std::fabs(screen->Carousel().m_speed) < 1e-3f;
}

DlgFishExchange* Breaking()
{
    auto* breaking = testkit::LobbyDlg<DlgFishExchange>(kFishExchangeSlot);
    return breaking && breaking->IsShow() ? breaking : nullptr;
}

} // namespace fish_synthesis_e2e

TEST(EndToEnd, AReachableRecipeIsSynthesisedFromTheCardGallery)
{
    using namespace fish_synthesis_e2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("fish_synthesis", "account.items = 316:3,462:1\naccount.product_value = 7003\n"
                                                     "exchange.recipes = 7001:1,7002:2,7003:1,7004:1,7005:1\n"
                                                     "account.level = 13\ngame.extra_fish = 2\n"
                                                     "account.pearl_bonus = 8\n"));
    std::string tag, badge, count, price, doneText, pearlsText, resultText;
    bool bonusShown = false;
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", &testkit::HomeAtRest, &testkit::FeatureMenuToggle, ""},
        {"feature menu", [] { return TechButton() != nullptr; }, &TechButton, ""},
        {"tech", [] { return testkit::NoServerWait() && testkit::ShownSubmenuButton(0) != nullptr; }, &FishCardsEntry,
         "", &DragSubmenu},
        {"fish cards", &GalleryBuilt, [] { return testkit::ShownLobbyClip(kGal + "tab.btntab03"); }, ""},
        {"tab of 5.5 to 7.5 stars",
         [&] {
             if (!OnTab(1) || !FirstCard())
                 return false;
             tag = testkit::LobbyClipText(kGal + "animka.animka.hechengkazu01.hechengka01.biaoqian.txt");
             badge = testkit::LobbyClipText(kGal + "tab.btntab03.jiaobiao.txt");
             return true;
         },
         &FirstCard, ""},
        {"panel",
         [&] {
             if (!SynthesisButton() || !testkit::NoServerWait())
                 return false;
             count = testkit::LobbyClipText(kPanel + "hechengyujia01.hechengyu03.txt");
             price = testkit::LobbyClipText(kPanel + "btnhechenganniu.text");
             return true;
         },
         &SynthesisButton, "fish_synthesis"},
        {"confirm", &Confirming, [] { return testkit::ShownLobbyClip("LGM.hechengtanchu.btnanniu01"); }, ""},
        {"done",
         [&] {
             auto* info = testkit::LobbyDlg<DlgAttributeInfo>(LGM::DLG_ATTRIBUTE_INFO);
             if (!info || !info->IsShow() || !testkit::NoServerWait() ||
                 !testkit::ShownLobbyClip("LGM.bgfishinfo.bg02"))
                 return false;
             doneText = testkit::LobbyClipText("LGM.bgfishinfo.bg02.txtstate01");
             return true;
         },
         &DoneButton, ""},
        {"recipe made", [] { return Panel() != nullptr && !DoneButton() && testkit::NoServerWait(); }, &GalleryBack,
         ""},
        {"cards again", [] { return GalleryBack() != nullptr && Panel() == nullptr; }, &GalleryBack, ""},
        {"submenu again", [] { return testkit::NoServerWait() && testkit::ShownSubmenuButton(0) != nullptr; },
         [] { return testkit::ShownSubmenuButton(0); }, ""},
        {"enhancement", &Enhancing,
         [] { return Enhancing() ? testkit::ShownLobbyClip("LGM.modelGrowup.btn_zhenzhu") : nullptr; }, ""},
        {"pearls asked",
         [&] {
             DlgFishExchange* breaking = Breaking();
             if (!breaking || !testkit::NoServerWait() || breaking->m_pearls == 0)
                 return false;
             pearlsText = testkit::LobbyClipText("LGM.ModeBreakFish.bgitem02.txtname");
             return true;
         },
         [] { return testkit::ShownLobbyClip("LGM.ModeBreakFish.btnok"); }, ""},
        {"break confirmed", [] { return testkit::ShownYesButton() != nullptr; }, &testkit::ShownYesButton, ""},
        {"pearls got",
         [&] {
             DlgFishExchange* breaking = Breaking();
             if (!breaking || breaking->m_state != DlgFishExchange::STATE_DONE)
                 return false;
             resultText = testkit::LobbyClipText("LGM.ModeBreakFish.txttitle");
             bonusShown = testkit::ShownLobbyClip("LGM.ModeBreakFish.bgitem02.animbonus") != nullptr;
             return true;
         },
         nullptr, "fish_pearls"},
    });
    std::string screens;
    run.EachFrame(1, 6000, [&screens](EndToEndRun::Frame&) { screens = testkit::ShownScreens(); });
    ASSERT_EQ(run.WalkRoad(road, 6000, [&road] { return road.Done(); }), 0);
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << screens;

    EXPECT_EQ("can syn", tag);
    EXPECT_EQ("1", badge);
    EXPECT_NE(std::string::npos, count.find("(1/1)")) << count << ": the reef fish the recipe takes";
    EXPECT_NE(std::string::npos, price.find("cost 300")) << price;
    EXPECT_NE("", doneText);
    EXPECT_NE(std::string::npos, pearlsText.find("10")) << pearlsText;
    EXPECT_TRUE(bonusShown) << resultText;
    EXPECT_NE(std::string::npos, resultText.find("bonus")) << resultText;
    const std::vector<std::string> lines = run.ServerLines();
    EXPECT_NE(testkit::LineWith(lines, {"GET_GALLERY"}), "");
    EXPECT_NE(testkit::LineWith(lines, {"GET_EXCHANGE_LIST"}), "");
    EXPECT_NE(testkit::LineWith(lines, {"USE_PRODUCT_SKILL", "7003"}), "") << "the confirmed recipe was not sent";
    EXPECT_NE(testkit::LineWith(lines, {"GET_CHARACTER_RESOLVE_RESULT", "count=1"}), "");
    EXPECT_NE(testkit::LineWith(lines, {"GET_CHARACTER_DO_RESOLVE", "value=10"}), "");
    const std::string frames = road.CompareFrames();
    EXPECT_TRUE(frames.empty()) << frames;
}

namespace fish_break_e2e {

using namespace fish_synthesis_e2e;

// Whether the breaking screen's fish is pooled, so that its preview draws.
bool FishShown()
{
    DlgFishExchange* breaking = Breaking();
    ModelPool* pool = ModelPool::s_instance.get();
    return breaking && pool && pool->GetModel(breaking->m_fishModel.m_render.m_key) != nullptr;
}

} // namespace fish_break_e2e

// A fish of a race with its own preview is broken from the enhancement screen: its model shows
// beside its pearls, fades out once the break is granted and stays out on the result.
TEST(EndToEnd, ABrokenFishFadesOutOfItsPreview)
{
    using namespace fish_break_e2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("fish_break_fade", "game.character_family = 2\naccount.level = 13\n"
                                                      "game.extra_fish = 2\naccount.pearl_bonus = 8\n"));
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", &testkit::HomeAtRest, &testkit::FeatureMenuToggle, ""},
        {"feature menu", [] { return TechButton() != nullptr; }, &TechButton, ""},
        {"tech", [] { return testkit::NoServerWait() && testkit::ShownSubmenuButton(0) != nullptr; },
         [] { return testkit::ShownSubmenuButton(0); }, ""},
        {"enhancement", &Enhancing,
         [] { return Enhancing() ? testkit::ShownLobbyClip("LGM.modelGrowup.btn_zhenzhu") : nullptr; }, ""},
        {"pearls asked",
         [] {
             DlgFishExchange* breaking = Breaking();
             return breaking && testkit::NoServerWait() && breaking->m_pearls != 0 && FishShown();
         },
         [] { return testkit::ShownLobbyClip("LGM.ModeBreakFish.btnok"); }, "fish_break_asked"},
        {"break confirmed", [] { return testkit::ShownYesButton() != nullptr; }, &testkit::ShownYesButton, ""},
        {"pearls got",
         [] {
             DlgFishExchange* breaking = Breaking();
             return breaking && breaking->m_state == DlgFishExchange::STATE_DONE && testkit::NoServerWait();
         },
         nullptr, "fish_break_faded"},
    });
    std::string screens;
    run.EachFrame(1, 3000, [&screens](EndToEndRun::Frame&) { screens = testkit::ShownScreens(); });
    ASSERT_EQ(run.WalkRoad(road, 3000, [&road] { return road.Done(); }), 0);
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << screens;
    EXPECT_NE(testkit::LineWith(run.ServerLines(), {"GET_CHARACTER_DO_RESOLVE"}), "");
    const std::string frames = road.CompareFrames();
    EXPECT_TRUE(frames.empty()) << frames;
}
