#pragma once
// A full-screen cover clip that blocks touches while it is shown. It has no behaviour of its
// own: it starts hidden until a wait or a screen shows it.
#include "Game/menu/DlgBase.h"

class DlgStoreCover : public DlgBase {
public:
    using DlgBase::DlgBase;
    bool Init() override;
};
