# The Windows package: cpack -G ZIP in the windows build makes tavex-gps-<version>-win64.zip, one
# folder with the program, the plug-in, the framework, the manual as HTML, the XML schemas, the licence,
# the example document and listing, and README.txt, the page for Windows (the properties in a
# spreadsheet, in cmd and PowerShell, PATH, Ctrl+C and Ctrl+Z, the differences from Linux).
# Its text files end their lines in CR LF, as Windows' own do; README.txt, the page for Windows,
# names the version.
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
# The example files that README.txt's examples work on: the listing with CR LF too, the document
# byte for byte.
configure_file(${PROJECT_SOURCE_DIR}/examples/objects.txt ${CMAKE_CURRENT_BINARY_DIR}/objects.txt @ONLY
               NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
              ${CMAKE_CURRENT_BINARY_DIR}/objects.txt ${PROJECT_SOURCE_DIR}/examples/model.tavex.xml DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tavex-gps)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME tavex-gps-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_VENDOR "KELTavexGraphicProperty developers")
set(CPACK_STRIP_FILES ON)
include(CPack)
