#include "BlankPanels.h"

#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/character_def.h"
#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/fplayer/fplayer_shape.h"
#include "fplayer/src/fplayer/fplayer_styles.h"
#include "fplayer/src/fplayer/fplayer_text.h"
#include "fplayer/src/fplayer/geometry.h"
#include "fplayer/src/fplayer/sprite_instance.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <cctype>

namespace testkit {

namespace {

using fplayer::character;
using fplayer::sprite_instance;

constexpr float kTwips = 20;

sprite_instance* AsSprite(character* ch)
{
    return ch && ch->is(2) ? static_cast<sprite_instance*>(ch) : nullptr;
}

// Shown in its parent: visible, not a mask.
bool Drawn(const character* ch)
{
    return ch->m_visible && ch->m_clip_depth == 0;
}

bool IsDrawing(character* ch)
{
    return !AsSprite(ch) && !dynamic_cast<fplayer::edit_text_character*>(ch) && ch->get_character_def() &&
           !dynamic_cast<fplayer::text_character_def*>(ch->get_character_def());
}

// A shape whose every fill and line is fully transparent (a touch area, a clear holder) shows nothing.
bool ShowsColour(character* drawing)
{
    const auto* shape = dynamic_cast<fplayer::shape_character_def*>(drawing->get_character_def());
    if (!shape)
        return true;
    for (int i = 0; i < shape->get_fill_styles().size(); ++i) {
        const fplayer::fill_style& f = shape->get_fill_styles()[i];
        if (f.m_type != fplayer::fill_style::SOLID || f.m_color.m_a > 0)
            return true;
    }
    for (int i = 0; i < shape->get_line_styles().size(); ++i)
        if (shape->get_line_styles()[i].m_color.m_a > 0)
            return true;
    return false;
}

bool ReadableText(character* ch)
{
    if (auto* field = dynamic_cast<fplayer::edit_text_character*>(ch)) {
        // Markup ("<font ...>", or the menus' own \x12...\x13 brackets) reads as nothing.
        bool inTag = false;
        const std::string text = field->get_text_value().c_str();
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            // A tag opens with a letter or a slash; "<<", "<" and ">" alone are arrows a person reads.
            const bool tagOpens = c == '<' && i + 1 < text.size() &&
                                  (std::isalpha((unsigned char)text[i + 1]) || text[i + 1] == '/');
            if (tagOpens || c == '\x12')
                inTag = true;
            else if (inTag && (c == '>' || c == '\x13'))
                inTag = false;
            else if (!inTag && c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return true;
        }
        return false;
    }
    return ch->get_character_def() && dynamic_cast<fplayer::text_character_def*>(ch->get_character_def());
}

// A picture the client draws itself over the clip (an icon, a fish).
bool ClientDrawn(const character* ch)
{
    return ch->m_custom && ch->m_custom->m_display_callback;
}

bool IsButton(character* ch)
{
    return AsSprite(ch) && sprite_can_handle_mouse_event_callback(ch);
}

// Its size on the stage, in pixels.
bool PanelSized(sprite_instance* clip)
{
    character* parent = clip->get_parent();
    const float sx = parent ? parent->get_world_matrix().get_x_scale() : 1;
    const float sy = parent ? parent->get_world_matrix().get_y_scale() : 1;
    return clip->get_width() * sx / kTwips >= kLeastPanelWidth && clip->get_height() * sy / kTwips >= kLeastPanelHeight;
}

// A clip with a drawn background of its own and other clips or texts to fill it.
bool IsPanel(sprite_instance* clip)
{
    if (IsButton(clip) || !clip->get_parent())
        return false;
    bool background = false, holds = false;
    fplayer::display_list& list = clip->get_display_list();
    for (int i = 0; i < list.size(); ++i) {
        character* child = list.get_character(i);
        if (IsDrawing(child))
            background = background || (Drawn(child) && ShowsColour(child));
        else
            holds = true;
    }
    return background && holds && PanelSized(clip);
}

// A readable text or a picture below `clip`: not the background of a panel nor a button's frame.
bool HoldsSomething(sprite_instance* clip, bool ownBackground)
{
    fplayer::display_list& list = clip->get_display_list();
    for (int i = 0; i < list.size(); ++i) {
        character* child = list.get_character(i);
        if (!Drawn(child))
            continue;
        if (ReadableText(child) || ClientDrawn(child))
            return true;
        if (IsDrawing(child) && !ownBackground && ShowsColour(child) && child->get_width() > 0 &&
            child->get_height() > 0)
            return true;
        if (sprite_instance* inner = AsSprite(child))
            if (HoldsSomething(inner, IsPanel(inner) || IsButton(inner)))
                return true;
    }
    return false;
}

std::string PathOf(character* clip)
{
    std::string path;
    for (character* c = clip; c && c->get_parent(); c = c->get_parent())
        if (c->get_name().length() > 0)
            path = std::string(c->get_name().c_str()) + (path.empty() ? "" : "." + path);
    return path;
}

// A text or picture drawn over the panel from outside it: a later clip of the same parent whose
// centre lies on the panel.
bool CoveredBySomething(sprite_instance* panel)
{
    auto* parent = AsSprite(panel->get_parent());
    if (!parent)
        return false;
    fplayer::rect box;
    panel->get_bound(&box);
    fplayer::display_list& list = parent->get_display_list();
    bool above = false;
    for (int i = 0; i < list.size(); ++i) {
        character* sibling = list.get_character(i);
        if (sibling == panel) {
            above = true;
            continue;
        }
        if (!above || !Drawn(sibling))
            continue;
        fplayer::rect r;
        sibling->get_bound(&r);
        if (!box.point_test((r.m_x_min + r.m_x_max) / 2, (r.m_y_min + r.m_y_max) / 2))
            continue;
        sprite_instance* clip = AsSprite(sibling);
        if (ReadableText(sibling) || ClientDrawn(sibling) ||
            (clip && !IsButton(clip) && HoldsSomething(clip, IsPanel(clip))))
            return true;
    }
    return false;
}

// A button drawn as a frame of its own with no caption, icon or picture in it or over it.
bool IsEmptyFrameButton(sprite_instance* clip)
{
    if (!IsButton(clip) || !clip->get_parent() || !PanelSized(clip))
        return false;
    bool background = false;
    fplayer::display_list& list = clip->get_display_list();
    for (int i = 0; i < list.size() && !background; ++i) {
        character* child = list.get_character(i);
        background = IsDrawing(child) && Drawn(child) && ShowsColour(child);
    }
    return background && !HoldsSomething(clip, true) && !CoveredBySomething(clip);
}

void Collect(sprite_instance* clip, bool inButton, std::vector<std::string>& out)
{
    if (!inButton && IsEmptyFrameButton(clip))
        out.push_back(PathOf(clip));
    inButton = inButton || IsButton(clip);
    if (!inButton && IsPanel(clip) && !HoldsSomething(clip, true) && !CoveredBySomething(clip))
        out.push_back(PathOf(clip));
    fplayer::display_list& list = clip->get_display_list();
    for (int i = 0; i < list.size(); ++i)
        if (sprite_instance* inner = AsSprite(list.get_character(i)); inner && Drawn(inner))
            Collect(inner, inButton, out);
}

} // namespace

std::vector<std::string> BlankPanels(fplayer::character* root)
{
    std::vector<std::string> out;
    if (sprite_instance* clip = AsSprite(root); clip && clip->m_visible)
        Collect(clip, false, out);
    return out;
}

} // namespace testkit
