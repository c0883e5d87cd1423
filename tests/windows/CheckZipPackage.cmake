# Makes the ZIP package and fails unless it holds what a user needs and nothing that a Windows
# machine lacks: the files named below in one folder, every binary importing only the system's
# DLLs and DLLs of the package, and a program that, unzipped, finds its plug-in beside itself and
# loads the example as the Linux tool does.
#   cmake -DBUILD=DIR -DWORK=DIR -DVERSION=V -DCPACK=cpack -DOBJDUMP=objdump -DEMULATOR=LIST
#         -DEXAMPLES=DIR -P CheckZipPackage.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(name tavex-gps-${VERSION}-win64)
execute_process(COMMAND "${CPACK}" -G ZIP -B "${WORK}" WORKING_DIRECTORY "${BUILD}" RESULT_VARIABLE status
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0 OR NOT EXISTS "${WORK}/${name}.zip")
  message(FATAL_ERROR "cpack -G ZIP made no ${name}.zip (${status}):\n${output}")
endif()
file(ARCHIVE_EXTRACT INPUT "${WORK}/${name}.zip" DESTINATION "${WORK}/unzipped")
set(folder "${WORK}/unzipped/${name}")
file(GLOB_RECURSE held RELATIVE "${folder}" "${folder}/*")
list(SORT held)
set(expected KELHostFramework.dll KELTavexGraphicProperty.dll LICENSE.txt README.txt schema/GraphicPropertyElements.xsd
    schema/GraphicPropertySet.xsd schema/SavedDocument.xsd tavex-gps.exe tavex-gps.html)
if(NOT held STREQUAL expected)
  message(FATAL_ERROR "${name}.zip holds ${held}, not ${expected}")
endif()

# Text files end their lines in CR LF, every one.
foreach(text IN LISTS held)
  if(NOT text MATCHES "\\.(txt|html|xsd)$")
    continue()
  endif()
  # In hexadecimal, a blank after each byte (file(READ) as text drops the carriage returns).
  file(READ "${folder}/${text}" content HEX)
  string(REGEX REPLACE "(..)" "\\1 " bytes "${content}")
  string(REPLACE "0d 0a " "" bare "${bytes}")
  if(bare STREQUAL bytes OR bare MATCHES "(^| )0a ")
    message(FATAL_ERROR "${text} has lines that do not end in CR LF")
  endif()
endforeach()

foreach(binary tavex-gps.exe KELHostFramework.dll KELTavexGraphicProperty.dll)
  execute_process(COMMAND "${OBJDUMP}" -p "${folder}/${binary}" OUTPUT_VARIABLE table RESULT_VARIABLE status)
  # Address randomisation, 64-bit too, and no code run from the stack or the heap.
  foreach(characteristic HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT)
    if(NOT table MATCHES "DllCharacteristics[^\n]*\n([ \t]+[A-Z_]+\n)*[ \t]+${characteristic}\n")
      message(FATAL_ERROR "${binary} is not marked ${characteristic}:\n${table}")
    endif()
  endforeach()
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${table}")
  list(TRANSFORM imports REPLACE "^DLL Name: " "")
  foreach(import IN LISTS imports)
    string(TOLOWER "${import}" lower)
    if(NOT lower MATCHES "^(kernel32|advapi32|msvcrt|shell32|api-ms-win-crt-[a-z0-9-]+)\\.dll$" AND NOT import IN_LIST held)
      message(FATAL_ERROR "${binary} imports ${import}, which is neither the system's nor in the package")
    endif()
  endforeach()
endforeach()

# The application manifest that makes the C runtime's code page UTF-8 and lets paths be long.
file(STRINGS "${folder}/tavex-gps.exe" manifest REGEX "activeCodePage|longPathAware|supportedOS")
foreach(setting "<activeCodePage[^>]*>UTF-8<" "<longPathAware[^>]*>true<" "supportedOS Id=\"{8e0f7a12-")
  if(NOT manifest MATCHES "${setting}")
    message(FATAL_ERROR "tavex-gps.exe has no application manifest with ${setting}:\n${manifest}")
  endif()
endforeach()

execute_process(COMMAND ${EMULATOR} "${folder}/tavex-gps.exe" load "${EXAMPLES}/model.tavex.xml"
                OUTPUT_VARIABLE loaded ERROR_QUIET RESULT_VARIABLE status)
file(READ "${EXAMPLES}/expected/model.loaded.txt" expected_listing)
if(NOT status EQUAL 0 OR NOT loaded STREQUAL expected_listing)
  message(FATAL_ERROR "the unzipped tavex-gps.exe loads the example otherwise (status ${status}):\n${loaded}")
endif()
message(STATUS "${name}.zip holds ${held}; its binaries import only system DLLs and its own")
