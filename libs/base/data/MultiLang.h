#pragma once

// Languages of the UI strings and of the string tables.
enum MULTILANG : int {
    MULTILANG_EN = 0,
    MULTILANG_FR = 1,
    MULTILANG_DE = 2,
    MULTILANG_IT = 3,
    MULTILANG_ES = 4,
    MULTILANG_BR = 5,
    MULTILANG_JA = 6,
    MULTILANG_KO = 7,
    MULTILANG_ZH = 8,
    MULTILANG_CNT = 9,
    MULTILANG_VI = 10,
    MULTILANG_COUNT = 11,
};

// Lower-case codes used in string-table file names, 8 bytes each.
extern const char s_LangISO6391Str[MULTILANG_COUNT][8];

// The code of a language, "en" for a value outside 0..10.
const char* LangCode(MULTILANG lang);

// Table load flags (a bit set).
enum LOAD_FLAG : int {
    LOAD_FLAG_NONE = 0,
    LOAD_FLAG_RELOAD = 1,  // reload even when rows are held
    LOAD_FLAG_CLEAN = 2,   // empty the table before loading
};
