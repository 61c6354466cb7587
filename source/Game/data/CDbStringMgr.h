#pragma once
// Text lookup in a string table (rows of id and UTF-8 text). The text comes in the language the
// table was loaded in; lang is kept for the callers' sake. Texts are returned whole.
#include "base/data/MultiLang.h"
#include "base/data/ftable/DatabaseMgr.h"

#include <string>

template <class T>
class CDbStringMgr {
public:
    // The text of row id; false with out emptied when the table has no such row.
    static bool GetUtf8String(int id, std::string& out, MULTILANG lang, bool flag)
    {
        (void)lang;
        out.clear();
        CTableCache<T>* table = DatabaseMgr::GetTable<T>(true, false, flag);
        const T* row = table ? table->GetEntry(id) : nullptr;
        if (!row)
            return false;
        out = row->text;
        return true;
    }
};
