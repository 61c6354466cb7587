/*
 * Binds the members of three sound row types to table columns, through schemas built on first call
 * and then shared by reference, and gives SoundSolution an assignment that merges sounds.
 */
#include "Game/data/SoundRows.h"

const ftable::RowSchema<SoundBank>& SoundBank::Schema()
{
    static const ftable::RowSchema<SoundBank> s_schema("c_sound_bank", false, {
        FT_COL(SoundBank, id, 'u'),
        FT_COL(SoundBank, c1, 's'),
        FT_COL(SoundBank, c2, 'u')});
    return s_schema;
}

const ftable::RowSchema<SoundEntry>& SoundEntry::Schema()
{
    static const ftable::RowSchema<SoundEntry> s_schema("c_sound", false, {
        FT_COL(SoundEntry, id, 'u'),
        FT_COL(SoundEntry, c1_2, 'u'),
        FT_COL(SoundEntry, c3, 's'),
        FT_COL(SoundEntry, c4_6, 'f'),
        FT_COL(SoundEntry, c7_17, 'u')});
    return s_schema;
}

const ftable::RowSchema<SoundSolution>& SoundSolution::Schema()
{
    static const ftable::RowSchema<SoundSolution> s_schema("sound_solution", false, {
        FT_COL(SoundSolution, id, 'u'),
        FT_COL(SoundSolution, sounds, 'u'),
        FT_COL(SoundSolution, text, 's')});
    return s_schema;
}

// Assigning over a used row never clears its nonzero sounds; copy construction gives an exact copy
// instead. With sounds {5, 0} here and {7, 9} in the other row, the result is {5, 9}.
SoundSolution& SoundSolution::operator=(const SoundSolution& other)
{
    if (this == &other) return *this;
    id = other.id;
    text = other.text;
    for (size_t k = 0; k < sizeof(sounds) / sizeof(sounds[0]); ++k)
        if (sounds[k] == 0) sounds[k] = other.sounds[k];
    return *this;
}
