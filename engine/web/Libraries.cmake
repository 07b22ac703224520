# The browser build's libraries: the WebAssembly builds of zlib, libspng, FreeType, pugixml,
# simdjson and libjpeg-turbo that scripts/web makes from Debian's source packages, under the
# same target names the native build gets from the system, so the engine's lines serve both.
set(NURSERY_WEB_LIBS "${CMAKE_SOURCE_DIR}/build/web-libs/prefix" CACHE PATH "The WebAssembly libraries (scripts/web builds them)")
if(NOT EXISTS "${NURSERY_WEB_LIBS}/lib/libz.a")
  message(FATAL_ERROR "${NURSERY_WEB_LIBS} holds no WebAssembly libraries: build with scripts/web --build")
endif()

# web_library(TARGET LIB [INCLUDE subfolder] [NEEDS targets...])
function(web_library target lib)
  cmake_parse_arguments(PARSE_ARGV 2 WEB "" "INCLUDE" "NEEDS")
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION ${NURSERY_WEB_LIBS}/lib/lib${lib}.a
    INTERFACE_INCLUDE_DIRECTORIES ${NURSERY_WEB_LIBS}/include${WEB_INCLUDE})
  if(WEB_NEEDS)
    set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${WEB_NEEDS}")
  endif()
endfunction()

web_library(ZLIB::ZLIB z)
web_library(PkgConfig::SPNG spng NEEDS ZLIB::ZLIB)
web_library(PkgConfig::FREETYPE freetype INCLUDE /freetype2 NEEDS ZLIB::ZLIB)
web_library(PkgConfig::JPEG jpeg)
web_library(pugixml::pugixml pugixml)
web_library(simdjson::simdjson simdjson)
# GL ES 2 is WebGL 1 (emscripten links it); the headless EGL context is not built for the page.
add_library(PkgConfig::GLESV2 INTERFACE IMPORTED GLOBAL)
add_library(PkgConfig::EGL INTERFACE IMPORTED GLOBAL)

