// Particle systems: bursts that end and free their particles, endless emitters, the gravity and
// radius modes, the three position types, textures by file and embedded in the definition,
// malformed definitions (an empty node and one log line each), reproducible runs, and pixels.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RenderTestSupport.h"
#include "base/JsonWriter.h"
#include "base/Random.h"
#include "scene/ParticleSystem.h"
#include "scene/RenderTexture.h"
#include "scene/Scene.h"
#include "scene/Stage.h"

namespace {

using engine::ParticleSystem;
using engine::RefPtr;
using engine::Vec2;
using PositionType = engine::ParticleSystem::PositionType;

// ---- building definitions

using Entries = std::vector<std::pair<std::string, std::string>>;

// to_string keeps six decimals, so real(0.1) writes 0.100000 and anything finer than a millionth
// is lost.
std::string real(double v) { return "<real>" + std::to_string(v) + "</real>"; }
std::string integer(long v) { return "<integer>" + std::to_string(v) + "</integer>"; }
// The string goes in unescaped, so it must not hold an ampersand or an opening angle bracket
// unless the test wants broken XML.
std::string text(const std::string& s) { return "<string>" + s + "</string>"; }

// Each value is already a piece of XML and is pasted in as it stands. That lets a test pass a
// boolean, an array or an empty number as easily as the output of real(), integer() or text(). The
// order of the entries is kept.
std::string plistText(const Entries& entries) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : entries) out += "\t<key>" + key + "</key>\n\t" + value + "\n";
    return out + "</dict>\n</plist>\n";
}

// `base` with some values replaced or added.
Entries with(Entries base, const Entries& changes) {
    // `base` is a copy, so kBurst and kOne stay as they are. Changes apply in turn: a known key
    // keeps its place and gets the new value, an unknown one goes to the end, and of two changes
    // to one key the later wins.
    for (const auto& change : changes) {
        auto it = std::find_if(base.begin(), base.end(), [&](auto& e) { return e.first == change.first; });
        if (it != base.end()) it->second = change.second;
        else base.push_back(change);
    }
    return base;
}

// A burst of still, white, 8-unit particles: 300 a second for 0.1 s, at most 30, each living
// 0.5 s.
const Entries kBurst = {
    {"maxParticles", integer(30)},       {"duration", real(0.1)},        {"particleLifespan", real(0.5)},
    {"particleLifespanVariance", real(0)}, {"emissionRate", real(300)},  {"emitterType", real(0)},
    {"speed", real(0)},                  {"angle", integer(90)},         {"gravityx", real(0)},
    {"gravityy", real(0)},               {"startParticleSize", real(8)}, {"finishParticleSize", real(-1)},
    {"startColorRed", real(1)},          {"startColorGreen", real(1)},   {"startColorBlue", real(1)},
    {"startColorAlpha", real(1)},        {"finishColorRed", real(1)},    {"finishColorGreen", real(1)},
    {"finishColorBlue", real(1)},        {"finishColorAlpha", real(1)},  {"blendFuncSource", integer(770)},
    {"blendFuncDestination", integer(771)}, {"textureFileName", text("dot.png")},
};

// One still particle that lives long.
const Entries kOne = with(kBurst, {{"maxParticles", integer(1)}, {"duration", real(-1)},
                                   {"particleLifespan", real(10)}, {"emissionRate", real(60)}});

// Adding 16 to the window bits makes zlib write a gzip header and trailer; without it the stream
// has the plain zlib wrapper.
std::string compress(const std::string& data, bool gzip) {
    z_stream zs{};
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 16 + MAX_WBITS : MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The buffer is sized for the worst case, so the single deflate call with Z_FINISH can write
    // the whole stream without a loop.
    std::string out(deflateBound(&zs, uLong(data.size())) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    // The unused tail has to go, or the zeros that fill the buffer would follow the stream into
    // the definition.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Three bytes make 24 bits, which are cut into four digits of six bits. A short last group is
// padded: the single byte "A" (0x41) gives 16 and 16, so "QQ==".
std::string base64(const std::string& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
        // The cast to uint8_t matters where char is signed: a byte such as 0x8b would extend its
        // sign and set the bits of the byte before it.
        if (i + 1 < bytes.size()) n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) n |= uint32_t(uint8_t(bytes[i + 2]));
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
        // A full line is 76 digits and a newline, 77 characters. The breaks therefore fall at
        // sizes 76, 153 and so on, and as 76 is a multiple of four the size meets them exactly.
        if (out.size() % 77 == 76) out += '\n';  // exporters break long lines
    }
    return out;
}

