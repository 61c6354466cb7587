#include "Game/menu/MenuLGM.h"

LGM::LGM() : BaseMenu() {}

LGM::~LGM() {}
