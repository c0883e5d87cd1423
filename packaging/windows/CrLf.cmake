# Copies a text file with CR LF line ends, as Windows' own text files have them:
#   cmake -DINPUT=FILE -DOUTPUT=FILE -P CrLf.cmake
file(READ "${INPUT}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
