# The Windows package: cpack -G ZIP in the windows build makes tavex-gps-<version>-win64.zip, one
# folder with the program, the plug-in, the framework, the manual as HTML, the XML schemas, the licence and a README.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/README.txt DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tavex-gps)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME tavex-gps-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_VENDOR "KELTavexGraphicProperty developers")
set(CPACK_STRIP_FILES ON)
include(CPack)
