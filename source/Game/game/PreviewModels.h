#pragma once
// Creature previews the menus draw: a model built from a creature prototype or a creature
// display. Every model returned is the caller's; null when a row, the model file or the
// appearance is missing.
class Model;

// The prototype's appearance id; 0 when the prototype is missing.
unsigned GetAppearanceIdByProtoId(int protoId);
// The creature display id through prototype and appearance; 0 when either row is missing.
unsigned GetDisplayInfoIdByProtoId(int protoId);
// The display's model file loaded as an avatar model, at scale 1.5, with its skin and expression
// textures; playIdle starts its idle animation.
Model* CreateModelBuyDisplayInfoId(int displayId, bool playIdle);
// A prototype's model: null for a zero appearance or display or a missing display or model row;
// a plain model row loads its file, any other builds the avatar's appearance.
Model* CreateModelByProtoId(int appearanceId, int displayId, bool playIdle);
