# `make windows-package`: hexlift-<version>-win64.zip with hexlift.exe and the README as text.
if(NOT TARGET hexlift)
  return()
endif()
add_custom_target(windows_package
  COMMAND ${PROJECT_SOURCE_DIR}/tools/make-windows-package.sh $<TARGET_FILE:hexlift>
          ${PROJECT_SOURCE_DIR}/README.md ${HEXLIFT_VERSION_TEXT} ${PROJECT_BINARY_DIR}
  DEPENDS hexlift
  VERBATIM)
