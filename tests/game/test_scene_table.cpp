// The scene table: every scene name of the kit resolves, through the registry, to the scene
// class of that name, and a name nothing is registered under opens an empty scene.
#include <gtest/gtest.h>

#include <string>

#include "base/AutoreleasePool.h"
#include "kit/SceneNames.h"
#include "kit/SceneRegistry.h"
#include "PackOptions.h"
#include "scene/Scene.h"
#include "SessionFixture.h"
#include "TraceMatch.h"

using namespace engine;

namespace {

class SceneTableTest : public SessionFixture {};

}  // namespace

TEST_F(SceneTableTest, EveryNameOpensTheClassOfThatName) {
    start(packOptions(1024, 768));
    for (const char* name : scenes::kAll) {
        SCOPED_TRACE(name);
        ASSERT_NE(SceneRegistry::find(name), nullptr);
        RefPtr<Scene> scene(SceneRegistry::create(name));
        ASSERT_NE(scene.get(), nullptr);
        EXPECT_EQ(scene->getName(), name);
        ASSERT_EQ(scene->getChildren().size(), 1u);
        EXPECT_STREQ(scene->getChildren().front()->typeName(), name);
        AutoreleasePool::instance().drain();
    }
}

TEST_F(SceneTableTest, AnUnknownNameOpensAnEmptySceneAndSaysSo) {
    start(packOptions(1024, 768));
    EXPECT_EQ(SceneRegistry::find("Nowhere"), nullptr);
    RefPtr<Scene> scene(SceneRegistry::create("Nowhere"));
    ASSERT_NE(scene.get(), nullptr);
    EXPECT_TRUE(scene->getChildren().empty());
    EXPECT_TRUE(inOrder(events(), {"log no scene is registered as Nowhere"}));
}