// ---- watching what is drawn

// A renderer that has "pixels" and records the geometry of each frame instead of drawing it.
class RecordingRenderer : public engine::Renderer {
public:
    bool hasPixels() const override { return true; }
    engine::Size getFramePixels() const override { return {1024, 768}; }

    std::vector<engine::Vertex> vertices;  // of the last execution, in world space
    unsigned draws = 0;

protected:
    // Both records restart with each execution, so zero draws after a step means that the last
    // frame drew nothing, whatever earlier frames drew.
    void beginExecution() override {
        vertices.clear();
        draws = 0;
    }
    // Geometry is appended, so several uploads in one execution add up. The indices are ignored:
    // centres() depends only on the corners coming in groups of four.
    void uploadGeometry(std::span<const engine::Vertex> v, std::span<const uint16_t>) override {
        vertices.insert(vertices.end(), v.begin(), v.end());
    }
    bool drawGeometry(const Command&) override {
        ++draws;
        return true;
    }
};

// Tests write a definition as an asset file, create a system from it, run frames with step() and
// then look at the system's counters, the recorded quads and the log. The systems hang under
// `layer`, in a scene that is otherwise empty, so the recorded vertices are those of the
// particles.
class ParticleTest : public rendertest::AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        // A fixed seed makes each test's random numbers independent of the tests that ran before
        // it.
        engine::Random::seed(1);
        // kBurst names this file. It has to exist before load(), because a missing texture writes
        // a log line and many tests expect an empty log.
        rendertest::writePng(assets, "dot.png", rendertest::solid(4, 4, {255, 255, 255, 255}));
        auto owned = std::make_unique<RecordingRenderer>();
        // The stage takes ownership two lines further on, so the plain pointer is taken first and
        // is good only while the stage keeps this renderer.
        recorder = owned.get();
        recorder->setDrawsScreenEveryFrame(true);
        engine::Stage::get().setRenderer(std::move(owned));
        auto* director = engine::Director::getInstance();
        engine::Scene* scene = engine::Scene::create();
        layer = engine::Node::create();
        scene->addChild(layer);
        director->runWithScene(scene);
        // This frame passes before the test body adds anything, so the steps a test counts are the
        // whole life of its emitters.
        step(1);
    }

    // Calls without a name write over the same p.plist, so the tests depend on create() taking up
    // the new content each time. The result has no parent yet, and nothing steps it until it is
    // added.
    ParticleSystem* load(const Entries& entries, const std::string& name = "p.plist") {
        assets.write(name, plistText(entries));
        return ParticleSystem::create(name);
    }
    // The position is set after loading because a definition can carry one of its own, which `at`
    // must override. It is in the parent's space; with no parent given, that is `layer`.
    ParticleSystem* add(const Entries& entries, Vec2 at, engine::Node* parent = nullptr) {
        ParticleSystem* ps = load(entries);
        ps->setPosition(at);
        (parent ? parent : layer)->addChild(ps);
        return ps;
    }
    // The centres of the particle quads drawn in the last frame, in world space.
    std::vector<Vec2> centres() const {
        std::vector<Vec2> out;
        const auto& v = recorder->vertices;
        // Corners 0 and 3 are taken as opposite ones, so their midpoint is the centre even of a
        // rotated quad. An 8-unit particle at (200, 300) has corners at (196, 296) and (204, 304).
        // The bound skips an incomplete last group.
        for (size_t i = 0; i + 3 < v.size(); i += 4)
            out.emplace_back((v[i].x + v[i + 3].x) / 2, (v[i].y + v[i + 3].y) / 2);
        return out;
    }
    static std::string dump(const ParticleSystem& ps) {
        engine::JsonWriter out;
        // writeDumpFields() writes only the fields, so the object around them has to be opened and
        // closed here.
        out.beginObject();
        ps.writeDumpFields(out);
        out.endObject();
        return out.str();
    }

    RecordingRenderer* recorder = nullptr;
    engine::Node* layer = nullptr;
};

