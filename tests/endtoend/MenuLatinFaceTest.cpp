// Latin text in the menus is laid out and drawn from the game's English face (the font pack's
// "ui/fontEN.ttf", the kit's 5 x 7 pixel font of even advances), the same face the HUD's texts
// use; only characters the face leaves to it (CJK and beyond) come from the device's font.
#include "EndToEndRun.h"
#include "ScreenLookups.h"

#include "Game/menu/DlgBase.h"
#include "Game/menu/MenuLGM.h"
#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testkit::EndToEndRun;

namespace menu_latin_face_test {

constexpr const char* kTitle = "LGM.modulemenulanguage.txtlanguagetitle";

struct Laid {
    const char* text;
    float width = -1; // twips; -1 when the field was not there
};

TEST(EndToEnd, MenuLatinTextUsesTheGamesEnglishFace)
{
    EndToEndRun run;
    ASSERT_TRUE(run.Ok());
    constexpr uint64_t kLastFrame = 300;
    // Frames between the screen coming up and its picture: its show effect has ended.
    constexpr uint64_t kSettleFrames = 12;
    run.PaceFrames(1, kLastFrame);
    std::vector<Laid> laid = {{"iiiiiiii"}, {"WWWWWWWW"}, {"\xE4\xB8\xAD\xE4\xB8\xAD"}};
    uint64_t shownFrame = 0, setFrame = 0;
    bool read = false;
    testkit::RgbaImage frame;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        DlgBase* language = testkit::LobbyDlg(LGM::DLG_LANGUAGE);
        auto* title = dynamic_cast<fplayer::edit_text_character*>(testkit::LobbyClip(kTitle));
        if (!language || !title || read)
            return;
        if (!shownFrame) {
            if (language->IsShow())
                shownFrame = now.number;
            return;
        }
        if (!setFrame && now.number >= shownFrame + kSettleFrames) {
            for (Laid& row : laid) {
                RoradeVO::SetText(title, row.text, true);
                const fplayer::rect& b = title->get_text_bounds();
                row.width = b.m_x_max - b.m_x_min;
            }
            RoradeVO::SetText(title, "iiiiiiii WWWWWWWW \xE4\xB8\xAD", true);
            setFrame = now.number;
        } else if (setFrame && now.number > setFrame) {
            read = now.read(frame);
        }
    });
    run.StopWhen([&] { return read; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(shownFrame, 0u) << "the language choice never came up";
    ASSERT_TRUE(read);
    for (const Laid& row : laid)
        EXPECT_GT(row.width, 0.0f) << row.text;
    // The English face gives every character the same advance; a device sans draws 'i' far narrower.
    EXPECT_NEAR(laid[0].width, laid[1].width, 20.0f) << "iiiiiiii against WWWWWWWW";
    const std::string mismatch =
        testkit::matchReference(frame, testkit::ReferencePath("menu_latin_face.png"), "menu_latin_face", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

} // namespace menu_latin_face_test
