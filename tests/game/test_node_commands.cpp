// The script's node commands: touches aimed at what a node shows rather than at coordinates.
#include <gtest/gtest.h>

#include <sstream>

#include "action/Builders.h"
#include "kit/SceneFrame.h"
#include "kit/SceneRegistry.h"
#include "render/Image.h"
#include "scene/Button.h"
#include "scene/Sprite.h"
#include "ScreenNodes.h"
#include "Script.h"
#include "SessionFixture.h"
#include "TestSupport.h"

using namespace engine;

// The count is optional and file names may hold spaces, so the parser has to decide whether the
// last word is a count or part of the name.
TEST(ScriptParse, NodeCommandsTakeAFileWithSpacesAndAnOptionalCount) {
    struct Case {
        const char* line;
        ScriptCommand::Kind kind;
        const char* file;
        long index;
    };
    using K = ScriptCommand::Kind;
    // Without quotes a trailing number is the count, 1 if there is none, and a # remark is
    // dropped. Quotes keep a number in the name, so "Ballon 2" asks for the first node of that
    // name, and they keep outer spaces too.
    const Case cases[] = {
        {"tapnode Bubble.png", K::TapNode, "Bubble.png", 1},
        {"tapnode Bubble.png 3", K::TapNode, "Bubble.png", 3},
        {"downnode up_w .png", K::DownNode, "up_w .png", 1},
        {"upnode   balloon pop.png  2  # the second", K::UpNode, "balloon pop.png", 2},
        {"tapnode \"Ballon 2\"", K::TapNode, "Ballon 2", 1},
        {"tapnode \" spaced \" 4", K::TapNode, " spaced ", 4},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto command = parseScriptLine(c.line, 1, error);
        ASSERT_TRUE(command) << c.line << ": " << error;
        EXPECT_EQ(command->kind, c.kind) << c.line;
        EXPECT_EQ(command->file, c.file) << c.line;
        EXPECT_EQ(command->index, c.index) << c.line;
    }
    // In turn: no name, only blanks, counts below 1, a quote never closed, a word after the
    // closing quote that is no count, and an empty name.
    for (const char* bad : {"tapnode", "tapnode   ", "tapnode a.png 0", "tapnode a.png -1", "upnode \"a.png",
                            "downnode \"a.png\" x", "tapnode \"\""}) {
        std::string error;
        EXPECT_FALSE(parseScriptLine(bad, 7, error)) << bad;
        // Finding the text at position 0 means the message starts with it; the 7 is the line
        // number handed to the parser above.
        EXPECT_EQ(error.rfind("line 7: ", 0), 0u) << bad << " -> " << error;
    }
}

TEST(ScreenNodes, CountsDrawnNodesInDrawingOrder) {
    RefPtr<Node> root = Node::create();
    // Returns the child as a plain Node, so that a node can be built, attached and kept for the
    // comparison in one line.
    auto add = [](Node* parent, Node* child, int z = 0) {
        parent->addChild(child, z);
        return child;
    };
    Node* first = add(root.get(), Sprite::create("b.png"));
    Node* hidden = add(root.get(), Node::create());
    hidden->setVisible(false);
    add(hidden, Sprite::create("b.png"));  // visible itself, but not drawn
    Node* parent = add(root.get(), Sprite::create("p.png"), 1);
    Node* after = add(parent, Sprite::create("b.png"), 1);
    Node* before = add(parent, Sprite::create("b.png"), -1);  // drawn before its parent
    Node* button = add(root.get(), ui::Button::create("b.png", "pressed.png"), 2);

    // Root's children go by z: first (0), parent (1), button (2). Within parent, before (-1)
    // precedes it and after (1) follows, although after was added earlier.
    const std::vector<const Node*> expected{first, before, after, button};
    for (size_t k = 1; k <= expected.size(); ++k)
        EXPECT_EQ(findDrawnNodeShowing(*root, "b.png", long(k)), expected[k - 1]) << k;
    // Five nodes have this picture, but the one under the hidden node does not count, so the fifth
    // is missing. Counting starts at 1, so 0 finds nothing either.
    EXPECT_EQ(findDrawnNodeShowing(*root, "b.png", 5), nullptr);
    EXPECT_EQ(findDrawnNodeShowing(*root, "b.png", 0), nullptr);
    EXPECT_EQ(findDrawnNodeShowing(*root, "p.png", 1), parent);
    EXPECT_EQ(findDrawnNodeShowing(*root, "pressed.png", 1), nullptr);  // a button by its normal picture
}