::testing::AssertionResult near(Vec2 actual, Vec2 expected, float tolerance = 0.5f) {
    // The tolerance is a radius in world units, not a limit for each axis, and a point exactly on
    // it passes.
    if (actual.distance(expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not (" << expected.x << ", "
                                         << expected.y << ") within " << tolerance;
}

TEST_F(ParticleTest, ABurstEndsFreesItsParticlesAndRemovesItself) {
    // The RefPtr keeps the system alive after it removes itself from the layer; the checks near
    // the end still call its methods.
    RefPtr<ParticleSystem> burst = add(kBurst, {200, 300});
    burst->setAutoRemoveOnFinish(true);
    RefPtr<ParticleSystem> kept = add(kBurst, {600, 300});
    EXPECT_EQ(burst->typeName(), std::string("ParticleSystem"));
    EXPECT_EQ(burst->assetFile(), "p.plist");
    EXPECT_EQ(burst->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(burst->getContentSize(), engine::Size(0, 0));

    // Three frames of 1/60 s are 0.05 s, and 300 a second over that time gives 15 particles.
    step(3);
    EXPECT_TRUE(burst->isActive());
    EXPECT_EQ(burst->getParticleCount(), 15u);
    // Four corners per particle, around each emitter; the two systems share texture and
    // blend, so the renderer batches both into one draw call.
    EXPECT_EQ(recorder->draws, 1u);
    EXPECT_EQ(recorder->vertices.size(), 4u * 30u);
    // The particles stand still, so each quad stays centred on its emitter. The system added first
    // is drawn first: its quads open the list and those of the second close it.
    EXPECT_TRUE(near(centres().front(), {200, 300}));
    EXPECT_TRUE(near(centres().back(), {600, 300}));

    step(9);  // 0.2 s: the emission is over, all 30 are alive
    EXPECT_FALSE(burst->isActive());
    EXPECT_EQ(burst->getParticleCount(), 30u);
    EXPECT_EQ(dump(*kept), "{\"particles\":30,\"active\":false}");

    step(30);  // 0.7 s: the last one, born at 0.1 s, has died
    EXPECT_EQ(burst->getParticleCount(), 0u);
    // The capacity is checked beside the count, because a system could have no living particles
    // and still hold the memory for 30.
    EXPECT_EQ(burst->getParticleCapacity(), 0u);
    EXPECT_EQ(burst->getParent(), nullptr);
    EXPECT_TRUE(kept->isFinished());
    EXPECT_EQ(kept->getParticleCapacity(), 0u);
    EXPECT_EQ(kept->getParent(), layer);  // not asked to go
    EXPECT_EQ(recorder->draws, 0u);
    EXPECT_EQ(dump(*kept), "{\"particles\":0,\"active\":false}");
    EXPECT_TRUE(logs().empty());

    // A finished system can be started again.
    kept->resetSystem();
    // Two frames at 300 a second give 10. The restart also has to get storage again, since the
    // capacity had dropped to zero.
    step(2);
    EXPECT_EQ(kept->getParticleCount(), 10u);
}

TEST_F(ParticleTest, AnEndlessEmitterKeepsASteadyCountUntilStopped) {
    // 30 a second living 1 s: about 30 alive at any time once it has run a second.
    ParticleSystem* ps = add(with(kBurst, {{"maxParticles", integer(100)}, {"duration", integer(-1)},
                                           {"particleLifespan", real(1)}, {"emissionRate", real(30)}}),
                             {512, 384});
    RefPtr<ParticleSystem> offStage = load(kBurst);  // never added: its scene never runs it
    for (int second = 0; second < 4; ++second) {
        step(60);
        // During the first second the count is still climbing from 0 to 30, so checking starts
        // after the next one.
        if (second == 0) continue;
        EXPECT_TRUE(ps->isActive());
        // One either way is allowed because a birth and a death that fall due together may land in
        // neighbouring frames.
        EXPECT_GE(ps->getParticleCount(), 29u);
        EXPECT_LE(ps->getParticleCount(), 31u);
    }
    EXPECT_EQ(offStage->getParticleCount(), 0u);

    ps->stopSystem();
    step(1);
    EXPECT_FALSE(ps->isActive());
    EXPECT_GT(ps->getParticleCount(), 25u);  // the living ones live on
    // With the step above this makes 62 frames since the stop, just over the 60 that a particle
    // lives, so even the youngest is gone.
    step(61);
    EXPECT_TRUE(ps->isFinished());
    EXPECT_EQ(ps->getParent(), layer);

    // Without an emission rate the rate is the count over the life.
    ParticleSystem* derived = load(with(kBurst, {{"emissionRate", real(0)}}));
    // 30 particles over a life of 0.5 s make 60 a second.
    EXPECT_FLOAT_EQ(derived->getEmissionRate(), 60.0f);
}

TEST_F(ParticleTest, GravityAndRadiusModesMoveParticles) {
    // Emitted to the right at 60 a second, falling under a gravity of 100.
    add(with(kOne, {{"angle", real(0)}, {"speed", real(60)}, {"gravityy", real(-100)}}), {100, 400});
    step(60);
    ASSERT_EQ(centres().size(), 1u);
    // After one second x is 100 + 60 and y is 400 - 100 / 2. The tolerance is wide because speed
    // and position advance once a frame, which can leave y about 0.8 away from the exact curve.
    EXPECT_TRUE(near(centres()[0], {160, 400 - 50}, 1.5f));  // x = v t, y = g t^2 / 2
    // The old particle lives 10 s and would otherwise be counted with the next one.
    layer->removeAllChildren();

    // Starting 50 to the right, turning 90 degrees a second counter-clockwise, closing in on
    // the centre over its 2 s life.
    add(with(kOne, {{"emitterType", real(1)}, {"angle", real(0)}, {"maxRadius", real(50)}, {"minRadius", real(0)},
                    {"rotatePerSecond", real(90)}, {"particleLifespan", real(2)}}),
        {300, 300});
    step(1);
    ASSERT_EQ(centres().size(), 1u);
    // A single frame may already have turned the particle by 1.5 degrees, about 1.3 units along
    // the circle, hence the wide tolerance.
    EXPECT_TRUE(near(centres()[0], {300 + 50, 300}, 1.5f));
    step(59);
    // After one second the particle has turned 90 degrees and points straight up, and half of its
    // 2 s life has taken the radius from 50 to 25.
    EXPECT_TRUE(near(centres()[0], {300, 300 + 25}, 0.5f));
    step(30);  // 135 degrees, a quarter of the radius left
    // At 1.5 s the radius is 50 * (1 - 1.5 / 2) = 12.5, and at 135 degrees both offsets are 12.5 *
    // 0.7071 = 8.839.
    EXPECT_TRUE(near(centres()[0], {300 - 8.839f, 300 + 8.839f}, 0.5f));
}

// Free particles keep their place in the world. Relative ones live in the space of the node's
// parent, so they ignore the node's move but rise by 50 with the parent. Grouped ones live in the
// node's own space and take both moves.
TEST_F(ParticleTest, PositionTypesSayWhatLivingParticlesFollow) {
    struct Case {
        PositionType type;
        Vec2 afterNodeMoved, afterParentMoved;
    };
    // The particle is emitted at (100, 100); the node then moves to (300, 100), and then its
    // parent moves up by 50.
    const Case cases[] = {
        {PositionType::Free, {100, 100}, {100, 100}},
        {PositionType::Relative, {100, 100}, {100, 150}},
        {PositionType::Grouped, {300, 100}, {300, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        engine::Node* parent = engine::Node::create();
        layer->addChild(parent);
        ParticleSystem* ps = add(kOne, {100, 100}, parent);
        // The type is set before the first step, so the particle is already emitted under it.
        ps->setPositionType(c.type);
        step(2);
        ASSERT_EQ(centres().size(), 1u);
        EXPECT_TRUE(near(centres()[0], {100, 100}));
        ps->setPosition(300, 100);
        step(1);
        EXPECT_TRUE(near(centres()[0], c.afterNodeMoved));
        parent->setPosition(0, 50);
        step(1);
        EXPECT_TRUE(near(centres()[0], c.afterParentMoved));
        // The next case expects exactly one quad, so this particle must leave the scene.
        layer->removeAllChildren();
    }
}

TEST_F(ParticleTest, ATextureEmbeddedInTheDefinitionIsUsed) {
    // Green at 128 tells this picture from the white dot.png, and full alpha means premultiplying
    // leaves it at 128.
    const engine::Color4B kOrange{255, 128, 0, 255};
    // A picture of 3 by 5 shows up swapped sides and cannot be mistaken for the 4 by 4 dot.png.
    const std::string png = *engine::encodePng(rendertest::solid(3, 5, kOrange));
    const struct {
        const char* name;
        std::string data;
        std::string textureFile;
    } cases[] = {
        {"gzip", compress(png, true), "not_a_file.png"},  // the named file is absent: no log
        {"zlib", compress(png, false), ""},
        {"stored", png, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is emptied for each case, so the check at the end speaks for this load alone.
        trace.clear();
        ParticleSystem* ps = load(with(kBurst, {{"textureFileName", text(c.textureFile)},
                                                {"textureImageData", text(base64(c.data))}}));
        ASSERT_NE(ps->getTexture(), nullptr);
        EXPECT_EQ(ps->getTexture()->getPixelsWide(), 3);
        EXPECT_EQ(ps->getTexture()->getPixelsHigh(), 5);
        const auto& pixels = ps->getTexture()->cpuPixels();
        ASSERT_GE(pixels.size(), 4u);
        // Byte 1 is the green of the first pixel; the assertion above keeps the index in range.
        EXPECT_EQ(pixels[1], 128);
        EXPECT_TRUE(logs().empty());
    }

    // A texture named by a definition in a folder is looked for beside it first.
    trace.clear();
    rendertest::writePng(assets, "fx/beside.png", rendertest::solid(6, 2, kOrange));
    ParticleSystem* beside = load(with(kBurst, {{"textureFileName", text("beside.png")}}), "fx/b.plist");
    EXPECT_EQ(beside->getTexture()->getPixelsWide(), 6);
    EXPECT_TRUE(logs().empty());

    // A texture file that is missing: one line, and particles that draw as nothing.
    trace.clear();
    ParticleSystem* ps = add(with(kBurst, {{"textureFileName", text("nothere.png")}}), {10, 10});
    EXPECT_EQ(logs(), std::vector<std::string>{"asset missing: \"nothere.png\""});
    step(2);
    EXPECT_GT(ps->getParticleCount(), 0u);
    EXPECT_EQ(recorder->draws, 0u);
}

TEST_F(ParticleTest, ValuesAreReadAsThePropertyListGivesThem) {
    // Integers where reals are usual and the reverse, an empty integer, the editor's position.
    ParticleSystem* ps = load(with(kBurst, {{"maxParticles", real(12.0)}, {"duration", integer(-1)},
                                            {"particleLifespan", integer(2)}, {"emissionRate", "<real></real>"},
                                            {"gravityy", "<integer></integer>"}, {"sourcePositionx", real(160)},
                                            {"sourcePositiony", integer(240)}, {"sourcePositionVariancex", real(7)},
                                            {"unknownKey", "<array><true/></array>"}}));
    EXPECT_EQ(ps->getTotalParticles(), 12);
    EXPECT_EQ(ps->getDuration(), ParticleSystem::kDurationInfinity);
    // The empty real element counts as 0, which selects the derived rate.
    EXPECT_FLOAT_EQ(ps->getEmissionRate(), 6.0f);  // 12 over a life of 2 s
    EXPECT_EQ(ps->getPosition(), Vec2(160, 240));
    // The definition gives only the x variance; the absent y key leaves 0.
    EXPECT_EQ(ps->getPosVar(), Vec2(7, 0));
    EXPECT_EQ(ps->getConfig().gravity.gravity, Vec2(0, 0));
    EXPECT_TRUE(logs().empty());

    // Blend factors are written for straight alpha; the engine's textures are premultiplied.
    using engine::BlendFunc;
    namespace b = engine::blend;
    // Premultiplied colours already contain their alpha, so a source factor of SRC_ALPHA has to
    // turn into ONE. Applied again it would count alpha twice, and a half-covered white pixel
    // would add 0.25 instead of 0.5.
    const struct {
        long src, dst;
        BlendFunc expected;
    } blends[] = {
        {770, 771, BlendFunc::ALPHA_PREMULTIPLIED},  // (SRC_ALPHA, ONE_MINUS_SRC_ALPHA)
        {770, 1, BlendFunc::ADDITIVE},               // (SRC_ALPHA, ONE)
        {1, 771, BlendFunc::ALPHA_PREMULTIPLIED},
        {1, 1, BlendFunc::ADDITIVE},
        {772, 0, BlendFunc{b::DST_ALPHA, b::ZERO}},  // kept
        {9999, 1, BlendFunc::ALPHA_PREMULTIPLIED},   // not a factor: the normal blend
    };
    for (const auto& c : blends) {
        SCOPED_TRACE(c.src);
        ParticleSystem* p = load(with(kBurst, {{"blendFuncSource", integer(c.src)}, {"blendFuncDestination", integer(c.dst)}}));
        EXPECT_EQ(p->getBlendFunc(), c.expected);
    }

    // A file asking for more particles than the budget is unreadable, with the reason.
    trace.clear();
    ParticleSystem* huge = load(with(kBurst, {{"maxParticles", integer(1000000)}}), "huge.plist");
    // The whole file is refused; the count is not cut down to the limit.
    EXPECT_EQ(huge->getTotalParticles(), 0);
    EXPECT_FALSE(huge->isActive());
    EXPECT_EQ(logs(), std::vector<std::string>{"asset unreadable: \"huge.plist\" (maxParticles is more than 2000)"});
}

TEST_F(ParticleTest, AMalformedDefinitionGivesAnEmptyNodeAndOneLogLine) {
    const std::string png = *engine::encodePng(rendertest::solid(2, 2, {255, 0, 0, 255}));
    const std::string gz = compress(png, true);
    const std::string header = "<?xml version=\"1.0\"?>";
    // The first six rows break the structure of the document. The others take the valid kBurst and
    // spoil one value, so a failing row points at the check for that value. The last four show
    // that a bad embedded picture rejects the definition even though dot.png is there to fall back
    // on. The binary row states its length because it holds a zero byte.
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"not XML", "this is <not xml"},
        {"binary", std::string("bplist00\0\xff\x01", 11)},
        {"a dict as the root", header + "<dict><key>maxParticles</key><integer>3</integer></dict>"},
        {"a plist with no dict", header + "<plist version=\"1.0\"><array/></plist>"},
        {"a key with no value", header + "<plist><dict><key>maxParticles</key></dict></plist>"},
        {"a value with no key", header + "<plist><dict><integer>3</integer></dict></plist>"},
        {"a string for a count", plistText(with(kBurst, {{"maxParticles", text("30")}}))},
        {"a boolean for a number", plistText(with(kBurst, {{"speed", "<true/>"}}))},
        {"words in a number", plistText(with(kBurst, {{"duration", "<real>long</real>"}}))},
        {"not a finite number", plistText(with(kBurst, {{"angle", "<real>nan</real>"}}))},
        {"out of float range", plistText(with(kBurst, {{"speed", "<real>1e999</real>"}}))},
        {"a negative count", plistText(with(kBurst, {{"maxParticles", integer(-5)}}))},
        {"an unknown emitter type", plistText(with(kBurst, {{"emitterType", real(2)}}))},
        {"a number for a file name", plistText(with(kBurst, {{"textureFileName", integer(4)}}))},
        {"bad base64", plistText(with(kBurst, {{"textureImageData", text("@@@@not base64")}}))},
        {"bad gzip", plistText(with(kBurst, {{"textureImageData", text(base64("\x1f\x8b\x08garbage"))}}))},
        {"cut-off gzip", plistText(with(kBurst, {{"textureImageData", text(base64(gz.substr(0, gz.size() / 2)))}}))},
        {"no picture inside", plistText(with(kBurst, {{"textureImageData", text(base64(compress("hello", true)))}}))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        trace.clear();
        assets.write("bad.plist", c.content);
        // A failed load still gives a node, so callers need no null check. The RefPtr keeps it
        // alive once it has removed itself below.
        RefPtr<ParticleSystem> ps = ParticleSystem::create("bad.plist");
        ASSERT_NE(ps.get(), nullptr);
        EXPECT_EQ(logs(), std::vector<std::string>{"asset unreadable: \"bad.plist\""});
        EXPECT_EQ(ps->assetFile(), "bad.plist");
        EXPECT_FALSE(ps->isActive());
        EXPECT_EQ(ps->getTotalParticles(), 0);
        ps->setAutoRemoveOnFinish(true);
        layer->addChild(ps.get());
        step(2);
        EXPECT_EQ(ps->getParticleCount(), 0u);
        EXPECT_EQ(ps->getParent(), nullptr);  // finished from the start
        // Running the empty node must not report the same problem again.
        EXPECT_EQ(logs().size(), 1u);
    }

    trace.clear();
    ParticleSystem* missing = ParticleSystem::create("absent.plist");
    // An absent file has a message of its own, different from that of a file that is there but
    // cannot be used.
    EXPECT_EQ(logs(), std::vector<std::string>{"asset missing: \"absent.plist\""});
    EXPECT_FALSE(missing->isActive());
}

TEST_F(ParticleTest, TheSameSeedGivesTheSameParticles) {
    // Many values have a variance here, so a random number that is skipped or drawn in another
    // order shows up in the vertices.
    const Entries lively = with(kBurst, {{"maxParticles", integer(60)}, {"duration", real(-1)},
                                         {"particleLifespanVariance", real(0.3)}, {"speed", real(80)},
                                         {"speedVariance", real(40)}, {"angleVariance", real(180)},
                                         {"sourcePositionVariancex", real(20)}, {"gravityy", real(-50)},
                                         {"startParticleSizeVariance", real(4)}, {"rotationEndVariance", real(90)},
                                         {"startColorVarianceRed", real(0.5)}, {"radialAcceleration", real(10)},
                                         {"tangentialAccelVariance", real(30)}});
    auto run = [&](uint32_t seed) {
        // Seeding comes before the system is created, so all the random numbers it uses follow
        // from this seed.
        engine::Random::seed(seed);
        ParticleSystem* ps = add(lively, {512, 384});
        step(30);
        // The vertices are copied out because the next execution clears the recorder.
        std::vector<engine::Vertex> drawn = recorder->vertices;
        // A system left in the scene would take random numbers during the next run and add its own
        // quads to it.
        ps->removeFromParent();
        return drawn;
    };
    // The bytes are compared with no tolerance, as a repeated run must match to the last bit.
    // Checking the sizes first keeps memcmp inside both buffers.
    auto same = [](const std::vector<engine::Vertex>& a, const std::vector<engine::Vertex>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(engine::Vertex)) == 0;
    };
    const auto first = run(7);
    // Two empty runs would compare equal, so the test first makes sure that more than ten
    // particles were drawn.
    ASSERT_GT(first.size(), 40u);
    EXPECT_TRUE(same(first, run(7)));
    // Another seed must change the picture; otherwise a generator that ignores its seed would
    // pass.
    EXPECT_FALSE(same(first, run(8)));
}

// This fixture draws for real, whereas RecordingRenderer never turns its quads into pixels.
class ParticlePixelTest : public rendertest::PixelFixture {};

TEST_F(ParticlePixelTest, ParticlesDrawAsTexturedQuadsAroundTheEmitter) {
    rendertest::writePng(assets, "dot.png", rendertest::solid(4, 4, {255, 255, 255, 255}));
    // One red particle of 20 units, still, at (50, 50) of a 100 x 100 target.
    assets.write("red.plist", plistText(with(kOne, {{"startParticleSize", real(20)}, {"startColorGreen", real(0)},
                                                    {"startColorBlue", real(0)}, {"finishColorGreen", real(0)},
                                                    {"finishColorBlue", real(0)}})));
    ParticleSystem* ps = ParticleSystem::create("red.plist");
    ps->setPosition(50, 50);
    // The system is in no scene, so the test steps it by hand. One frame at 60 a second emits the
    // single particle.
    ps->update(1.0f / 60);
    ASSERT_EQ(ps->getParticleCount(), 1u);

    engine::RenderTexture* rt = engine::RenderTexture::create(100, 100);
    rt->beginWithClear(0, 0, 0, 0);
    // With the identity as parent transform, the node's position is also its position in the
    // target. The visit has to fall between beginWithClear() and end() to land there.
    ps->visit(*renderer, engine::AffineTransform::identity());
    rt->end();
    const engine::Image out = rt->readPixels();
    ASSERT_EQ(out.width, 100);
    const engine::Color4B kRed{255, 0, 0, 255};
    EXPECT_TRUE(rendertest::near(rendertest::fromBottom(out, 50, 50), kRed));
    // A point close to the upper left corner shows that the whole square is filled, not just its
    // middle.
    EXPECT_TRUE(rendertest::near(rendertest::fromBottom(out, 41, 58), kRed));  // inside [40, 60)
    // The quad ends at 60, so x = 61 lies just outside, as does y = 38 below its lower edge at 40.
    // A tolerance of 0 means that no colour at all may spill over.
    EXPECT_TRUE(rendertest::near(rendertest::fromBottom(out, 61, 50), rendertest::kClear, 0));
    EXPECT_TRUE(rendertest::near(rendertest::fromBottom(out, 50, 38), rendertest::kClear, 0));
    EXPECT_TRUE(logs().empty());
}

}  // namespace
