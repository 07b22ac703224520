/*
 * Runs a pipe puzzle in which tapped pieces turn by quarters until they lock upright, after which
 * a tap can be opened to pour into a glass. buildScene draws the layout number first, because
 * piece names, positions and the straight pieces are all looked up by it. A touch on a piece leads
 * through onTouchBegan to turn, which schedules the lock count and, for a locking piece, the star
 * burst. The count arms the tap, and a later touch on the tap reaches openTap. Progress lives in
 * node tags: locked for pieces, armed or used for the tap.
 */
#include "pipes/Pipe_MINIGame.h"

#include "action/Builders.h"
#include "base/Random.h"
#include "kit/NodeRows.h"
#include "kit/ScenePatterns.h"
#include "platform/Log.h"
#include "scene/Stage.h"

using namespace engine;
using namespace engine::act;
using NodeRows::Scale;

namespace {

constexpr uint8_t kBackgroundOpacity = 150;

// ---- the glass, the outlet and the tap
const Vec2 kGlassAt{933, 239};
const Vec2 kStreamAt{933, 323.5f};
const Vec2 kOutletAt{917.5f, 394};
const Vec2 kTapAt{166, 637};
// Where the stream is parked once it has poured: far outside the screen.
const Vec2 kFarAway{12345566.0f, 321234567168.0f};

// ---- timing
constexpr float kTurnTime = 0.3f;     // a piece's quarter turn
// Equal to kTurnTime, so the burst falls as the piece comes to rest.
constexpr float kStarDelay = 0.3f;    // the star burst once a locking turn is over
// Shorter than the 0.3 s turn, so the count runs while the piece still moves. This works because
// turn() tags a locking piece as its turn starts; tagging it at the end would make this count miss
// it.
constexpr float kCheckDelay = 0.2f;   // the lock count after every turn
constexpr float kTapSpinTime = 0.3f;
constexpr float kTapSpin = 360;
constexpr float kStreamTime = 2;
constexpr float kWaterFrameTime = 0.3f;

// A piece turned on from here reaches its upright position and locks.
constexpr float kLastTurnFrom = 270;
constexpr float kStraightStart = 270;

constexpr const char* kStarBurst = "pipe_star.plist";
const std::vector<std::string> kWaterFrames = {"Water_1.png", "Water_2.png", "Water_3.png", "Water_4.png",
                                               "Water_5.png", "Water_6.png", "Water_7.png", "Water_8.png"};

// ---- the four layouts: each piece's name and place on the 3 x 4 grid, and the straight pieces
struct Cell {
    const char* name;
    Vec2 at;
};
struct Layout {
    std::vector<Cell> pieces;   // pieces 1 .. N
    // Counted from 1 and kept within 1 .. N, because PipeChain::piece gives null outside that
    // range.
    std::vector<int> straight;  // numbers of the straight pieces
};
// Order matters: the index plus one is the piece's number, and neighbours in the list are
// neighbours on the grid. In the first layout piece 1 at y 630.5 leads down to piece 2 at y 439.
const Layout kLayouts[Pipe_MINIGame::kPatternCount] = {
    {{{"Nal_Back_Pipe_2", {168.5f, 630.5f}},
      {"Straight_Pipe", {168, 439}},
      {"Lbo_Pipe_Up_Right", {166.5f, 248.5f}},
      {"Lbo_Pipe_Up_Left", {358.5f, 248.5f}},
      {"Straight_Pipe", {358.5f, 438}},
      {"Lbo_Pipe_Down_Right", {357.5f, 628.5f}},
      {"Horizontal_Pipe", {551, 627.5f}},
      {"Lbo_Pipe_Down_Left", {745, 629}},
      {"Lbo_Pipe_Up_Right", {744.5f, 440}}},
     {2, 5, 7}},
    {{{"Nal_Back_Pipe_2", {168, 632}},
      {"Straight_Pipe", {168, 440}},
      {"Lbo_Pipe_Up_Right", {168.5f, 249}},
      {"Lbo_Pipe_Up_Left", {361.5f, 248.5f}},
      {"Straight_Pipe", {363.5f, 437.5f}},
      {"Lbo_Pipe_Down_Right", {359.5f, 629}},
      {"Lbo_Pipe_Down_Left", {552, 628.5f}},
      {"Straight_Pipe", {551, 437}},
      {"Lbo_Pipe_Up_Right", {551.5f, 248.5f}},
      {"Lbo_Pipe_Up_Left", {744.5f, 252.5f}},
      {"Lbo_Pipe_Down_Right", {745, 441.5f}}},
     {2, 5, 8}},
    {{{"Nal_Back_Pipe_1", {168.5f, 632}},
      {"Lbo_Pipe_Down_Left", {360.5f, 630.5f}},
      {"Straight_Pipe", {363.5f, 438.5f}},
      {"Lbo_Pipe_Up_Right", {363.5f, 248}},
      {"Lbo_Pipe_Up_Left", {552, 250}},
      {"Straight_Pipe", {553.5f, 440}},
      {"Lbo_Pipe_Down_Right", {552, 629}},
      {"Lbo_Pipe_Down_Left", {746.5f, 630}},
      {"Lbo_Pipe_Up_Right", {745.5f, 440}}},
     {3, 6}},
    {{{"Nal_Back_Pipe_1", {167, 629.5f}},
      {"Lbo_Pipe_Down_Left", {359.5f, 632.5f}},
      {"Lbo_Pipe_Up_Left", {360.5f, 442.5f}},
      {"Lbo_Pipe_Down_Right", {168, 443}},
      {"Lbo_Pipe_Up_Right", {169, 252}},
      {"Horizontal_Pipe", {361, 250}},
      {"Lbo_Pipe_Up_Left", {551.5f, 250.5f}},
      {"Straight_Pipe", {553, 441}},
      {"Lbo_Pipe_Down_Right", {552.5f, 632}},
      {"Lbo_Pipe_Down_Left", {745, 631}},
      {"Lbo_Pipe_Up_Right", {746, 441.5f}}},
     {6, 8}},
};

// Patterns count from 1, so pattern 1 is kLayouts[0] and 0 would index before the array.
const Layout& layoutOf(int pattern) { return kLayouts[pattern - 1]; }

}  // namespace

