#pragma once
// The party room: the baby at a table in a room with two sticker garlands, gifts, a music box, a
// duck and two bunches of swaying balloons, while new balloons rise from the floor every second
// and pop when tapped. On a plain visit a hand points at the cake icon, which opens cake making.
// When a finished cake waits (CakeOpen), it stands on the table: the music box opens once and
// plays the birthday song, and each touch on the cake lets the baby take a bite until it is gone.
// The back button and the back key lead to the activity hub.
#include <array>
#include <map>

#include "kit/SceneFrame.h"
#include "scene/RenderTexture.h"
#include "scene/SkeletonAnimation.h"
#include "scene/Sprite.h"

class BirthdayScreen : public FramedScene<BirthdayScreen> {
public:
    static constexpr const char* kClassName = scenes::BirthdayScreen;
    static constexpr const char* kBackKeyTarget = scenes::Main_Level;
    static constexpr int kRope1Stickers = 5;
    static constexpr int kRope2Stickers = 8;
    static constexpr int kStaticBalloons = 26;
    static constexpr int kCheckpoints = 16;
    // The tag of the first rising balloon; each later one takes the next.
    static constexpr int kFirstBalloonTag = 500;

    // Restarts the baby's idle playlist.
    void Idle();
    // Adds one balloon rising from the floor on the left or the right.
    void GeneratBallon();

    // The number of rising balloons the touch scan still looks at (not popped, not gone).
    size_t risingBalloonCount() const { return risingBalloons.size(); }

protected:
    void buildScene() override;
    bool onTouchBegan(engine::Touch*, engine::Event*) override;
    void onTouchEnded(engine::Touch*, engine::Event*) override;
    // The touch-ended handler logs its own line, naming the touch point as a balloon's place.
    bool logsTouchEnd() const override;

private:
    void buildRoom();
    void buildBaby();
    void buildStickers();
    void buildStaticBalloons();
    void buildCake();
    void drawCakeOntoCanvas();

    // The touch rules; each true when it acted.
    void biteCake();
    void finishCake();
    bool popBalloon();
    bool openCakeMaking();
    bool openMusicBox();
    void touchFace();

    // Cuts the idle playlist for a reaction played once; the playlist comes back 1.67 s later.
    void react(const char* animation);

    // ---- the room
    engine::Sprite* background = nullptr;
    engine::Sprite* rope1 = nullptr;
    engine::Sprite* rope2 = nullptr;
    engine::Sprite* backButton = nullptr;
    engine::Sprite* wallGift2 = nullptr;
    engine::Sprite* wallGift1 = nullptr;
    engine::SkeletonAnimation* musicBox = nullptr;
    engine::Sprite* chairBack = nullptr;
    engine::SkeletonAnimation* baby = nullptr;
    engine::Sprite* table = nullptr;
    engine::Sprite* floorGift2 = nullptr;
    engine::Sprite* floorGift1 = nullptr;
    engine::Sprite* duck = nullptr;
    engine::Sprite* capPicture = nullptr;
    engine::Sprite* cakeIcon = nullptr;
    engine::Sprite* musicBoxZone = nullptr;
    engine::Sprite* faceZone = nullptr;
    std::array<engine::Sprite*, kRope1Stickers> rope1Stickers{};
    std::array<engine::Sprite*, kRope2Stickers> rope2Stickers{};
    std::array<engine::Sprite*, kStaticBalloons> staticBalloons{};
    engine::Sprite* hand = nullptr;
    engine::Sprite* biteProbe = nullptr;

    // ---- the cake (only when one waits on the table)
    engine::Sprite* dish = nullptr;
    std::array<engine::Sprite*, 3> cakeLayers{};
    engine::RenderTexture* cakeCanvas = nullptr;
    std::array<engine::Sprite*, kCheckpoints> checkpoints{};

    // ---- state
    int balloonTagCounter = kFirstBalloonTag;
    int biteCounter = 0;
    unsigned songEffectId = 0;
    int logIndex = 1;
    // The rising balloons not yet popped or gone, by tag: the touch scan looks only at these,
    // in tag order, so that its cost stays the same however long the party lasts.
    std::map<int, engine::Sprite*> risingBalloons;
};
