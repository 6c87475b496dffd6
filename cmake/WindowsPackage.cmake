# `make windows-package`: hexlift-<version>-win64.zip with hexlift.exe and the user guide beside
# it, and the zip's SHA-256 for the download page.
if(NOT TARGET hexlift)
  return()
endif()
add_custom_target(windows_package
  COMMAND ${PROJECT_SOURCE_DIR}/tools/make-windows-package.sh $<TARGET_FILE:hexlift>
          $<TARGET_FILE_DIR:hexlift>/README.txt ${HEXLIFT_VERSION_TEXT} ${PROJECT_BINARY_DIR}
  DEPENDS hexlift hexlift_user_guide
  VERBATIM)
