#pragma once
// Stand-ins for dialog classes of the game's screens that are not built yet: each binds its
// clip through DlgBase and answers what the menu managers call with DlgBase's behaviour.
// A dialog's own code replaces its line here.
#include "Game/menu/DlgBase.h"

class PlaceholderDlg : public DlgBase {
public:
    using DlgBase::DlgBase;
};

// The in-match manager's screens.
class DlgPveTarget : public PlaceholderDlg { public: using PlaceholderDlg::PlaceholderDlg; };
class ButtonSwitch : public PlaceholderDlg { public: using PlaceholderDlg::PlaceholderDlg; };
class DlgIGRank : public PlaceholderDlg { public: using PlaceholderDlg::PlaceholderDlg; };
class DlgGameRank : public PlaceholderDlg { public: using PlaceholderDlg::PlaceholderDlg; };
class DlgInGameMenu : public PlaceholderDlg { public: using PlaceholderDlg::PlaceholderDlg; };
class DlgGameOver : public PlaceholderDlg { public: using PlaceholderDlg::PlaceholderDlg; };
class DlgGameResult : public PlaceholderDlg { public: using PlaceholderDlg::PlaceholderDlg; };
class DlgGameBossResult : public PlaceholderDlg { public: using PlaceholderDlg::PlaceholderDlg; };
class DlgGamePodium : public PlaceholderDlg { public: using PlaceholderDlg::PlaceholderDlg; };
class DlgPairmodeResult : public PlaceholderDlg { public: using PlaceholderDlg::PlaceholderDlg; };
class DlgGamePause : public PlaceholderDlg { public: using PlaceholderDlg::PlaceholderDlg; };
class ChatBubbleGroup : public PlaceholderDlg { public: using PlaceholderDlg::PlaceholderDlg; };
class DlgDeathAndReborn : public PlaceholderDlg { public: using PlaceholderDlg::PlaceholderDlg; };
class DlgHelpTips : public PlaceholderDlg { public: using PlaceholderDlg::PlaceholderDlg; };
class DlgObserverResult : public PlaceholderDlg { public: using PlaceholderDlg::PlaceholderDlg; };
class DlgAddItemSlot : public PlaceholderDlg { public: using PlaceholderDlg::PlaceholderDlg; };
class DlgHudTarget : public PlaceholderDlg { public: using PlaceholderDlg::PlaceholderDlg; };
class DlgGuildMatchResult : public PlaceholderDlg { public: using PlaceholderDlg::PlaceholderDlg; };
class DlgStoryModeResult : public PlaceholderDlg { public: using PlaceholderDlg::PlaceholderDlg; };
