# Run as a script: creates every folder of the program folder's layout under STAGE_DIR
# and copies the program's own assets. Nothing that already exists is removed.
file(STRINGS "${LAYOUT_FILE}" dirs ENCODING UTF-8)
foreach(dir IN LISTS dirs)
  file(MAKE_DIRECTORY "${STAGE_DIR}/${dir}")
endforeach()

# Program files (pages, help, pictures) are refreshed from assets/ when they change.
foreach(sub IN ITEMS Flash Stay help icons)
  if(EXISTS "${ASSETS_DIR}/${sub}")
    file(GLOB_RECURSE files RELATIVE "${ASSETS_DIR}/${sub}" "${ASSETS_DIR}/${sub}/*")
    foreach(f IN LISTS files)
      configure_file("${ASSETS_DIR}/${sub}/${f}" "${STAGE_DIR}/${sub}/${f}" COPYONLY)
    endforeach()
  endif()
endforeach()