void Pipe_MINIGame::buildScene() {
    patternNo = Random::randomInt(1, kPatternCount);
    log("Temp= %d", patternNo);
    for (const Cell& cell : layoutOf(patternNo).pieces) pieceList.push_back(cell.name);

    const Size win = Stage::get().designSize();
    NodeRows::addRows(this, {{&Pipe_MINIGame::background,
                              {"Plumbing_Mini_Game_Bg.png", {win.width * 0.5f, win.height * 0.5f}, Scale::fit(), 0,
                               {.opacity = kBackgroundOpacity}}}});
    buildPieces();
    turnAwayFromUpright();
    buildGlassAndTap();
}

void Pipe_MINIGame::buildPieces() {
    for (const std::string& name : pieceList) {
        Sprite* piece = Sprite::create(name + ".png");
        NodeRows::applyScale(piece, Scale::fit());
        piece->setTag(kTurnable);
        addChild(piece, 0);
        pieces.add(piece);
    }
    const Layout& layout = layoutOf(patternNo);
    pieces.forEach(1, pieces.size(), [&](int k, Sprite* piece) { piece->setPosition(layout.pieces[size_t(k - 1)].at); });
}

void Pipe_MINIGame::turnAwayFromUpright() {
    pieces.forEach(kFirstTurnable, pieces.size(), [this](int k, Sprite* piece) {
        piece->setRotation(float(angleOptions[size_t(Random::randomInt(1, int(angleOptions.size())) - 1)]));
        log("pipe %d= %f", k, double(piece->getRotation()));
    });
    // Replaces the random angle, so it must follow the loop above. From 270 one tap locks a
    // straight piece, so it never rests at 180, where it would look upright without being locked.
    for (int k : straightPieces()) pieces.piece(k)->setRotation(kStraightStart);
}

