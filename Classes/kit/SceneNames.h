#pragma once
// The name of every scene class: what a scene leaves for (SceneExit, the back key), what the
// registry resolves, and what the trace and the driver's --scene say. A scene opens another by
// its name, never by its class, so no scene needs another scene's header.
#include <array>

namespace scenes {

inline constexpr const char* SplashScreen = "SplashScreen";
inline constexpr const char* Main_Screen = "Main_Screen";
inline constexpr const char* Main_Level = "Main_Level";
inline constexpr const char* DressUP = "DressUP";
inline constexpr const char* Bathview = "Bathview";
inline constexpr const char* Food_Level = "Food_Level";
inline constexpr const char* BabyFood = "BabyFood";
inline constexpr const char* Fruit_miniGame = "Fruit_miniGame";
inline constexpr const char* fruit_juice = "fruit_juice";
inline constexpr const char* MilkFlowLevel = "MilkFlowLevel";
inline constexpr const char* MilkMake = "MilkMake";
inline constexpr const char* BirthdayScreen = "BirthdayScreen";
inline constexpr const char* CakeMake = "CakeMake";
inline constexpr const char* CakeMake2 = "CakeMake2";
inline constexpr const char* CakeDecoration = "CakeDecoration";
inline constexpr const char* DrawPage = "DrawPage";
inline constexpr const char* Magic_View = "Magic_View";
inline constexpr const char* Magic_View_1_1 = "Magic_View_1_1";
inline constexpr const char* Magic_View_2 = "Magic_View_2";
inline constexpr const char* Sleeping_view = "Sleeping_view";
inline constexpr const char* Car_View = "Car_View";
inline constexpr const char* PlayGround = "PlayGround";
inline constexpr const char* Pipe_MINIGame = "Pipe_MINIGame";

// Every scene of the game, in the order of the menus that lead to them.
inline constexpr std::array<const char*, 23> kAll{
    SplashScreen, Main_Screen, Main_Level, DressUP, Bathview, Food_Level, BabyFood, Fruit_miniGame,
    fruit_juice, MilkFlowLevel, MilkMake, BirthdayScreen, CakeMake, CakeMake2, CakeDecoration,
    DrawPage, Magic_View, Magic_View_1_1, Magic_View_2, Sleeping_view, Car_View, PlayGround,
    Pipe_MINIGame};

}  // namespace scenes
