/*
 * Builds a piece's relative quarter turn, chaining the callback only when it is non-empty, since
 * calling an empty std::function throws.
 */
#include "pipes/PipeChain.h"

#include "action/Builders.h"

using namespace engine;
using namespace engine::act;

namespace {
constexpr float kQuarter = 90;
}  // namespace

void PipeChain::turnQuarter(Node* piece, float seconds, std::function<void()> then) {
    if (then)
        piece->runAction(seq(rotateBy(seconds, kQuarter), call(std::move(then))));
    else
        piece->runAction(rotateBy(seconds, kQuarter));
}
