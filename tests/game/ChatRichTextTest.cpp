// Rich text in chat lines: the links of a text stay paired with their markers through the
// passes that expand string-table texts, and a marker the text brings itself pairs with nothing.
#include "Game/data/StringRows.h"
#include "Game/menu/DlgChatControl.h"
#include "Game/menu/HyperlinkImpl.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/TextParserImpl.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "support/ChatPanelLines.h"
#include "support/ChatSelfFixture.h"
#include "support/RichText.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace chat_rich_text_test {

class ChatRichTextTest : public testkit::ChatSelfFixture {
protected:
    void SetUp() override
    {
        MakeSelf();
        panel = new DlgChatControl(cgm, "panel");
        cgm->SetDlg(CGM::DLG_CHAT_CONTROL, panel);
        lines.SetPanel(panel);
        parser = Singleton<TextParserImpl>::newInstance();
        parser->Init();
        DatabaseMgr::instance();
        AddScript(5, RichText("‹b›hi‹/b›"));
        AddScript(6, RichText("‹quest=8›go‹/quest› and ‹string_script=5›"));
        AddScript(7, RichText("‹string_script=7›"));
    }
    void TearDown() override
    {
        DatabaseMgr::GetTable<String_Script>(false, true);
        TextParserImpl::s_instance = nullptr;
        delete parser;
        DropSelf();
    }
    static void AddScript(uint32_t id, const std::string& text)
    {
        String_Script row;
        row.id = id;
        row.text = text;
        DatabaseMgr::GetTable<String_Script>(false)->AddEntry(&row);
    }
    // A system line of the given text, as the list holds it: "[ui508]" labels it.
    testkit::ChatLine System(const std::string& text)
    {
        MsgInfo m;
        m.type = 205;
        m.channel = 8;
        m.text = RichText(text);
        lines.Clear();
        panel->OnMessageHandler(m);
        const auto got = lines.Lines();
        return got.empty() ? testkit::ChatLine() : got.back();
    }
    // The text's own links: those after the system label.
    static std::vector<std::string> LinkTexts(const testkit::ChatLine& line)
    {
        std::vector<std::string> texts;
        EXPECT_FALSE(line.links.empty());
        for (const auto& link : line.links)
            if (&link != &line.links.front())
            texts.push_back(link.text + "/" + link.userId.c_str());
        return texts;
    }
    std::string NewestRaw() const
    {
        HyperlinkImpl* list = panel->GetHyperlink();
        return list && list->GetItemCount() > 0 ? list->GetItem(list->GetItemCount() - 1)->rawText : "";
    }
    static size_t Markers(const std::string& text)
    {
        size_t n = 0;
        for (size_t at = text.find("\x12link\x13"); at != std::string::npos; at = text.find("\x12link\x13", at + 1))
            ++n;
        return n;
    }

    testkit::UiStrings strings{1200};
    DlgChatControl* panel = nullptr;
    TextParserImpl* parser = nullptr;
    testkit::ChatLines lines;
};

TEST_F(ChatRichTextTest, LinksKeepTheirPlacesThroughTheExpansionOfTableTexts)
{
    struct Case {
        const char* text;
        const char* shown; // markers shown as [link text]
        std::vector<std::string> links;
    };
    const Case cases[] = {
        // one pass: nothing to keep
        {"‹player=20002›Bob‹/player› waves", "[ui508][Bob] waves", {"Bob/20002"}},
        // a link before a table text
        {"‹player=20002›Bob‹/player› says ‹string_script=5›", "[ui508][Bob] says ‹b›hi‹/b›", {"Bob/20002"}},
        // links of the first pass around a table text that brings a link of its own
        {"‹player=1›A‹/player› ‹string_script=6› ‹player=2›B‹/player›", "[ui508][A] [go] and ‹b›hi‹/b› [B]",
         {"A/1", "go/8", "B/2"}},
        // a text that never stops expanding still keeps its link
        {"‹player=3›C‹/player›‹string_script=7›", "[ui508][C]‹string_script=7›", {"C/3"}},
    };
    for (const Case& c : cases) {
        const testkit::ChatLine line = System(c.text);
        EXPECT_EQ(RichText(c.shown), line.text) << c.text;
        EXPECT_EQ(c.links, LinkTexts(line)) << c.text;
        EXPECT_EQ(line.links.size(), Markers(NewestRaw())) << c.text;
    }
}

TEST_F(ChatRichTextTest, AMarkerInTheReceivedTextIsNotALink)
{
    for (const char* text : {"a‹link›b ‹player=4›D‹/player›", "a‹link=0›b ‹player=4›D‹/player› ‹string_script=5›"}) {
        const testkit::ChatLine line = System(text);
        EXPECT_EQ(std::vector<std::string>{"D/4"}, LinkTexts(line)) << text;
        EXPECT_EQ(2u, Markers(NewestRaw())) << text;
        EXPECT_EQ(std::string::npos, line.text.find("link")) << text;
    }
}

} // namespace chat_rich_text_test
