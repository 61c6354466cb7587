#pragma once
// A dialog with DlgBase's behaviour and nothing of its own: a slot filler for tests that need one.
#include "Game/menu/DlgBase.h"

class TestDlg : public DlgBase {
public:
    using DlgBase::DlgBase;
};
