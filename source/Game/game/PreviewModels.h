#pragma once
// Previews the menus draw: a shop entry (one item, a fish dressed in a set of items, or a fish
// race), an item fitted to a size, and creatures by race, display or prototype; and the mode
// screen's darkening mask with a round hole. Every model returned is the caller's; null when
// the entry, unit, a row, the model file or the appearance is missing.
#include <boost/intrusive_ptr.hpp>

class GameUnit;
class Model;
struct Store;
namespace eng::video {
class ITexture;
}

// The preview of a shop entry: its item, its set of items worn by the unit's race (null
// without a unit), or its fish race; null for another kind of goods.
Model* GetViewModel(Store* entry, GameUnit* unit, float size);
// A fish of the unit's race wearing the entry's items (a later item for a slot replaces an
// earlier one); the unit's own worn items are not used.
Model* CreateFishModelByGood(GameUnit* unit, const Store* entry, float size);
// One item, scaled so that its largest extent (at least 0.1) is `size`, at most 5 times.
Model* CreateModelByItemId(int itemDisplayId, float size);
// The unit's own fish: its race wearing the unit's items (a player's), apart from the unit's model.
Model* CreateUnitFishModel(GameUnit* unit);
// The race's fish playing its idle animation.
Model* CreateCharacterModel(int raceId);

// The prototype's appearance id; 0 when the prototype is missing.
unsigned GetAppearanceIdByProtoId(int protoId);
// The creature display id through prototype and appearance; 0 when either row is missing.
unsigned GetDisplayInfoIdByProtoId(int protoId);
// The display's model file loaded as an avatar model, at scale 1.5, with its skin and expression
// textures and its model row's effects; playIdle starts its idle animation. Null when the display
// or its model row is missing.
Model* CreateModelBuyDisplayInfoId(int displayId, bool playIdle);
// A prototype's model: null for a zero appearance or display or a missing display or model row;
// a plain model row loads its file, any other builds the avatar's appearance.
Model* CreateModelByProtoId(int appearanceId, int displayId, bool playIdle);

// Darkens the whole screen but for a round hole centred on screen pixel (x, y), the mask's size
// by `scale`. The mask texture is loaded into `mask` once and kept there; nothing is drawn
// without a video driver.
void DrawCircleFocuseMask(boost::intrusive_ptr<eng::video::ITexture>& mask, float x, float y, float scale);
