#pragma once
// What the chat panel composed: its list's items as lines of text, each link placeholder shown
// as "[link text]", with the link items themselves. A reader starts from the items already held
// (Clear), so a test reads only the lines its own steps brought.
#include "Game/menu/DlgChatControl.h"
#include "Game/menu/HyperlinkImpl.h"
#include "Game/menu/MenuCGM.h"

#include <string>
#include <vector>

namespace testkit {

struct ChatLine {
    int channel = 0;
    int type = 0;
    std::string text;
    // The text without its links: prefix and message.
    std::string body;
    std::vector<HyperlinkImpl::tag_LinkItem> links;
    eng::video::SColor colour;
    int flags = 0;

    // The link of this kind, or null.
    const HyperlinkImpl::tag_LinkItem* Link(int kind) const
    {
        for (const auto& link : links)
            if (link.type == kind)
                return &link;
        return nullptr;
    }
    std::string LinkText(int kind) const { return Link(kind) ? Link(kind)->text : ""; }
    std::string LinkUser(int kind) const { return Link(kind) ? Link(kind)->userId.c_str() : ""; }
};

inline std::string ChatLineText(const HyperlinkImpl::tag_TextItem& item)
{
    static const std::string placeholder = "\x12link\x13";
    std::string out;
    size_t from = 0, n = 0;
    for (size_t at; (at = item.rawText.find(placeholder, from)) != std::string::npos; from = at + placeholder.size())
        out += item.rawText.substr(from, at - from) + "[" + (n < item.links.size() ? item.links[n++].text : "?") + "]";
    return out + item.rawText.substr(from);
}

class ChatLines {
public:
    explicit ChatLines(DlgChatControl* panel = nullptr) : m_panel(panel) {}
    void SetPanel(DlgChatControl* panel)
    {
        m_panel = panel;
        Clear();
    }
    // The overlay's panel.
    static DlgChatControl* Panel()
    {
        CGM* cgm = CGM::s_instance.get();
        return cgm ? dynamic_cast<DlgChatControl*>(cgm->GetDlg(CGM::DLG_CHAT_CONTROL)) : nullptr;
    }
    void Clear() { m_mark = Count(); }
    std::vector<ChatLine> Lines() const
    {
        std::vector<ChatLine> lines;
        HyperlinkImpl* list = List();
        for (int age = m_mark; list && age < list->GetItemCount(); ++age) {
            const HyperlinkImpl::tag_TextItem* item = list->GetItem(age);
            ChatLine line;
            line.channel = item->kind;
            line.type = item->subKind;
            line.text = ChatLineText(*item);
            line.body = item->rawText;
            for (size_t at; (at = line.body.find("\x12link\x13")) != std::string::npos;)
                line.body.erase(at, 6);
            line.links = item->links;
            line.colour = item->color;
            line.flags = item->flags;
            lines.push_back(line);
        }
        return lines;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const ChatLine& line : Lines())
            texts.push_back(line.text);
        return texts;
    }
    size_t size() const { return Lines().size(); }
    bool empty() const { return Lines().empty(); }

private:
    DlgChatControl* Current() const { return m_panel ? m_panel : Panel(); }
    HyperlinkImpl* List() const { return Current() ? Current()->GetHyperlink() : nullptr; }
    int Count() const { return List() ? List()->GetItemCount() : 0; }

    DlgChatControl* m_panel = nullptr;
    int m_mark = 0;
};

} // namespace testkit
