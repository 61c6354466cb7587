#pragma once
// Stand-in for the social screens' friend row `_st_Item`: it binds the row and keeps what it is
// asked to show, so the lists that fill rows (the hall's friend panel) can be read back.
#include <string>

class BaseMenu;
namespace fplayer {
class character;
}

struct _st_Item {
    fplayer::character* clip = nullptr;
    // The row's online-state clip (its child "bgstate").
    fplayer::character* state = nullptr;
    BaseMenu* menu = nullptr;
    std::string relation, name, gameName;
    bool emptyText = false;
    bool addFriendIcon = false;
    int gender = -1;

    void InitInHall(fplayer::character* row, BaseMenu* owner);
    void initText()
    {
        relation.clear();
        name.clear();
        gameName.clear();
        emptyText = false;
    }
    void setEmptyText() { emptyText = true; }
    void SetIconAddFriendVisible(bool visible) { addFriendIcon = visible; }
    void initGender() { gender = -1; }
    void setGender(int g) { gender = g; }
    void setText(const char* relationText, const char* nameText, const char* gameNameText)
    {
        relation = relationText ? relationText : "";
        name = nameText ? nameText : "";
        gameName = gameNameText ? gameNameText : "";
    }
};
