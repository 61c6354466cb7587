/*
 * Unpacks a spell row's flat columns into a skill's cost, currency and product lists.
 */
#include "Game/app/GalleryStandins.h"

#include "Game/data/SpellRows.h"

exchange_skill MakeExchangeSkill(const SpellCreation& row)
{
    exchange_skill skill;
    skill.id = row.id;
    // Column c of the row is c1_62[c - 1].
    const auto col = [&row](int c) { return row.c1_62[c - 1]; };
    // Columns 1 to 18 hold six triples, 19 to 28 five pairs and 29 to 52 six quadruples. A zero
    // second column skips the slot, so list positions need not match slot numbers.
    for (int j = 0; j < 6; ++j)
        if (col(2 + 3 * j) != 0)
            skill.itemCost.push_back({col(1 + 3 * j), int32_t(col(2 + 3 * j)), int32_t(col(3 + 3 * j))});
    for (int j = 0; j < 5; ++j)
        if (col(20 + 2 * j) != 0)
            skill.costSpecCur.push_back({int32_t(col(19 + 2 * j)), col(20 + 2 * j)});
    for (int j = 0; j < 6; ++j)
        if (col(30 + 4 * j) != 0)
            skill.itemCreate.push_back(
                {col(29 + 4 * j), int32_t(col(30 + 4 * j)), col(31 + 4 * j), int32_t(col(32 + 4 * j))});
    return skill;
}
