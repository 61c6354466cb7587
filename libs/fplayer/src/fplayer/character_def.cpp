#include "fplayer/src/fplayer/character_def.h"

#include "fplayer/src/fplayer/generic_character.h"
#include "fplayer/src/fplayer/player.h"

namespace fplayer {

character_def::character_def(player* p) : m_player(p) {}

character_def::~character_def() {}

character* character_def::create_character_instance(character* parent, int id)
{
    player* p = get_player();
    if (p == nullptr)
        return new generic_character(nullptr, this, parent, id);
    return p->create_generic_character(this, parent, id);
}

} // namespace fplayer
