#pragma once
// The drawing page: a line drawing over white paper, painted under its lines with the finger in
// one of nine pencil colours or rubbed away with the eraser. Two arrows page through ten line
// drawings; the tool column leads home and to the magic colouring pictures, picks the eraser,
// saves the whole page to the photo album and clears the paint.
#include <array>

#include "base/Color.h"
#include "kit/SceneFrame.h"
#include "scene/RenderTexture.h"
#include "scene/Sprite.h"

class DrawPage : public FramedScene<DrawPage> {
public:
    static constexpr const char* kClassName = scenes::DrawPage;
    static constexpr const char* kBackKeyTarget = scenes::Main_Level;
    static constexpr int kPages = 10;
    static constexpr int kPencils = 9;
    static constexpr int kTools = 5;
    // The tool buttons, by number.
    enum Tool { kHome = 1, kMagic = 2, kEraser = 3, kSave = 4, kClear = 5 };

    // ---- what the page stands at
    int getPageNumber() const { return pageNumber; }
    int getCurrentTool() const { return currentTool; }
    bool isEraserOn() const { return eraserOn; }
    int getSelectedPencil() const { return selectedPencil; }
    engine::RenderTexture* getPaintLayer() const { return paintLayer; }

    // Stamps the brush from `to` back to `from` (layer space), one unit apart, into the paint
    // layer: the selected pencil's colour, or erasing when the eraser is on.
    void paintStroke(engine::Vec2 from, engine::Vec2 to);

protected:
    void buildScene() override;
    void onTouchMoved(engine::Touch*, engine::Event*) override;
    void onTouchEnded(engine::Touch*, engine::Event*) override;

private:
    void buildPencils(float ip);
    void buildToolButtons(float ip);
    void addWideScreenFrames();

    // ---- the touch-ended rules
    bool turnPage(engine::Sprite* arrow, int step);
    void useTool(int number);
    bool pickPencil();
    void saveImage();
    void clearPage();

    // Puts the side panel and the pencil column back where they stand.
    void parkPencilColumn();
    void showSelected(bool selected);

    // ---- page state
    int pageNumber = 1;
    int currentTool = kMagic;
    bool eraserOn = false;
    int selectedPencil = 1;

    // ---- nodes, in the order added
    engine::Sprite* paper = nullptr;
    engine::RenderTexture* paintLayer = nullptr;
    engine::Sprite* lineDrawing = nullptr;
    engine::Sprite* frame = nullptr;
    engine::Sprite* sidePanel = nullptr;
    engine::Sprite* nextArrow = nullptr;
    engine::Sprite* backArrow = nullptr;
    std::array<engine::Sprite*, kPencils> pencils{};
    std::array<engine::Sprite*, kTools> toolButtons{};
};
