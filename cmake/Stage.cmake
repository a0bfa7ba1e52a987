# Staging of the program folder build/Tovaro/ and the same tree for `cmake --install`.
# The folders come from assets/layout.txt, the one list of the program folder's layout.
# Staging copies only the program's own files; it never touches settings or record
# files that a user's runs have written into the staged folder.

file(STRINGS "${TOVARO_LAYOUT_FILE}" TOVARO_LAYOUT_DIRS ENCODING UTF-8)

add_custom_target(stage ALL
  COMMAND ${CMAKE_COMMAND}
          -DSTAGE_DIR=${TOVARO_STAGE_DIR}
          -DLAYOUT_FILE=${TOVARO_LAYOUT_FILE}
          -DASSETS_DIR=${CMAKE_SOURCE_DIR}/assets
          -P ${CMAKE_SOURCE_DIR}/cmake/StageTree.cmake
  COMMENT "Staging the program folder in ${TOVARO_STAGE_DIR}"
  VERBATIM)
add_dependencies(stage Tovaro tovaro_browser tovaro_mail_module tovaro_secrets_module)

foreach(dir IN LISTS TOVARO_LAYOUT_DIRS)
  install(DIRECTORY DESTINATION "${dir}")
endforeach()
install(TARGETS Tovaro RUNTIME DESTINATION .)
# The program's own pages and pictures, as staging copies them.
foreach(sub IN ITEMS Flash Stay help icons)
  if(EXISTS "${CMAKE_SOURCE_DIR}/assets/${sub}")
    install(DIRECTORY "${CMAKE_SOURCE_DIR}/assets/${sub}/" DESTINATION "${sub}")
  endif()
endforeach()
install(TARGETS tovaro_browser tovaro_mail_module tovaro_secrets_module LIBRARY DESTINATION lib)
# The emoticon palette's seed texts, without replacing a user's edited files.
install(CODE "
  file(GLOB seeds \"${CMAKE_SOURCE_DIR}/assets/顔文字データ/*\")
  foreach(f IN LISTS seeds)
    get_filename_component(name \"\${f}\" NAME)
    set(dest \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/顔文字データ\")
    if(NOT EXISTS \"\${dest}/\${name}\")
      file(INSTALL \"\${f}\" DESTINATION \"\${dest}\")
    endif()
  endforeach()
")
