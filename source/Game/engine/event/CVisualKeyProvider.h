#pragma once
// The codes of the on-screen keys, as key-pad indices. The four direction codes 1, 2, 4
// and 8 combine into their own diagonal keys.
#include "Game/app/KeyPadProvider.h"

class CVisualKeyProvider : public CKeyPadProvider {
public:
    CVisualKeyProvider();
    ~CVisualKeyProvider() override {}
};
