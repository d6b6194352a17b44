# Every header of engine/, game/ and app/ compiles on its own: one generated source a header,
# which includes it twice (the second time checks its include guard). The target builds with
# everything else, so a header that leans on an include its user happens to have fails the build;
# the ctest "HeaderCheck" names the check in the suite.
file(GLOB_RECURSE latchworks_headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
     ${CMAKE_SOURCE_DIR}/engine/*.h ${CMAKE_SOURCE_DIR}/game/*.h ${CMAKE_SOURCE_DIR}/app/*.h)
set(header_check_srcs "")
foreach(header ${latchworks_headers})
  string(MAKE_C_IDENTIFIER ${header} stem)
  set(src ${CMAKE_BINARY_DIR}/header_check/${stem}.cpp)
  set(text "#include \"${header}\"\n#include \"${header}\"\n")
  # Written only when changed, so that a new configure does not rebuild every check.
  if(EXISTS ${src})
    file(READ ${src} old)
  else()
    set(old "")
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${src} "${text}")
  endif()
  list(APPEND header_check_srcs ${src})
endforeach()
add_library(header_check OBJECT ${header_check_srcs})
target_include_directories(header_check PRIVATE ${CMAKE_SOURCE_DIR})
target_include_directories(header_check SYSTEM PRIVATE ${BULLET_INCLUDE_DIRS})
target_link_libraries(header_check PRIVATE game game_art SDL2::SDL2 PkgConfig::SDL2X box2d::box2d
                      SQLite::SQLite3 CURL::libcurl pugixml::pugixml nlohmann_json::nlohmann_json)
latchworks_warnings(header_check)
add_test(NAME HeaderCheck COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target header_check)