void Pipe_MINIGame::buildGlassAndTap() {
    // Added from back to front, which puts the water and the stream between the two glass
    // pictures.
    NodeRows::addRows(this, {
        {&Pipe_MINIGame::glassBack, {"Glass_Back.png", kGlassAt}},
        {&Pipe_MINIGame::water, {"Water_1.png", kGlassAt, Scale::fit(), 0, {.visible = false}}},
    });
    stream = ParticleSystem::create("pipe_water_p.plist");
    stream->setPosition(kStreamAt);
    stream->setVisible(false);
    addChild(stream);
    NodeRows::addRows(this, {
        {&Pipe_MINIGame::glassFront, {"Glass_Front.png", kGlassAt}},
        {&Pipe_MINIGame::outletPipe, {"Coman_Pipe.png", kOutletAt}},
        {&Pipe_MINIGame::tap, {"Nal_Front.png", kTapAt, Scale::fit(), 0, {.tag = kTapIdle}}},
    });
}

const std::vector<int>& Pipe_MINIGame::straightPieces() const { return layoutOf(patternNo).straight; }

bool Pipe_MINIGame::onTouchBegan(Touch*, Event*) {
    if (patterns::hits(tap, touchPoint) && patterns::markedByTag(tap, kTapArmed)) openTap();
    pieces.forEachUnder(touchPoint, kFirstTurnable, pieces.size(), [this](int k, Sprite* piece) {
        // Dropping taps on a piece that is still turning means turn() reads a resting angle; one
        // caught midway, such as 240, would not match kLastTurnFrom.
        if (PipeChain::isSettling(piece) || patterns::markedByTag(piece, kLocked)) return;
        turn(k, piece);
    });
    return true;
}

void Pipe_MINIGame::openTap() {
    tap->runAction(rotateBy(kTapSpinTime, kTapSpin));
    tap->setTag(kTapUsed);
    stream->setVisible(true);
    water->setVisible(true);
    stream->runAction(seq(delay(kStreamTime), moveTo(0, kFarAway)));
    water->runAction(animate(kWaterFrames, kWaterFrameTime));
}

void Pipe_MINIGame::turn(int number, Sprite* piece) {
    const float from = piece->getRotation();
    PipeChain::turnQuarter(piece, kTurnTime);
    log("-------------------------");
    log("pipe[%d] roted =%f ", number, double(from));
    log("-------------------------");
    // The angle before the turn decides: a piece resting at 90 goes to 180, then to 270, and its
    // third tap starts from 270 and locks it at 360. The exact comparison relies on starting
    // angles that are multiples of 90.
    if (from == kLastTurnFrom) {
        piece->setTag(kLocked);
        starPiece = number;
        scheduleOnce([this](float) { Pipe_particle(); }, "Pipe_particle", kStarDelay);
    }
    scheduleOnce([this](float) { Pipe_check(); }, "Pipe_check", kCheckDelay);
}

void Pipe_MINIGame::Pipe_particle() {
    // A starPiece of 0 means no burst is due, as piece(0) is null.
    if (Sprite* piece = pieces.piece(starPiece)) patterns::burstAt(this, kStarBurst, piece->getPosition());
    starPiece = 0;
}

void Pipe_MINIGame::Pipe_check() {
    const int counted = pieces.size() - 2;  // pieces 2 .. N - 1
    // The callback gets a running count, so the tap is armed only when the last counted piece is
    // reached with none skipped. With 9 pieces, counted is 7 and pieces 2 to 8 must all be locked.
    lockCount = pieces.countConnected(
        kFirstTurnable, pieces.size() - 1, [](int, Sprite* piece) { return patterns::markedByTag(piece, kLocked); },
        [this, counted](int, Sprite*, int count) {
            log("counter %d", count);
            if (count != counted) return;
            log("***** complite ******");
            tap->setTag(kTapArmed);
        });
}
