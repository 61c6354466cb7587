#pragma once
// Item rows: prototypes, display and model data.
// Columns are declared once in the row's Schema(); see base/data/ftable/Columns.h.
#include "base/data/ftable/Columns.h"

#include <cstdint>
#include <string>
#include <vector>

// Table "items".
struct ItemPrototype {
    uint32_t id{};  // column 0
    uint32_t subKind{};  // column 1
    uint32_t kind{};  // column 2
    uint32_t nameId{};  // column 3
    uint32_t c4_13[10]{};  // columns 4-13
    uint32_t raceId{};  // column 14
    uint32_t c15_26[12]{};  // columns 15-26
    uint32_t attrs[18]{};  // columns 27-44
    uint32_t c45_46[2]{};  // columns 45-46
    float c47_48[2]{};  // columns 47-48
    uint32_t c49{};  // column 49
    float c50_51[2]{};  // columns 50-51
    uint32_t c52_55[4]{};  // columns 52-55
    float c56{};  // column 56
    uint32_t c57_78[22]{};  // columns 57-78
    float c79{};  // column 79
    uint32_t c80_91[12]{};  // columns 80-91
    int32_t c92{};  // column 92
    uint32_t c93_95[3]{};  // columns 93-95
    std::string c96{};  // column 96
    uint32_t c97_100[4]{};  // columns 97-100
    std::string c101{};  // column 101
    uint32_t c102_104[3]{};  // columns 102-104

    // Beyond the columns; filled by the game, never by loading, and not copied.
    std::string extraText;
    std::vector<uint32_t> extraList;

    ItemPrototype() = default;
    // Copies the columns only; the text and list beyond them start empty.
    ItemPrototype(const ItemPrototype& other) { ftable::CopyColumns(*this, other); }
    ItemPrototype(ItemPrototype&&) = default;
    ItemPrototype& operator=(ItemPrototype&&) = default;
    ItemPrototype& operator=(const ItemPrototype& other)
    {
        if (this != &other) {
            ftable::CopyColumns(*this, other);
            extraText.clear();
            extraList.clear();
        }
        return *this;
    }

    enum INVENTORY_TYPE : unsigned { INVENTORY_TYPE_COUNT = 34 };
    // Equipment slot of each inventory type, -1 where it cannot be equipped.
    static const int s_validEquipmentSlot[INVENTORY_TYPE_COUNT];
    // The slot of a type, 0xFFFFFFFF for a type that cannot be equipped or is out of range.
    static unsigned GetValidEquipSlotByType(unsigned type);
    // UI text id of the label of an attribute kind.
    static int GetItemStrId(int kind) { return kind + 1483; }

    static const ftable::RowSchema<ItemPrototype>& Schema();
};

// Table "itemdisplayinfo".
struct ItemDisplayInfo {
    uint32_t id{};  // column 0
    uint32_t c1_2[2]{};  // columns 1-2
    std::string c3_4[2]{};  // columns 3-4
    std::string icon{};  // column 5
    std::string c6{};  // column 6
    uint32_t c7_9[3]{};  // columns 7-9

    // 100 and up: the item model row; below: the body variant number.
    uint32_t model() const { return c1_2[0]; }
    // 100 and up: a second model's row; 98 or 99: a skirt (99 the long form).
    uint32_t secondModel() const { return c1_2[1]; }
    const std::string& texture() const { return c3_4[0]; }
    const std::string& secondTexture() const { return c3_4[1]; }

    static const ftable::RowSchema<ItemDisplayInfo>& Schema();
};

// Table "itemmodeldata".
struct ItemModelData {
    uint32_t id{};  // column 0
    int32_t c1{};  // column 1
    std::string c2_14[13]{};  // columns 2-14

    // Read for head items: bit 0 the chosen hair stays, else bit 1 hair node 0 shows.
    int32_t flags() const { return c1; }
    const std::string& modelFile() const { return c2_14[0]; }
    // Effect i (0 to 5): the node of the item model it hangs on, and its file.
    const std::string& effectNode(int i) const { return c2_14[1 + i]; }
    const std::string& effectFile(int i) const { return c2_14[7 + i]; }

    static const ftable::RowSchema<ItemModelData>& Schema();
};
