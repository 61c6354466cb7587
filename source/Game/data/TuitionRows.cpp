#include "Game/data/TuitionRows.h"

Tuition::Tuition()
{
    for (auto& v : c3_7) v = -1;
    c62 = 1;
}

const ftable::RowSchema<Tuition>& Tuition::Schema()
{
    static const ftable::RowSchema<Tuition> s_schema("tuition", false, {
        FT_COL(Tuition, id, 'u'),
        FT_COL(Tuition, c1, 'u'),
        FT_COL(Tuition, c2, 'i'),
        FT_COL(Tuition, c3_7, 'i'),
        FT_COL(Tuition, c8_51, 'i'),
        FT_COL(Tuition, c52_61, 'u'),
        FT_COL(Tuition, c62, 'u'),
        FT_COL(Tuition, c63_67, 'u'),
        FT_COL(Tuition, c68_82, 's'),
        FT_COL(Tuition, c83_104, 'i'),
        FT_COL(Tuition, c105_109, 's'),
        FT_COL(Tuition, c110_116, 'i'),
        FT_COL(Tuition, c117, 's'),
        FT_COL(Tuition, c118_119, 'u'),
        FT_COL(Tuition, c120, 's'),
        FT_COL(Tuition, c121, 'i'),
        FT_COL(Tuition, c122, 's'),
        FT_COL(Tuition, c123, 'u'),
        FT_COL(Tuition, c124_126, 'i'),
        FT_COL(Tuition, c127, 'u')});
    return s_schema;
}

const ftable::RowSchema<Tuition_Type>& Tuition_Type::Schema()
{
    static const ftable::RowSchema<Tuition_Type> s_schema("tuition_type", false, {
        FT_COL(Tuition_Type, id, 'u'),
        FT_COL(Tuition_Type, c1, 's'),
        FT_COL(Tuition_Type, c2, 'u')});
    return s_schema;
}
