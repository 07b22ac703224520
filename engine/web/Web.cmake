# The browser build: the engine (its layers as natively), the browser backend on the core, the
# game, and the page's program, nursery.js + nursery.wasm. No tests, tools or benchmarks: those
# run natively.
# The headless context needs a desktop EGL; the web layer stands in for it.
get_target_property(RENDER_SOURCES engine_render SOURCES)
list(FILTER RENDER_SOURCES EXCLUDE REGEX ".*/HeadlessContext\\.cpp$")
set_property(TARGET engine_render PROPERTY SOURCES ${RENDER_SOURCES})
engine_layer(engine_web FOLDERS web ON engine_core)

# The driver's platform-neutral half (the session, the script, the dump); the window runner and
# the desktop host are the desktop's.
set(WEB_DRIVER_SOURCES Session.cpp Script.cpp ScriptPlayer.cpp Dump.cpp ScreenNodes.cpp Options.cpp)
list(TRANSFORM WEB_DRIVER_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/app/)
file(GLOB WEB_APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/web/*.cpp)
add_executable(nursery ${WEB_DRIVER_SOURCES} ${WEB_APP_SOURCES})
target_include_directories(nursery PRIVATE ${CMAKE_SOURCE_DIR}/app)
# EM_ASM's JavaScript names its arguments $0, $1, …
target_compile_options(nursery PRIVATE -Wno-dollar-in-identifier-extension)
target_link_libraries(nursery PRIVATE game_start engine_web)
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
