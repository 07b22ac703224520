// Visiting a tree of 10 000 nodes (transforms and ordering, no drawing).
#include <benchmark/benchmark.h>

#include "base/AutoreleasePool.h"
#include "core/Director.h"
#include "render/Renderer.h"
#include "scene/Node.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

// 100 groups of 100 leaves, each with its own position, scale, rotation and z.
RefPtr<Scene> buildTree() {
    RefPtr<Scene> scene = Scene::create();
    for (int g = 0; g < 100; ++g) {
        Node* group = Node::create();
        group->setPosition(float(g * 10), float(g * 7));
        group->setRotation(float(g));
        // z is 0 to 4, so twenty groups share each value and the ordering has ties to settle.
        scene->addChild(group, g % 5);
        // 99 leaves and the group itself make 100 nodes, so the hundred groups add up to 10 000,
        // the scene not counted.
        for (int i = 0; i < 99; ++i) {
            Node* leaf = Node::create();
            leaf->setContentSize(Size(50, 40));
            leaf->setAnchorPoint(Vec2(0.5f, 0.5f));
            leaf->setPosition(float(i * 3), float(i * 2));
            leaf->setScale(0.5f + float(i % 4) * 0.25f);
            leaf->setRotation(float(i * 7 % 360));
            // z runs from -5 to 5 and jumps between neighbours (leaves 0 to 3 get -5, -1, 3 and
            // -4), so children are not added in z order.
            group->addChild(leaf, (i * 37) % 11 - 5);
        }
    }
    // Drained here, before the timed loops, when the RefPtr holds the scene and the nodes already
    // have their parents.
    AutoreleasePool::instance().drain();
    return scene;
}

void BM_VisitTenThousandNodes(benchmark::State& state) {
    RefPtr<Scene> scene = buildTree();
    NullRenderer renderer;
    for (auto _ : state) {
        // Moving every group dirties the transforms below it, as a busy scene does.
        for (Node* group : scene->getChildren()) group->setPositionX(group->getPositionX() + 0.01f);
        scene->visit(renderer, AffineTransform::identity());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_VisitTenThousandNodes)->Unit(benchmark::kMicrosecond);

void BM_BoundingBoxes(benchmark::State& state) {
    RefPtr<Scene> scene = buildTree();
    for (auto _ : state) {
        float sum = 0;
        for (Node* group : scene->getChildren())
            for (Node* leaf : group->getChildren()) sum += leaf->getBoundingBox().size.width;
        benchmark::DoNotOptimize(sum);
    }
    // Leaves alone are counted, 100 groups of 99, since the groups' own boxes are not asked for.
    state.SetItemsProcessed(state.iterations() * 9900);
}
BENCHMARK(BM_BoundingBoxes)->Unit(benchmark::kMicrosecond);

}  // namespace