namespace {

// A bubble that crosses the screen fast (30 units a frame, wider than its own 40 units), and a
// count of the touches that began on it.
class BubbleProbe : public FramedScene<BubbleProbe> {
public:
    static constexpr const char* kClassName = "BubbleProbe";
    // Static because the registry creates the scene and the test holds no pointer to it. SetUp
    // must zero them, or counts carry over from the test before.
    static inline int touches = 0, hits = 0;

protected:
    void buildScene() override {
        bubble = Sprite::create("Bubble.png");
        bubble->setPosition(100, 384);
        addChild(bubble);
        // 18000 units in 10 s is 30 a frame, more than the 20 from the bubble's centre to its
        // edge, so a tap aimed at the centre of one frame ago misses.
        bubble->runAction(act::moveBy(10, {18000, 0}));
    }
    bool onTouchBegan(Touch*, Event*) override {
        ++touches;
        // Adds 1 if the touch lies in the bubble's box at the moment it arrives, otherwise 0.
        hits += bubble->getBoundingBox().containsPoint(touchPoint);
        return true;
    }

private:
    Sprite* bubble = nullptr;
};

class NodeCommandTest : public SessionFixture {
protected:
    void SetUp() override {
        // The scene must be registered and its picture written before start, which opens the scene
        // by name.
        SceneRegistry::add(BubbleProbe::kClassName, &BubbleProbe::createScene);
        BubbleProbe::touches = BubbleProbe::hits = 0;
        Image picture(40, 40);
        std::fill(picture.pixels.begin(), picture.pixels.end(), 255);
        assets.write("Bubble.png", *encodePng(picture));
        Options o = headlessOptions();
        o.assets = assets.path;
        o.scene = BubbleProbe::kClassName;
        start(o);
    }
    // Runs the script text in the open session and returns its exit code. The error check is an
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    int run(const std::string& text) {
        std::istringstream script(text);
        std::string error;
        const int code = session->runScript(script, error);
        EXPECT_TRUE(error.empty()) << error;
        return code;
    }
    TempDir assets;
};

}  // namespace

TEST_F(NodeCommandTest, TapsFollowAMovingNodeFrameAfterFrame) {
    ASSERT_EQ(run("frames 1\ntapnode Bubble.png\ntapnode Bubble.png\ntapnode Bubble.png\n"
                  "downnode Bubble.png\nupnode Bubble.png\ntapnode Bubble.png 1\n"),
              0);
    EXPECT_EQ(BubbleProbe::touches, 5);
    EXPECT_EQ(BubbleProbe::hits, 5);
    // One frame for the first command, two for each of the four taps, and one each for the
    // separate down and up: 11.
    EXPECT_EQ(session->framesPassed(), 1u + 2 * 5);
}

TEST_F(NodeCommandTest, NoSuchNodeIsTracedAndTheRunGoesOn) {
    // Leaves out what starting the session traced, so the indexes below count from the script's
    // first line.
    const size_t mark = trace.size();
    // The two missed taps take two frames each and the missed down and up one each. The last tap
    // therefore comes after 6 frames, at 0.100 s, with the bubble at 100 + 6 * 30 = 280.
    ASSERT_EQ(run("tapnode Nothing.png\ntapnode Bubble.png 2\ndownnode \"Bubble.png\" 3\nupnode up_w .png\n"
                  "tapnode Bubble.png\n"),
              0);
    const std::vector<std::string> got = events(mark);
    ASSERT_EQ(got.size(), 7u);  // the last is the frame's own log of the touch
    EXPECT_EQ(trace[mark], "0.000 script tapnode \"Nothing.png\" 1: no such node");
    EXPECT_EQ(got[1], "script tapnode \"Bubble.png\" 2: no such node");
    EXPECT_EQ(got[2], "script downnode \"Bubble.png\" 3: no such node");
    // A count left out of the script is still written as 1, and the name is quoted even where the
    // script had no quotes.
    EXPECT_EQ(got[3], "script upnode \"up_w .png\" 1: no such node");
    EXPECT_EQ(got[4].rfind("touch began ", 0), 0u) << got[4];
    EXPECT_EQ(got[5].rfind("touch ended ", 0), 0u) << got[5];
    // The missing ones still took their frames; the tap hits where the bubble is after them.
    EXPECT_EQ(trace[mark + 4], "0.100 touch began 280 384");
    EXPECT_EQ(BubbleProbe::hits, 1);
}
