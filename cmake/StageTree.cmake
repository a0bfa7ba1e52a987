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

# Seed texts of the emoticon palette: the user edits these files, so a seed is copied
# only where the file does not exist yet.
set(seed_dir "${ASSETS_DIR}/顔文字データ")
if(EXISTS "${seed_dir}")
  file(GLOB seeds RELATIVE "${seed_dir}" "${seed_dir}/*")
  foreach(f IN LISTS seeds)
    if(NOT EXISTS "${STAGE_DIR}/顔文字データ/${f}")
      file(COPY "${seed_dir}/${f}" DESTINATION "${STAGE_DIR}/顔文字データ")
    endif()
  endforeach()
endif()
