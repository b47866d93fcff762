# Prints the project version from the top-level CMakeLists.txt, for scripts:
#   cmake -P cmake/PrintVersion.cmake
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../CMakeLists.txt line REGEX "^project\\(Quorvex VERSION ")
string(REGEX REPLACE ".* VERSION ([0-9]+\\.[0-9]+\\.[0-9]+).*" "\\1" version "${line}")
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${version}")
