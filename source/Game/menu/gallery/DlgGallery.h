#pragma once
// The collection gallery screen: series, fish, cards and the recipes that trade materials for fish.
#include "Game/menu/DlgBase.h"

#include <cstdint>
#include <string>

class DlgGallery : public DlgBase {
public:
    using DlgBase::DlgBase;
    bool Init() override;

    void SetVecGalTable() { ++m_tableSets; }
    void SetGalleryCategoryShow(int category) { m_category = category; }
    // The tab the next show opens on.
    void SetShowTabIdx(int tab) { m_showTab = tab; }

    // A completion date written with the language pack's format formatId (three numbers): year
    // first in simplified Chinese, month first otherwise. Only the low 32 bits of time count.
    static std::string GetCompletedTime(uint64_t time, int formatId);

    int m_tableSets = 0;
    int m_category = -1;
    int m_showTab = 0;
};
