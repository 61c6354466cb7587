#pragma once
#include "fplayer/src/base/smart_ptr.h"
#include "fplayer/src/fplayer/geometry.h"

namespace fplayer {

class character;
class player;
class stream;
class ut_file;
class as_function;
class as_value;

// Base of every dictionary entry: immutable, shared, counted. Holds its player weakly.
class character_def : public ref_counted {
public:
    explicit character_def(player* p = nullptr);
    ~character_def() override;

    virtual bool is(int class_id) const { return class_id == 10; }
    virtual void display(character*) {}
    virtual bool point_test_local(float, float) { return false; }
    virtual void get_bound(rect*) {}
    virtual character* create_character_instance(character* parent, int id);
    virtual void output_cached_data(ut_file*) {}
    // False when the definition could not read its record: the file's position is then unknown.
    virtual bool input_cached_data(ut_file*) { return true; }
    virtual void csm_textsetting(stream*, int) {}
    virtual as_function* instanciate_class(character*) const { return nullptr; }

    // Binds the class that script registered for this definition; a non-function clears it.
    void set_registered_class_constructor(const as_value& v);
    // Runs the bound class's constructor on a new instance (asking instanciate_class when unbound).
    void instanciate_registered_class(character* ch);

    int get_id() const { return m_id; }
    void set_id(int id) { m_id = id; }
    // The loading player while it lives, else null (the link is then cleared).
    player* get_player() const { return m_player.get_ptr(); }

private:
    int m_id = -1;
    weak_ptr<as_function> m_registered_class_constructor;
    weak_ptr<player> m_player;
};

} // namespace fplayer
