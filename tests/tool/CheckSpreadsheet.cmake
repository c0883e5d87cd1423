# A table in words through a real spreadsheet: load --format csv, converted to .xlsx and back to CSV
# by LibreOffice with every column as text (as a user opens it), then applied to the document it came
# from, which must come out byte for byte: non-ASCII ids, ids a field must quote, and a table with a
# byte-order mark and a spreadsheet's LF line ends.
#   cmake -DTOOL=<tavex-gps> -DSOFFICE=<soffice> -DDOCUMENT=<document> -DWORK=<directory> -P CheckSpreadsheet.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT SOFFICE)
  message("skipped: soffice (Debian's libreoffice-calc-nogui) was not found when the build was configured")
  return()
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/xlsx ${WORK}/csv)
# A profile of its own, so that no user's settings or running office take part.
set(profile -env:UserInstallation=file://${WORK}/profile)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}: status ${status}\n${output}${errors}")
  endif()
endfunction()

execute_process(COMMAND ${TOOL} load --format csv --bom ${DOCUMENT} OUTPUT_FILE ${WORK}/table.csv RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "load --format csv ${DOCUMENT}: status ${status}")
endif()
# Comma, double quote, UTF-8, from the first line, and all eight columns as text.
run(${SOFFICE} --headless ${profile} "--infilter=CSV:44,34,76,1,1/2/2/2/3/2/4/2/5/2/6/2/7/2/8/2" --convert-to xlsx
    --outdir ${WORK}/xlsx ${WORK}/table.csv)
run(${SOFFICE} --headless ${profile} "--convert-to" "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false"
    --outdir ${WORK}/csv ${WORK}/xlsx/table.xlsx)
run(${TOOL} apply -o ${WORK}/applied.xml ${DOCUMENT} ${WORK}/csv/table.csv)
file(READ ${DOCUMENT} original HEX)
file(READ ${WORK}/applied.xml applied HEX)
if(NOT original STREQUAL applied)
  file(READ ${WORK}/csv/table.csv table)
  message(FATAL_ERROR "the document did not come out the same through the spreadsheet's table:\n${table}")
endif()
