// The rich-text and chat tables: emoticons and item-name prefixes once, and the text tables the
// markup's tags and the chat read, in both of the kit's languages so a language change shows.
#include "KitTables.h"

namespace kit {

namespace {

constexpr const char* kExpressionFormat = "uuususuuuuu";
constexpr const char* kPrefixFormat = "uuuuuuuuuuuuuuuuuuuuu";

} // namespace

const std::vector<KitTable>& RichTextTables()
{
    static const std::vector<KitTable> tables = [] {
        std::vector<KitTable> t;
        // A free smile offered always (flag 0x80) and a wave sold for 5 on the first channel.
        t.push_back({"chat_expression",
                     kExpressionFormat,
                     {{"1", "1", "128", "smile.png", "100", "", "100", "0", "0", "0", "0"},
                      {"2", "2", "32", "wave.png", "100", "", "100", "0", "5", "0", "0"},
                      // A hug that is never offered, only announced: its text names both players.
                      {"3", "3", "0", "hug.png", "100", "", "100", "0", "0", "0", "3"}}});
        // Prefix 1 names its pattern in the item texts.
        t.push_back({"prefixes", kPrefixFormat, {KitSparseRow(kPrefixFormat, {{0, "1"}, {1, "9001"}})}});
        // The text tables in English and in Chinese (written in pinyin: the kit's font has Latin
        // letters only).
        t.push_back({"String_ChatExpression_en",
                     "us",
                     {{"1", "Smile"}, {"2", "Wave"}, {"3", "[SENDER] hugs [RECEIVER]."}}});
        t.push_back({"String_ChatExpression_zh",
                     "us",
                     {{"1", "Weixiao"}, {"2", "Huishou"}, {"3", "[SENDER] yongbao [RECEIVER]."}}});
        t.push_back({"String_Script_en", "us", {{"1", "The reef wakes at dawn."}}});
        t.push_back({"String_Script_zh", "us", {{"1", "Shanhu jiao limingshi xinglai."}}});
        t.push_back({"String_ShoutContent_en", "us", {{"1", "Out of my water!"}}});
        t.push_back({"String_ShoutContent_zh", "us", {{"1", "Likai wode shuiyu!"}}});
        t.push_back({"String_Mail_en", "us", {{"1", "Your reward has arrived."}}});
        t.push_back({"String_Mail_zh", "us", {{"1", "Nide jiangli yi daoda."}}});
        t.push_back({"String_SceneObject_en", "us", {{"1", "Old anchor"}}});
        t.push_back({"String_SceneObject_zh", "us", {{"1", "Jiu mao"}}});
        return t;
    }();
    return tables;
}

} // namespace kit
