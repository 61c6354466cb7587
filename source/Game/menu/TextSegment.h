#pragma once
// The records the rich-text parser makes while it reads a text: one per text run and per
// opening or closing tag. Link and teleport records outlive the parse in the caller's list.
#include "base/utils/kqvString.h"

#include <cstdint>
#include <vector>

class CSegment {
public:
    enum eSegmentType {
        SEGMENT_TEXT = 0,
        SEGMENT_FONT = 1,
        SEGMENT_BOLD = 2,
        SEGMENT_UNDERLINE = 3,
        SEGMENT_HAS_QUEST = 4,
        SEGMENT_NOT_HAS_QUEST = 5,
        SEGMENT_POPULARITY = 6,
        SEGMENT_RANDOM = 7,
        SEGMENT_RANDOM_ITEM = 8,
        SEGMENT_SEX = 9,
        SEGMENT_LINK = 10,
        SEGMENT_TELEPORT = 11,
    };

    CSegment() = default;
    CSegment(int type, bool isEnd) : m_type(type), m_isEnd(isEnd) {}
    CSegment(const CSegment&) = delete;
    CSegment& operator=(const CSegment&) = delete;
    virtual ~CSegment() = default;

    int m_type = SEGMENT_TEXT;
    kqv::string_t<128> m_text;
    bool m_isEnd = false;
    // How many callers' lists hold the record; 0 while only the parser does.
    int m_refCount = 0;
};

class CSegmentFont : public CSegment {
public:
    CSegmentFont() : CSegment(SEGMENT_FONT, false) {}

    kqv::string_t<32> m_face;
    int m_size = 0;
    // alpha << 24 | red << 16 | green << 8 | blue
    uint32_t m_color = 0;
    bool m_noColor = true;
    bool m_bold = false;
    bool m_underline = false;
};

class CSegmentCondition : public CSegment {
public:
    explicit CSegmentCondition(int type) : CSegment(type, false) {}

    int m_value = 0;
    bool m_met = false;
};

class CSegmentRandom : public CSegment {
public:
    CSegmentRandom() : CSegment(SEGMENT_RANDOM, false) {}

    // The option records of this random; they belong to the parser's list.
    std::vector<CSegment*> m_items;
    int m_choice = 0;
};

class CSegmentLink : public CSegment {
public:
    enum eLinkType {
        LINK_PLAYER = 0,
        LINK_ITEM = 1,
        LINK_NPC_TRACK = 2,
        LINK_QUEST = 3,
        LINK_TRADE = 4,
        LINK_SKILL = 5,
        LINK_TALENT = 6,
        LINK_MENU = 7,
        LINK_SCRIPT = 8,
        LINK_LEADERBOARD = 14,
    };

    CSegmentLink() = default;

    eLinkType m_linkType = LINK_ITEM;
    kqv::string_t<32> m_value;
    int m_prefix = 0;
    std::vector<int> m_scripts;
};

class CSegmentTeleport : public CSegment {
public:
    CSegmentTeleport() : CSegment(SEGMENT_TELEPORT, false) {}

    int m_target = -1;
    int m_topZone = 0;
    float m_x = 0;
    float m_y = 0;
    float m_z = 0;
    float m_o = 0;
    int m_moneyType = 0;
    int m_moneyCount = 0;
};
