#pragma once
// A running match for the tutorials coded per step: the in-match fixture with a documents folder for
// the local configuration, the player as user 22, a frame of the tutorial manager, its current step
// and the saved values.
#include "Game/game/Game.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/TuitionMgr.h"
#include "support/InMatchDialogFixture.h"
#include "support/TempDir.h"

#include <string>

namespace testkit {

class MatchTutorialFixture : public InMatchDialogFixture {
protected:
    // igmMovie: the bytes of "ui/IGM.swf".
    void StartTutorialMatch(const std::string& igmMovie)
    {
        MenuPackFixture::SetUp();
        Game::SetDocumentDirectory(documents.path() + "/");
        LGM::ReleaseLocalConfig();
        StartMatch(igmMovie);
        session->m_client.GetCurUser().m_userId = 22u;
    }
    void TearDown() override
    {
        InMatchDialogFixture::TearDown();
        LGM::ReleaseLocalConfig();
        Game::SetDocumentDirectory("");
    }
    void Frame(int ms = 16) { TuitionMgr::s_instance->Update(ms); }
    int Step() const { return TuitionMgr::s_instance->GetCurTuitionStep(); }
    std::string Setting(const char* key)
    {
        char value[16];
        return LGM::GetLocalConfig(key, value) ? value : "<missing>";
    }

    TempDir documents;
};

} // namespace testkit
