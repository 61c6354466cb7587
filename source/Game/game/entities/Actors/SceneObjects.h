#pragma once
// Least forms of the drawn objects that are not units: scene objects (none are made yet) and
// ethereal objects.
#include "Game/game/entities/Actors/SubstanceObject.h"

class SceneObject : public SubstanceObject {
public:
    SceneObject() : SubstanceObject(KIND_SUBSTANCE) {}
    void CancelTask() {}
    // True while the drawn-object manager holds it.
    bool m_bAdded = false;
};

class EtherealObject : public SubstanceObject {
public:
    EtherealObject() : SubstanceObject(KIND_ETHEREAL) {}
    void Update(int dt) override { m_elapsed += dt; }
    int m_elapsed = 0;
};
