# The bundled font and what `cmake --install` puts where. Included from the top CMakeLists.txt
# once the latchworks target exists.

# DejaVu (fonts-dejavu-core) is copied beside the program at build time and installed with the
# content, so text never depends on a system font folder.
find_path(LATCHWORKS_DEJAVU_DIR DejaVuSans.ttf
  PATHS /usr/share/fonts/truetype/dejavu /usr/share/fonts/dejavu /usr/share/fonts/TTF
  NO_CMAKE_FIND_ROOT_PATH)
set(latchworks_fonts "")
if(LATCHWORKS_DEJAVU_DIR)
  foreach(face DejaVuSans.ttf DejaVuSans-Bold.ttf)
    if(EXISTS ${LATCHWORKS_DEJAVU_DIR}/${face})
      add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/fonts/${face}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${LATCHWORKS_DEJAVU_DIR}/${face}
                ${CMAKE_BINARY_DIR}/fonts/${face}
        DEPENDS ${LATCHWORKS_DEJAVU_DIR}/${face}
        COMMENT "Bundling the font ${face}")
      list(APPEND latchworks_fonts ${CMAKE_BINARY_DIR}/fonts/${face})
    endif()
  endforeach()
  add_custom_target(latchworks_fonts ALL DEPENDS ${latchworks_fonts})
  add_dependencies(latchworks latchworks_fonts)
else()
  message(WARNING "DejaVu Sans not found (install fonts-dejavu-core): the font is not bundled")
endif()
set(LATCHWORKS_FONT_LICENSE /usr/share/doc/fonts-dejavu-core/copyright)

if(NOT ANDROID)
  install(TARGETS latchworks RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ DESTINATION ${LATCHWORKS_INSTALL_CONTENT})
  if(latchworks_fonts)
    install(FILES ${latchworks_fonts} DESTINATION ${LATCHWORKS_INSTALL_CONTENT}/fonts)
    if(EXISTS ${LATCHWORKS_FONT_LICENSE})
      install(FILES ${LATCHWORKS_FONT_LICENSE} DESTINATION ${LATCHWORKS_INSTALL_CONTENT}/fonts
              RENAME DejaVu-LICENSE)
    endif()
  endif()
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/latchworks.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/content/icons/latchworks.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/latchworks.6.in ${CMAKE_BINARY_DIR}/latchworks.6
                 @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/latchworks.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()
