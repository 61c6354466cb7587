#pragma once
// A fish's eyes: one of six textures on the model's "eye" material, chosen from what is around
// the fish, blinking at random, holding short expressions, and reporting the hero's choices.
#include <boost/intrusive_ptr.hpp>

#include <cstdint>

class GameUnit;
class Model;
class BaseMenu;
namespace eng::video {
class CMaterial;
class ITexture;
} // namespace eng::video
namespace fplayer {
class character;
}

// Texture suffixes of the expressions, by index.
extern const char* const g_ExpressionFileName[6];

class ExpressionStateManager {
public:
    enum { EXPRESSION_NORMAL, EXPRESSION_CLOSEEYE, EXPRESSION_SCARED, EXPRESSION_FEROCITY, EXPRESSION_HAPPY,
           EXPRESSION_BEHIT, EXPRESSION_COUNT };
    static constexpr uint16_t kExpressionOpcode = 2401;
    // Enemies nearer than this are a threat or prey.
    static constexpr float kNearDistance = 20.0f;

    explicit ExpressionStateManager(GameUnit* owner);
    virtual ~ExpressionStateManager();
    ExpressionStateManager(const ExpressionStateManager&) = delete;
    ExpressionStateManager& operator=(const ExpressionStateManager&) = delete;

    void Init();
    void Update(int dt);
    void Destroy() {}
    void InitTextureListByModel(Model* model);
    void RefreshMaterial();
    void SetCurrentExpression(int index, bool send);
    int GetCurrentExpression() const { return m_current; }
    void SetUpdateStatus(int expression, bool on);
    bool GetUpdateStatus(int expression) const;
    void UpdateWaitingRoomExpression(int dt);
    static void _SendExpressionToServer(uint64_t guid, int expression);

    bool m_enabled = true;
    int m_blinkTimer = 0;
    int m_blinkDelay = 0;
    int m_blinksLeft = 1;

protected:
    // Threat and prey near the owner this frame.
    void ScanForThreats(bool& threatened, bool& preyNear) const;
    void UpdateBlinking(int dt);
    void UpdateHeldExpressions(int dt);
    void ApplyTexture(int index);

    boost::intrusive_ptr<eng::video::CMaterial> m_eyeMaterial;
    boost::intrusive_ptr<eng::video::ITexture> m_textures[EXPRESSION_COUNT];
    int m_current = 0;
    GameUnit* m_owner;
    bool m_updateStatus[EXPRESSION_COUNT] = {true, true, true, true, true, false};
    int m_closeEyeTimer = 0;
    int m_happyTimer = 0;
    int m_scaredTimer = 0;
    int m_ferocityTimer = 0;
    int m_hitTimer = 0;
};

// The same eyes on a fish model shown in a menu, where a button cycles five expressions.
class ExpressionStateManagerForDLG : public ExpressionStateManager {
public:
    ExpressionStateManagerForDLG(Model* model, fplayer::character* button, BaseMenu* menu);
    void InitForDLG(Model* model, fplayer::character* button, BaseMenu* menu);
    static int ConvertExpression(int buttonIndex);
    void OnClicked();
    int GetButtonIndex() const { return m_buttonIndex; }

private:
    Model* m_model = nullptr;
    fplayer::character* m_button = nullptr;
    int m_buttonIndex = 0;
    BaseMenu* m_menu = nullptr;
};
