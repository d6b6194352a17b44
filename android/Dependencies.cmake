# The native dependencies of the Android build, built from source with the game (Android has
# no system packages). LATCHWORKS_ANDROID_DEPS names a folder holding one source tree each:
#   SDL (2.26), SDL_image (2.6), SDL_mixer (2.6), SDL_ttf (2.20), box2d (2.4), bullet3 (3.24),
#   pugixml (1.13), json (nlohmann 3.11), sqlite (the amalgamation: sqlite3.c, sqlite3.h),
#   curl (7.88)
# Each is made to answer to the same target names the desktop build finds on the system.
if(NOT LATCHWORKS_ANDROID_DEPS OR NOT IS_DIRECTORY "${LATCHWORKS_ANDROID_DEPS}")
  message(FATAL_ERROR "Android build: set LATCHWORKS_ANDROID_DEPS to the folder of the "
                      "dependencies' sources (see android/README.md)")
endif()
set(deps "${LATCHWORKS_ANDROID_DEPS}")
set(BUILD_SHARED_LIBS OFF)

# SDL and its companions as shared libraries: SDL's Java activity loads them by name.
set(SDL_SHARED ON CACHE BOOL "" FORCE)
set(SDL_STATIC OFF CACHE BOOL "" FORCE)
add_subdirectory(${deps}/SDL ${CMAKE_BINARY_DIR}/deps/SDL)
set(SDL2IMAGE_SAMPLES OFF CACHE BOOL "" FORCE)
set(SDL2IMAGE_VENDORED ON CACHE BOOL "" FORCE)
set(SDL2MIXER_SAMPLES OFF CACHE BOOL "" FORCE)
set(SDL2MIXER_VENDORED ON CACHE BOOL "" FORCE)
set(SDL2MIXER_OPUS OFF CACHE BOOL "" FORCE)
set(SDL2MIXER_MOD OFF CACHE BOOL "" FORCE)
set(SDL2MIXER_MIDI OFF CACHE BOOL "" FORCE)
set(SDL2TTF_SAMPLES OFF CACHE BOOL "" FORCE)
set(SDL2TTF_VENDORED ON CACHE BOOL "" FORCE)
foreach(lib SDL_image SDL_mixer SDL_ttf)
  add_subdirectory(${deps}/${lib} ${CMAKE_BINARY_DIR}/deps/${lib})
endforeach()
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 ALIAS SDL2)
endif()
add_library(latchworks_sdl_extras INTERFACE)
target_link_libraries(latchworks_sdl_extras INTERFACE SDL2_image::SDL2_image
                      SDL2_mixer::SDL2_mixer SDL2_ttf::SDL2_ttf)
add_library(PkgConfig::SDL2X ALIAS latchworks_sdl_extras)

# The rest statically into libmain.so.
set(BOX2D_BUILD_UNIT_TESTS OFF CACHE BOOL "" FORCE)
set(BOX2D_BUILD_TESTBED OFF CACHE BOOL "" FORCE)
add_subdirectory(${deps}/box2d ${CMAKE_BINARY_DIR}/deps/box2d)

foreach(opt BUILD_BULLET2_DEMOS BUILD_CPU_DEMOS BUILD_EXTRAS BUILD_OPENGL3_DEMOS BUILD_UNIT_TESTS
            BUILD_PYBULLET BUILD_ENET BUILD_CLSOCKET INSTALL_LIBS)
  set(${opt} OFF CACHE BOOL "" FORCE)
endforeach()
add_subdirectory(${deps}/bullet3 ${CMAKE_BINARY_DIR}/deps/bullet3)
set(BULLET_INCLUDE_DIRS ${deps}/bullet3/src)
set(BULLET_LIBRARIES BulletDynamics BulletCollision LinearMath)

add_subdirectory(${deps}/pugixml ${CMAKE_BINARY_DIR}/deps/pugixml)
if(NOT TARGET pugixml::pugixml)
  add_library(pugixml::pugixml ALIAS pugixml-static)
endif()

set(JSON_BuildTests OFF CACHE INTERNAL "")
add_subdirectory(${deps}/json ${CMAKE_BINARY_DIR}/deps/json)

add_library(latchworks_sqlite STATIC ${deps}/sqlite/sqlite3.c)
target_include_directories(latchworks_sqlite PUBLIC ${deps}/sqlite)
target_compile_definitions(latchworks_sqlite PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION)
add_library(SQLite::SQLite3 ALIAS latchworks_sqlite)

# HTTPS through Android's own certificate store needs a TLS back end; without one, downloads
# fail cleanly and the game moves on (the cross-promotion page stays empty).
set(BUILD_CURL_EXE OFF CACHE BOOL "" FORCE)
set(CURL_USE_OPENSSL OFF CACHE BOOL "" FORCE)
set(CURL_ENABLE_SSL OFF CACHE BOOL "" FORCE)
set(HTTP_ONLY ON CACHE BOOL "" FORCE)
add_subdirectory(${deps}/curl ${CMAKE_BINARY_DIR}/deps/curl)
if(NOT TARGET CURL::libcurl)
  add_library(CURL::libcurl ALIAS libcurl)
endif()

find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)  # the NDK's own
