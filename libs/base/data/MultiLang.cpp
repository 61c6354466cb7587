/*
 * Turns a language into its string-table code by using the enum value as index, so the array must
 * follow MULTILANG's order.
 */
#include "base/data/MultiLang.h"

const char s_LangISO6391Str[MULTILANG_COUNT][8] = {"en", "fr", "de", "it", "es", "br",
                                                     "ja", "ko", "zh", "cnt", "vi"};

const char* LangCode(MULTILANG lang)
{
    int k = int(lang);
    return (k >= 0 && k < MULTILANG_COUNT) ? s_LangISO6391Str[k] : s_LangISO6391Str[0];
}
