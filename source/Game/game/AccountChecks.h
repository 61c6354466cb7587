#pragma once
// Entry points the menus share around the account: recharge by pay channel, the money-type
// code of purchase records, the ring picture and the in-match buttons' animation.
#include "base/utils/kqvString.h"

class DlgBase;
class RezoVE;
namespace fplayer {
class character;
}

// The dialog that opened the recharge screen.
extern DlgBase* g_pLastDlg;

// Opens recharge the way the build's pay channel does it: the lobby's recharge dialog, or the
// web portal's page.
void ShowDlgRecharge(DlgBase* caller);
// A shop money type as purchase records code it: 0 -> 2, 2 -> 4, anything else -> 3.
void ChangedStoreMoneyTypeToARPVType(int& type);
// Markup showing the picture of a wedding ring type.
kqv::string_t<256> GetMarriageRingName(int ringType);
// The notice that an operation failed.
void ShowOperateFailedTip();
// Steps an in-match button's clip: its first half appears, its second half (mirrored) vanishes.
void set_igm_btn_visible(RezoVE* ve, fplayer::character* button, bool show);
