/*
 * Generates skeleton files as JSON text, sized from the limits in SkeletonLimits, and checks on
 * which side of each limit loading stops. Small builders return fragments for bones, slots and
 * boxes, and the test's lambdas join them into whole files that differ only in a count. The file
 * within the limit goes through the parser directly, while the one beyond it goes through the
 * loading call, whose log lines must give the exact count reached.
 */
#include <gtest/gtest.h>

#include <string>

#include "fixtures_skeleton/SkeletonTestSupport.h"
#include "skeleton/SkeletonJson.h"

namespace {

using namespace engine::skeleton;
using skeleton_test::LogCapture;

// `count` copies of `item(i)`, comma separated.
template <class Item>
std::string repeated(size_t count, Item item) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        // The comma goes before each item except the first, so a count of 0 gives an empty string
        // and there is no trailing comma to break the JSON.
        if (i) out += ',';
        out += item(i);
    }
    return out;
}

// The count includes the root, so bones(2) is the root and "b0". It must be at least 1: count - 1
// is unsigned and would wrap around at 0.
std::string bones(size_t count) {
    return R"("bones": [ {"name": "root"})" + std::string(count > 1 ? "," : "") +
           repeated(count - 1, [](size_t i) { return R"({"name": "b)" + std::to_string(i) + R"(", "parent": "root"})"; }) +
           "]";
}
std::string slots(size_t count) {
    return R"("slots": [)" +
           repeated(count, [](size_t i) { return R"({"name": "s)" + std::to_string(i) + R"(", "bone": "root"})"; }) + "]";
}
// A bounding box on slot s0 with `vertices` vertices at the origin.
std::string box(const std::string& name, size_t vertices) {
    // Each vertex is an x and a y, hence twice as many zeros as vertices.
    return "\"" + name + R"(": {"type": "boundingbox", "vertexCount": )" + std::to_string(vertices) +
           R"(, "vertices": [)" + repeated(2 * vertices, [](size_t) { return std::string("0"); }) + "]}";
}

// One case per budget: the file just within it loads, one step past it is refused with the
// budget named, before anything of that size is held.
TEST(SkeletonBudgets, AFileOverABudgetIsRefusedWithItsReason) {
    const size_t boxVertices = 65535;
    // Rounds down to 262144 / 65535 = 4 boxes, or 262140 vertices; a fifth makes 327675. The boxes
    // need different names because they are keys of one JSON object.
    const size_t boxesWithin = SkeletonLimits::kVertices / boxVertices;
    auto boxes = [&](size_t count) {
        return "{" + bones(1) + "," + slots(1) + R"(, "skins": [{"name": "default", "attachments": {"s0": {)" +
               repeated(count, [&](size_t i) { return box("box" + std::to_string(i), boxVertices); }) + "}}}]}";
    };
    // Deform keys each hold a whole copy of the attachment's vertex values.
    const size_t deformKeysWithin = SkeletonLimits::kDeformValues / (2 * boxVertices);
    // Empty keys are enough, since each one still counts as 2 * 65535 = 131070 values: 128 keys
    // make 16776960, just within the budget, and 129 make 16908030.
    auto deformKeys = [&](size_t count) {
        return "{" + bones(1) + "," + slots(1) + R"(, "skins": [{"name": "default", "attachments": {"s0": {)" +
               box("box", boxVertices) + R"(}}}], "animations": {"a": {"attachments": {"default": {"s0": {"box": )" +
               R"({"deform": [)" + repeated(count, [](size_t) { return std::string("{}"); }) + "]}}}}}}}";
    };
    // Draw-order keys each hold a whole draw order.
    const size_t drawOrderKeysWithin = SkeletonLimits::kDrawOrderValues / SkeletonLimits::kSlots;
    // Uses the full 4096 slots so that few keys are needed: 1024 of them reach 4194304 values
    // exactly, and one more adds another 4096.
    auto drawOrderKeys = [&](size_t count) {
        return "{" + bones(1) + "," + slots(SkeletonLimits::kSlots) + R"(, "animations": {"a": {"drawOrder": [)" +
               repeated(count, [](size_t) { return std::string("{}"); }) + "]}}}";
    };
    // Takes the slot count too, because skins are limited both in number and in skins times slots.
    auto skins = [&](size_t slotCount, size_t count) {
        return "{" + bones(1) + "," + slots(slotCount) + R"(, "skins": [)" +
               repeated(count, [](size_t i) { return R"({"name": "k)" + std::to_string(i) + R"("})"; }) + "]}";
    };
    // Two bones are the least that works here, as each constraint moves "b0" towards the root.
    auto ik = [&](size_t count) {
        return "{" + bones(2) + R"(, "ik": [)" + repeated(count, [](size_t i) {
                   return R"({"name": "ik)" + std::to_string(i) + R"(", "bones": ["b0"], "target": "root"})";
               }) + "]}";
    };
    // The frame count is just a number in the text, so the file stays short however many frames it
    // asks for.
    auto sequence = [&](size_t frames) {
        return "{" + bones(1) + "," + slots(1) + R"(, "skins": [{"name": "default", "attachments": {"s0": {"a": )" +
               R"({"sequence": {"count": )" + std::to_string(frames) + "}}}}}]}";
    };
    // The reasons are written out as literals, so a change to a limit means changing its text here
    // too. Each oversized file has to stay within the other budgets or a different reason would be
    // reported: one slot keeps 1025 skins at 1025 skin slots, and 1025 slots with 1024 skins pass
    // both single limits but multiply to 1049600.
    const struct {
        std::string within, over, reason;
    } cases[] = {
        {"{" + bones(SkeletonLimits::kBones) + "}", "{" + bones(SkeletonLimits::kBones + 1) + "}", "4097 bones (at most 4096)"},
        {"{" + bones(1) + "," + slots(SkeletonLimits::kSlots) + "}", "{" + bones(1) + "," + slots(SkeletonLimits::kSlots + 1) + "}",
         "4097 slots (at most 4096)"},
        {skins(1, SkeletonLimits::kSkins), skins(1, SkeletonLimits::kSkins + 1), "1025 skins (at most 1024)"},
        {skins(1024, 1024), skins(1025, 1024), "1049600 skin slots (at most 1048576)"},
        {ik(SkeletonLimits::kConstraints), ik(SkeletonLimits::kConstraints + 1), "1025 constraints (at most 1024)"},
        {boxes(boxesWithin), boxes(boxesWithin + 1), "327675 vertices (at most 262144)"},
        {deformKeys(deformKeysWithin), deformKeys(deformKeysWithin + 1), "16908030 deform values (at most 16777216)"},
        {drawOrderKeys(drawOrderKeysWithin), drawOrderKeys(drawOrderKeysWithin + 1),
         "4198400 draw order values (at most 4194304)"},
        {sequence(SkeletonLimits::kSequenceFrames), sequence(SkeletonLimits::kSequenceFrames + 1),
         "1025 sequence frames (at most 1024)"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_TRUE(parseSkeletonData(c.within, nullptr, 1, &error)) << c.reason << ": " << error;
        // Starts after the smaller file has been parsed, so only lines from the oversized one are
        // compared: first the reason, then the general failure.
        LogCapture log;
        EXPECT_FALSE(loadSkeletonDataFromMemory(c.over, "big.json", nullptr));
        EXPECT_EQ(log.lines, (std::vector<std::string>{"skeleton too large: \"big.json\": " + c.reason,
                                                       "asset unreadable: \"big.json\""}));
    }
}

}  // namespace
