# A table in words through a real spreadsheet: load --format csv, converted to .xlsx and back to CSV
# by LibreOffice with every column as text (as a user opens it), then applied to the document it came
# from, which must come out byte for byte: non-ASCII ids, ids a field must quote, and a table with a
# byte-order mark and a spreadsheet's LF line ends.
# Then TRAPS's table through LibreOffice's default CSV import and export, as a user who opens it
# without typing any column as text does: ids that are formulas stay as they were (load writes
# them with a ' in front), and every id and colour that the spreadsheet reads as a number is
# refused with its line, never applied: nothing is written.
#   cmake -DTOOL=<tavex-gps> -DSOFFICE=<soffice> -DDOCUMENT=<document> -DTRAPS=<document> -DWORK=<directory>
#         -P CheckSpreadsheet.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT SOFFICE)
  message("skipped: soffice (Debian's libreoffice-calc-nogui) was not found when the build was configured")
  return()
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/xlsx ${WORK}/csv ${WORK}/ods)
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

execute_process(COMMAND ${TOOL} load --format csv ${TRAPS} OUTPUT_FILE ${WORK}/traps.csv RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "load --format csv ${TRAPS}: status ${status}")
endif()
run(${SOFFICE} --headless ${profile} --convert-to ods --outdir ${WORK}/ods ${WORK}/traps.csv)
run(${SOFFICE} --headless ${profile} --convert-to csv --outdir ${WORK}/csv ${WORK}/ods/traps.ods)

# The formula ids came through as they were.
file(STRINGS ${WORK}/traps.csv written)
file(STRINGS ${WORK}/csv/traps.csv saved)
foreach(line 1 2 3 5 6)
  list(GET written ${line} before)
  list(GET saved ${line} after)
  string(REGEX REPLACE ",.*" "" before "${before}")
  string(REGEX REPLACE ",.*" "" after "${after}")
  if(NOT before STREQUAL after)
    message(FATAL_ERROR "the spreadsheet changed the id ${before} to ${after}")
  endif()
endforeach()

execute_process(COMMAND ${TOOL} apply -o ${WORK}/traps-applied.xml ${TRAPS} ${WORK}/csv/traps.csv
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
set(hint "read as a number by a spreadsheet; format the column as text, or use .xlsx")
set(table ${WORK}/csv/traps.csv)
set(expected "")
foreach(refused "2:80:000080" "3:123456:00123456" "4:100000:001e05")
  string(REPLACE ":" ";" refused "${refused}")
  list(GET refused 0 line)
  list(GET refused 1 cell)
  list(GET refused 2 text)
  string(APPEND expected "tavex-gps: ${table}:${line}: column Color: \"${cell}\" looks like ${text} ${hint}\n")
endforeach()
foreach(missing "5:0:0e1234" "8:7:007" "9:80:000080")
  string(REPLACE ":" ";" missing "${missing}")
  list(GET missing 0 line)
  list(GET missing 1 id)
  list(GET missing 2 own)
  string(APPEND expected "tavex-gps: ${table}:${line}: object ${id} is not in ${TRAPS}; it has ${own}, which a "
         "spreadsheet reads as the number ${id}: format the column as text, or use .xlsx\n")
endforeach()
if(NOT status EQUAL 1 OR NOT errors STREQUAL expected OR EXISTS ${WORK}/traps-applied.xml)
  file(READ ${table} text)
  message(FATAL_ERROR "apply of the spreadsheet's table: status ${status}\n${errors}\nwanted:\n${expected}\n${text}")
endif()
