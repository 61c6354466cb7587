// The lobby's login models are real models in the scene: letting them go takes their nodes
// out of the scene and forgets them, and a second time finds nothing left.
#include "Game/menu/MenuLGM.h"
#include "support/ModelTestFixture.h"

#include <gtest/gtest.h>

namespace {

class LoginModelTest : public testkit::ModelTestFixture {};

TEST_F(LoginModelTest, DestroyingTheLoginModelsTakesThemOutOfTheScene)
{
    WriteFish();
    const size_t before = EngRoot()->getChildren().size();
    LGM* lgm = LGM::newInstance();
    for (int i : {0, 2}) {
        auto* model = new Model;
        ASSERT_TRUE(model->LoadModel("model/fish/shark_h.bdae"));
        model->AddToParentNode(EngRoot());
        lgm->m_loginModels[i] = model;
    }
    ASSERT_EQ(before + 2, EngRoot()->getChildren().size());

    lgm->DestoryLoginModel();
    EXPECT_EQ(before, EngRoot()->getChildren().size());
    for (Model* model : lgm->m_loginModels)
        EXPECT_EQ(nullptr, model);
    lgm->DestoryLoginModel(); // nothing left to let go
    EXPECT_EQ(before, EngRoot()->getChildren().size());

    LGM::s_instance = nullptr;
    delete lgm;
}

} // namespace
