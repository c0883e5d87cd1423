# Makes the ZIP package and fails unless it holds what a user needs and nothing that a Windows
# machine lacks: the files named below in one folder, every binary importing only the system's
# DLLs and DLLs of the package, and a program that, unzipped, finds its plug-in beside itself and
# loads the example as the Linux tool does; then README.txt's examples for cmd run as they stand, and
# a table of commands as a user types them in cmd.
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
set(expected KELHostFramework.dll KELTavexGraphicProperty.dll LICENSE.txt README.txt model.tavex.xml objects.txt
    schema/GraphicPropertyElements.xsd schema/GraphicPropertySet.xsd schema/SavedDocument.xsd tavex-gps.exe
    tavex-gps.html)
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

# The manual made for Windows: none of Linux's signals, calls or paths.
file(READ "${folder}/tavex-gps.html" manual)
foreach(linux_only SIGHUP SIGTERM nohup flock /usr/ "[.]so[^a-z]" "[.][.]/lib")
  if(manual MATCHES "${linux_only}")
    message(FATAL_ERROR "tavex-gps.html speaks of Linux's ${linux_only}")
  endif()
endforeach()
if(NOT manual MATCHES "Ctrl[+]C" OR NOT manual MATCHES "for %f in")
  message(FATAL_ERROR "tavex-gps.html says nothing of Ctrl+C or of cmd's wildcards")
endif()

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

# Runs iLine in cmd in the folder iIn, as a user types it (written to a .cmd file, with each % doubled
# as such a file wants it): its exit status, and standard output and error together.
function(run_in_cmd iLine iIn oStatus oOutput)
  string(REPLACE "%" "%%" line "${iLine}")
  file(WRITE "${iIn}/example.cmd" "@echo off\r\n${line}\r\nexit /b %errorlevel%\r\n")
  execute_process(COMMAND ${EMULATOR} cmd /c example.cmd WORKING_DIRECTORY "${iIn}" RESULT_VARIABLE status
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  file(REMOVE "${iIn}/example.cmd")
  set(${oStatus} "${status}" PARENT_SCOPE)
  set(${oOutput} "${output}" PARENT_SCOPE)
endfunction()

# README.txt's examples for cmd (its lines that begin with four blanks and tavex-gps, copy or for),
# in order, in a copy of the folder: each one succeeds.
set(examples "${WORK}/examples")
file(COPY "${folder}/" DESTINATION "${examples}")
file(STRINGS "${folder}/README.txt" readme)
set(count 0)
foreach(line IN LISTS readme)
  string(REGEX REPLACE "\r$" "" line "${line}")
  if(NOT line MATCHES "^    (tavex-gps|copy|for) ")
    continue()
  endif()
  string(STRIP "${line}" line)
  run_in_cmd("${line}" "${examples}" status output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "README.txt's example `${line}` fails in cmd (${status}):\n${output}")
  endif()
  math(EXPR count "${count} + 1")
endforeach()
if(count LESS 12)
  message(FATAL_ERROR "README.txt has ${count} examples for cmd, fewer than it should")
endif()
file(READ "${examples}/changes.csv" changes LIMIT 3 HEX)
if(NOT changes STREQUAL "efbbbf")
  message(FATAL_ERROR "diff --format csv --bom -o changes.csv wrote no byte-order mark first")
endif()
message(STATUS "README.txt's ${count} examples for cmd run as they stand")
message(STATUS "skipped on wine: README.txt's examples for PowerShell (wine has no PowerShell)")

# Commands as a user types them in cmd, in the same folder: the line, the exit status, and a piece
# of text its output holds (standard output and error together), apart by |.
set(ids "")
foreach(n RANGE 1999)
  string(APPEND ids "object 墙-${n}\nVPMesh 84 01 c0 c0 c0\n")
endforeach()
file(WRITE "${examples}/wide.txt" "${ids}")
file(MAKE_DIRECTORY "${examples}/sous dossier")
set(commands
    "tavex-gps decode -o decoded.txt objects.txt|0|"
    "tavex-gps widths -o widths.txt|0|"
    "tavex-gps load \"sous dossier\"|2|cannot read sous dossier: Is a directory"
    "tavex-gps load *.xml|2|cmd does not expand wildcards"
    "tavex-gps load *.xml|2|for %f in (*.xml) do tavex-gps load \"%f\""
    "tavex-gps diff model.tavex.xml a?.xml|2|for %f in (a?.xml) do"
    "tavex-gps load --bom model.tavex.xml|2|--bom goes with --format csv only"
    "tavex-gps save -o wide.xml wide.txt|0|"
    "tavex-gps load -j 1 -o wide-loaded.txt wide.xml|0|"
    "tavex-gps load -j 4 --chunk-size 5000 -o wide-jobs.txt wide.xml|0|")
foreach(command IN LISTS commands)
  string(REPLACE "|" ";" fields "${command}")
  list(GET fields 0 line)
  list(GET fields 1 expected_status)
  list(GET fields 2 expected_text)
  run_in_cmd("${line}" "${examples}" status output)
  string(FIND "${output}" "${expected_text}" at)
  if(NOT status EQUAL expected_status OR at EQUAL -1)
    message(FATAL_ERROR "`${line}` in cmd: status ${status}, not ${expected_status}, or no `${expected_text}` in:\n${output}")
  endif()
endforeach()
foreach(written decoded.txt widths.txt)
  if(NOT EXISTS "${examples}/${written}")
    message(FATAL_ERROR "-o ${written} wrote no file")
  endif()
endforeach()
# A document of 2,000 ids beyond ASCII loads back to its listing, on one job and on four.
foreach(loaded wide-loaded.txt wide-jobs.txt)
  file(READ "${examples}/${loaded}" listing)
  if(NOT listing STREQUAL ids)
    message(FATAL_ERROR "${loaded}: the ids beyond ASCII came back otherwise than wide.txt holds them")
  endif()
endforeach()
message(STATUS "cmd's quoting, wildcards, a directory, -o and a document of 2,000 ids beyond ASCII as the listing says")
