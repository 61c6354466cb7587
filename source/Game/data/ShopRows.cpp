#include "Game/data/ShopRows.h"

Store::Store()
{
    for (auto& v : c1_5) v = -1;
    c6 = 1;
    for (auto& v : goods2) v = 1;
    c51 = 1;
    c52 = 100;
}

const ftable::RowSchema<Store>& Store::Schema()
{
    static const ftable::RowSchema<Store> s_schema("store", false, {
        FT_COL(Store, id, 'u'),
        FT_COL(Store, c1_5, 'i'),
        FT_COL(Store, c6, 'u'),
        FT_COL(Store, goods0, 'i'),
        FT_COL(Store, goodsItem, 'i'),
        FT_COL(Store, goods2, 'i'),
        FT_COL(Store, goods3, 'i'),
        FT_COL(Store, c47, 'i'),
        FT_COL(Store, c48, 'u'),
        FT_COL(Store, c49, 's'),
        FT_COL(Store, c50, 'u'),
        FT_COL(Store, c51, 'u'),
        FT_COL(Store, c52, 'u'),
        FT_COL(Store, c53, 'u'),
        FT_COL(Store, c54, 'i'),
        FT_COL(Store, c55_56, 'u'),
        FT_COL(Store, c57, 'i'),
        FT_COL(Store, c58_59, 'u'),
        FT_COL(Store, c60, 'i'),
        FT_COL(Store, c61_62, 'u'),
        FT_COL(Store, c63, 'i'),
        FT_COL(Store, c64_65, 'u'),
        FT_COL(Store, c66, 'i'),
        FT_COL(Store, c67_68, 'u')});
    return s_schema;
}
