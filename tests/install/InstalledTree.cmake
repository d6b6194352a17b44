# Installs the build into a fresh prefix and starts the installed program from another folder,
# with no content hint: it must find its content and font through its own location.
# Run with -DBUILD_DIR=... -DWORK_DIR=...
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/elsewhere)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${err}")
endif()
foreach(f bin/latchworks share/latchworks/content/build.json
          share/latchworks/content/scenes/InGame.json
          share/latchworks/content/fonts/DejaVuSans.ttf share/applications/latchworks.desktop
          share/icons/hicolor/scalable/apps/latchworks.svg share/man/man6/latchworks.6)
  if(NOT EXISTS ${WORK_DIR}/prefix/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=LATCHWORKS_CONTENT --unset=LATCHWORKS_FONT
          --unset=DISPLAY --unset=WAYLAND_DISPLAY
          ${WORK_DIR}/prefix/bin/latchworks run --no-save --scene InGame --level 1 --seconds 0.5
          --report=report.json --screenshot shot.png
  WORKING_DIRECTORY ${WORK_DIR}/elsewhere
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed program failed (${rc}): ${out} ${err}")
endif()
file(READ ${WORK_DIR}/elsewhere/report.json report)
string(JSON content GET "${report}" content)
if(NOT content STREQUAL "${WORK_DIR}/prefix/share/latchworks/content")
  message(FATAL_ERROR "content read from ${content}, not from the installed tree")
endif()
string(JSON scene GET "${report}" scene)
if(NOT scene STREQUAL "InGame")
  message(FATAL_ERROR "started scene ${scene}")
endif()
if(report MATCHES "no font found")
  message(FATAL_ERROR "the bundled font was not found: ${err}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
