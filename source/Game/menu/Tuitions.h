#pragma once
// The script-run tutorials, the feature teachings and the home-screen guide.
#include "Game/menu/BaseTuition.h"

// Steps come from the tutorial script; starts only on request.
class TuitionManualStart : public BaseTuition {
public:
    TuitionManualStart(int type, const char* name) : BaseTuition(type, name, true) {}
    void reset() override;
    void start() override;
    void init() override;
    void update(int ms) override;
    int isCanTrigger() override { return 0; }
};

// A feature teaching: starts by itself on the home screen at its level.
class TuitionFuncTeach : public TuitionManualStart {
public:
    using TuitionManualStart::TuitionManualStart;
    int isCanTrigger() override;
};

// As the manual start, but a start keeps the rows its script ran.
class TuitionDress : public TuitionManualStart {
public:
    using TuitionManualStart::TuitionManualStart;
    void init() override;
};

// A task's tutorial; never survives into a loading screen.
class TuitionTask : public TuitionManualStart {
public:
    using TuitionManualStart::TuitionManualStart;
    void start() override;
    void update(int ms) override;
};

// The three-step guide of the home screen's menu button and mode page.
class TuitionGuide : public BaseTuition {
public:
    TuitionGuide(int type, const char* name) : BaseTuition(type, name, true) {}
    void reset() override;
    void start() override;
    void finish() override;
    void init() override;
    void update(int ms) override;
    int isCanTrigger() override { return 0; }
};

