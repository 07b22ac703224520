# The browser build: the engine (its layers as natively), the browser backend on the core, the
# game, and the page's program, nursery.js + nursery.wasm. No tests, tools or benchmarks: those
# run natively.
# The headless context needs a desktop EGL; the web layer stands in for it.
get_target_property(RENDER_SOURCES engine_render SOURCES)
list(FILTER RENDER_SOURCES EXCLUDE REGEX ".*/HeadlessContext\\.cpp$")
set_property(TARGET engine_render PROPERTY SOURCES ${RENDER_SOURCES})
engine_layer(engine_web FOLDERS web ON engine_core)

# The game's inside, as libnursery holds it natively: the C interface (embed/) over the session,
# its script and its one interpreter (session/), on the game and the engine with its web layer.
file(GLOB WEB_INSIDE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/embed/*.cpp ${CMAKE_SOURCE_DIR}/session/*.cpp)
add_library(web_inside STATIC ${WEB_INSIDE_SOURCES})
target_include_directories(web_inside PRIVATE ${CMAKE_SOURCE_DIR}/embed ${CMAKE_SOURCE_DIR}/session)
target_link_libraries(web_inside PRIVATE web_options game_start engine_web)
# The driver's command line and its script files' lines, which both sides read.
add_library(web_options STATIC ${CMAKE_SOURCE_DIR}/app/Options.cpp ${CMAKE_SOURCE_DIR}/app/ScriptLines.cpp)
target_include_directories(web_options PUBLIC ${CMAKE_SOURCE_DIR}/app ${CMAKE_SOURCE_DIR}/include)
target_link_libraries(web_options PUBLIC engine_base)

# The page's program drives the game only through include/nursery/nursery.h: it sees include/,
# app/ and, of the engine, only the canvas and what its header stands on (web/, render/,
# platform/, base/), so that the game's, the session's and the director's headers do not
# compile in it.
file(GLOB WEB_APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/web/*.cpp)
add_executable(nursery ${WEB_APP_SOURCES})
target_include_directories(nursery PRIVATE ${CMAKE_SOURCE_DIR}/app
  ${NURSERY_INCLUDE_ROOTS}/web ${NURSERY_INCLUDE_ROOTS}/render ${NURSERY_INCLUDE_ROOTS}/platform ${NURSERY_INCLUDE_ROOTS}/base)
target_link_libraries(nursery PRIVATE web_inside web_options $<LINK_ONLY:engine_web>)
# EM_ASM's JavaScript names its arguments $0, $1, …
target_compile_options(nursery PRIVATE -Wno-dollar-in-identifier-extension)
target_link_options(nursery PRIVATE
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
  -sFORCE_FILESYSTEM=1 -lidbfs.js -sEXIT_RUNTIME=0
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','callMain','addRunDependency','removeRunDependency','FS_createPath','FS_createDataFile','FS_createPreloadedFile']"
  --js-library ${CMAKE_SOURCE_DIR}/engine/web/bridge.js
  --post-js ${CMAKE_SOURCE_DIR}/engine/web/screens.js)
set_target_properties(nursery PROPERTIES SUFFIX .js
  LINK_DEPENDS "${CMAKE_SOURCE_DIR}/engine/web/bridge.js;${CMAKE_SOURCE_DIR}/engine/web/screens.js")
# The page's start screen ships inside nursery.js, ahead of the program.
target_link_options(nursery PRIVATE --pre-js ${CMAKE_SOURCE_DIR}/engine/web/start-screen.js)
set_property(TARGET nursery APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/engine/web/start-screen.js)
# The page's web-app hook, with the version it reports on the console.
configure_file(${CMAKE_SOURCE_DIR}/engine/web/offline.js ${CMAKE_BINARY_DIR}/bin/offline.js @ONLY)
