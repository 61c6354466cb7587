/*
 * Binds the fields of the item rows to the columns of their tables, and maps an inventory type to
 * an equipment slot. Each Schema() builds its column list on the first call and returns that same
 * object afterwards. An array field stands for as many consecutive columns as it has elements.
 */
#include "Game/data/ItemRows.h"

const ftable::RowSchema<ItemPrototype>& ItemPrototype::Schema()
{
    // No entry names its column number, so the order must follow the numbers in the header: attrs
    // has 18 elements and covers columns 27 to 44, and an entry moved or left out would shift
    // those after it.
    static const ftable::RowSchema<ItemPrototype> s_schema("items", false, {
        FT_COL(ItemPrototype, id, 'u'),
        FT_COL(ItemPrototype, subKind, 'u'),
        FT_COL(ItemPrototype, kind, 'u'),
        FT_COL(ItemPrototype, nameId, 'u'),
        FT_COL(ItemPrototype, c4_13, 'u'),
        FT_COL(ItemPrototype, raceId, 'u'),
        FT_COL(ItemPrototype, c15_26, 'u'),
        FT_COL(ItemPrototype, attrs, 'u'),
        FT_COL(ItemPrototype, c45_46, 'u'),
        FT_COL(ItemPrototype, c47_48, 'f'),
        FT_COL(ItemPrototype, c49, 'u'),
        FT_COL(ItemPrototype, c50_51, 'f'),
        FT_COL(ItemPrototype, c52_55, 'u'),
        FT_COL(ItemPrototype, c56, 'f'),
        FT_COL(ItemPrototype, c57_78, 'u'),
        FT_COL(ItemPrototype, c79, 'f'),
        FT_COL(ItemPrototype, c80_91, 'u'),
        FT_COL(ItemPrototype, c92, 'i'),
        FT_COL(ItemPrototype, c93_95, 'u'),
        FT_COL(ItemPrototype, c96, 's'),
        FT_COL(ItemPrototype, c97_100, 'u'),
        FT_COL(ItemPrototype, c101, 's'),
        FT_COL(ItemPrototype, c102_104, 'u')});
    return s_schema;
}

const ftable::RowSchema<ItemDisplayInfo>& ItemDisplayInfo::Schema()
{
    static const ftable::RowSchema<ItemDisplayInfo> s_schema("itemdisplayinfo", false, {
        FT_COL(ItemDisplayInfo, id, 'u'),
        FT_COL(ItemDisplayInfo, c1_2, 'u'),
        FT_COL(ItemDisplayInfo, c3_4, 's'),
        FT_COL(ItemDisplayInfo, icon, 's'),
        FT_COL(ItemDisplayInfo, c6, 's'),
        FT_COL(ItemDisplayInfo, c7_9, 'u')});
    return s_schema;
}

const ftable::RowSchema<ItemModelData>& ItemModelData::Schema()
{
    static const ftable::RowSchema<ItemModelData> s_schema("itemmodeldata", false, {
        FT_COL(ItemModelData, id, 'u'),
        FT_COL(ItemModelData, c1, 'i'),
        FT_COL(ItemModelData, c2_14, 's')});
    return s_schema;
}

// Indexed by inventory type. Several types can share a slot: 5 and 17 both give 4, and 11, 15 and
// 18 all give 13.
const int ItemPrototype::s_validEquipmentSlot[ItemPrototype::INVENTORY_TYPE_COUNT] = {
    -1, 0,  1,  2,  3,  4,  5,  6,  7,       // 0-8
    -1, 10, 13, 14, 15, 12, 13, -1,          // 9-16
    4,  13, 14, -1, 15, -1, 16, 17,          // 17-24
    18, 19, 21, 20, 22, 23, 24, 25, 26,      // 25-33
};

unsigned ItemPrototype::GetValidEquipSlotByType(unsigned type)
{
    // The cast turns -1 into 0xFFFFFFFF, the same answer as for a type out of range: type 5 gives
    // 4, while types 9 and 34 both give 0xFFFFFFFF.
    return type < INVENTORY_TYPE_COUNT ? unsigned(s_validEquipmentSlot[type]) : 0xFFFFFFFFu;
}
