#pragma once
// The item packet tests' fixture: the match session's, with the hero placed at the origin and the
// tutorial's parser, which counts the hero's pick-ups.
#include "Game/game/TuitionParser.h"
#include "Game/game/entities/Actors/Hero.h"
#include "support/DropSingleton.h"
#include "support/MatchSessionFixture.h"
#include "support/UiStringsFixture.h"

namespace testkit {

class HeroItemsFixture : public MatchSessionFixture {
protected:
    void SetUp() override
    {
        MatchSessionFixture::SetUp();
        hero = PlaceTestHero({0, 0, 0}, MakeGuid(KIND_PLAYER, 1));
        parser = TuitionParser::instance();
    }
    void TearDown() override
    {
        DropSingleton<TuitionParser>();
        MatchSessionFixture::TearDown();
    }

    UiStrings strings{1000};
    Hero* hero = nullptr;
    TuitionParser* parser = nullptr;
};

} // namespace testkit
