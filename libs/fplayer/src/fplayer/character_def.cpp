/*
 * Turns shared definitions into live characters and runs the script class bound to a definition on
 * a new instance. The player supplies the generic character when there is one; otherwise it is
 * built directly with a null player.
 */
#include "fplayer/src/fplayer/character_def.h"

#include "fplayer/src/fplayer/as_function.h"
#include "fplayer/src/fplayer/character.h"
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

void character_def::set_registered_class_constructor(const as_value& v)
{
    m_registered_class_constructor = v.to_function();
}

void character_def::instanciate_registered_class(character* ch)
{
    fplayer_assert(ch);
    if (m_registered_class_constructor.get_ptr() == nullptr)
        m_registered_class_constructor = instanciate_class(ch);
    // The member is a weak link, so this counted reference keeps the function alive through the
    // constructor call.
    smart_ptr<as_function> ctor(m_registered_class_constructor.get_ptr());
    if (!ctor)
        return;
    ch->m_this_ptr = ch;
    const as_value ctor_value((as_object*)ctor.get_ptr());
    // The prototype is set up before the call, so the constructor runs on an object that already
    // has it.
    ch->create_proto(ctor_value);
    as_environment env(get_player());
    call_method(ctor_value, &env, as_value((as_object*)ch), 0, env.get_top_index(), "???");
}

} // namespace fplayer
