# Writes the linker's dynamic list for the program from a module it loads: every symbol
# name in the module's dynamic symbol table. The program then exports its own copy of
# whatever the module refers to or also defines (inline functions, typeinfo, template
# statics), the module binds to that copy, and one of each exists in the process; the
# program's other symbols stay private.
#   cmake -DNM=nm -DMODULE=caldav.so -DOUTPUT=exports.list -P module_exports.cmake
execute_process(COMMAND ${NM} -D --format=just-symbols ${MODULE}
  OUTPUT_VARIABLE names RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot read the symbols of ${MODULE}")
endif()
# Undefined names carry the version they need ("memcpy@GLIBC_2.14").
string(REGEX REPLACE "@[^\n]*" "" names "${names}")
string(STRIP "${names}" names)
string(REPLACE "\n" ";" names "${names}")
# Most are not in the program (Qt's, the C library's, the module's own): each is written as
# a pattern that matches only itself ("[_]ZN3zaz…"), as the linker warns about every plain
# name it does not find and about no pattern.
set(patterns "")
foreach(name IN LISTS names)
  string(SUBSTRING "${name}" 0 1 first)
  string(SUBSTRING "${name}" 1 -1 rest)
  string(APPEND patterns "  [${first}]${rest};\n")
endforeach()
file(WRITE ${OUTPUT}.new "{\n${patterns}};\n")
# Unchanged, the list leaves the program's link alone.
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
