// The kit's home screen movie under the menu layer alone: the screen reads its pull button's frame
// as the state of the "more" menu (0 closed, 1 open), so a tap must leave that frame as it found
// it for the screen's click to read the state it showed.
#include "../fplayer/MenuRig.h"
#include "content_kit/KitFiles.h"
#include "support/MenuRecorders.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kitpull {

const char* const kPull = "LGM.moduleaquarium.bgfunctiongroup.btnpull";

std::string LobbyMovie()
{
    kit::DataFiles files;
    kit::AddMovies(files);
    for (const kit::DataFile& f : files)
        if (f.path == "ui/LGM.swf")
            return f.bytes;
    return "";
}

void TapLeavesThePullButtonOnItsState(const std::string& movie)
{
    menutest::MenuRig<> rig(authoring::SwfWriter::Bytes(movie.begin(), movie.end()));
    ASSERT_TRUE(rig.loaded);
    rig.update();
    std::vector<std::string> events;
    testkit::RecordingState lobby{"LGM", &events};
    rig.menu.RegisterState(&lobby, nullptr);
    rig.menu.PushMenu("LGM");
    rig.update();
    fplayer::sprite_instance* pull = rig.clip(kPull);
    ASSERT_NE(nullptr, pull);
    // The looks the menu layer plays on every button it is pressed and released on.
    for (int state : {0, 1}) {
        pull->goto_frame(state);
        rig.update();
        RoradeVO::GotoFrame(pull, "pressed", false, nullptr);
        EXPECT_EQ(state, pull->get_current_frame()) << "pressed on state " << state;
        RoradeVO::GotoFrame(pull, "released", false, nullptr);
        rig.update();
        EXPECT_EQ(state, pull->get_current_frame()) << "released on state " << state;
    }
}

} // namespace kitpull

TEST(KitMovies, ATapLeavesThePullButtonOnTheStateItShowed)
{
    using namespace kitpull;
    const std::string movie = LobbyMovie();
    ASSERT_FALSE(movie.empty());
    TapLeavesThePullButtonOnItsState(movie);
    // The rig takes the menu layer down with it: a client run after this one in the same process
    // sets the layer up with its own video driver, or it draws no menu at all.
    EXPECT_EQ(nullptr, RoradeVO::GetDefaultContext());
}
