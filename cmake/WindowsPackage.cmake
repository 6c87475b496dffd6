# `make windows-package`: hexlift-<version>-win64.zip with hexlift.exe, hexlift-cli.exe and the
# user guide beside them, and the zip's SHA-256 for the download page; hexlift-<version>-standin-win64.zip from a build
# with the development stand-ins.
if(NOT TARGET hexlift)
  return()
endif()
set(_zip_version ${HEXLIFT_VERSION_TEXT})
if(HEXLIFT_STANDIN_FIRMWARE)
  string(APPEND _zip_version "-standin")
endif()
add_custom_target(windows_package
  COMMAND ${PROJECT_SOURCE_DIR}/tools/make-windows-package.sh $<TARGET_FILE:hexlift>
          $<TARGET_FILE:hexlift-cli> $<TARGET_FILE_DIR:hexlift>/README.txt ${_zip_version}
          ${PROJECT_BINARY_DIR}
  DEPENDS hexlift hexlift-cli hexlift_user_guide
  VERBATIM)
