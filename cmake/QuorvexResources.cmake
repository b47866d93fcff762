# quorvex_add_resources(<target> <resources-dir>)
# Builds the images listed in <resources-dir>/resources.txt (lines
# "<id> <file>", '#' starts a comment) into the target, each found at run
# time by id and type "PNG", together with the artwork's denser sets listed
# beside it in the same form (resources@1.5x.txt, resources@2x.txt; ids and
# names as tools/artwork/catalog.py and framework/editor/DrelDensity.h
# describe) when they are there:
# - Windows: a generated .rc file compiled by windres into the library;
# - elsewhere: a generated .cpp whose assembler `.incbin` lines take the
#   files' bytes as they are (no conversion to source text), with the table
#   quorvex_resource_table / quorvex_resource_count that
#   framework/platform/Resources.cpp searches.
# The same file runs in script mode (cmake -P) to write the .cpp at build
# time, so an edited image rebuilds the table.

set(_QUORVEX_RESOURCE_LISTS resources.txt resources@1.5x.txt resources@2x.txt)

# The manifests of a resources folder that exist, the 1x list first.
function(_quorvex_manifests dir out)
  set(found "")
  foreach(name IN LISTS _QUORVEX_RESOURCE_LISTS)
    if(EXISTS "${dir}/${name}")
      list(APPEND found "${dir}/${name}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Every image of a resources folder: two parallel lists in the caller's scope.
function(_quorvex_read_folder dir out_ids out_files)
  _quorvex_manifests("${dir}" manifests)
  set(all_ids "")
  set(all_files "")
  foreach(manifest IN LISTS manifests)
    _quorvex_read_manifest("${manifest}" ids files)
    list(APPEND all_ids ${ids})
    list(APPEND all_files ${files})
  endforeach()
  set(${out_ids} "${all_ids}" PARENT_SCOPE)
  set(${out_files} "${all_files}" PARENT_SCOPE)
endfunction()

# Reads the manifest into two parallel lists in the caller's scope.
function(_quorvex_read_manifest manifest out_ids out_files)
  get_filename_component(dir "${manifest}" DIRECTORY)
  file(STRINGS "${manifest}" lines)
  set(ids "")
  set(files "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(NOT line MATCHES "^([0-9]+)[ \t]+(.+)$")
      message(FATAL_ERROR "${manifest}: cannot read line '${line}'")
    endif()
    set(id "${CMAKE_MATCH_1}")
    set(file "${CMAKE_MATCH_2}")
    if(NOT IS_ABSOLUTE "${file}")
      set(file "${dir}/${file}")
    endif()
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "${manifest}: resource ${id} names a missing file ${file}")
    endif()
    list(APPEND ids "${id}")
    list(APPEND files "${file}")
  endforeach()
  set(${out_ids} "${ids}" PARENT_SCOPE)
  set(${out_files} "${files}" PARENT_SCOPE)
endfunction()

function(_quorvex_write_resource_cpp dir symbol out)
  _quorvex_read_folder("${dir}" ids files)
  set(body "// Generated from the lists in ${dir}; do not edit.\n")
  string(APPEND body "#include \"framework/platform/Resources.h\"\n\n")
  set(table "")
  list(LENGTH ids count)
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      list(GET ids ${i} id)
      list(GET files ${i} file)
      file(SIZE "${file}" size)
      # The compiler cache sees this text, not the included bytes: the
      # digest makes an edited image a different source.
      file(SHA256 "${file}" digest)
      set(name "${symbol}_${i}")
      string(APPEND body "// ${digest}\n")
      string(APPEND body "__asm__(\".section .rodata\\n.balign 16\\n.globl ${name}\\n.hidden ${name}\\n${name}:\\n.incbin \\\"${file}\\\"\\n.previous\");\n")
      string(APPEND body "extern \"C\" const unsigned char ${name}[${size}];\n")
      string(APPEND table "    {${id}, \"PNG\", ${name}, ${size}},\n")
    endforeach()
  endif()
  string(APPEND body "\n")
  if(count GREATER 0)
    string(APPEND body "extern \"C\" const vexil::ResourceEntry quorvex_resource_table[] = {\n${table}};\n")
  else()
    string(APPEND body "extern \"C\" const vexil::ResourceEntry quorvex_resource_table[1] = {{0, nullptr, nullptr, 0}};\n")
  endif()
  string(APPEND body "extern \"C\" const int quorvex_resource_count = ${count};\n")
  file(WRITE "${out}.tmp" "${body}")
  file(COPY_FILE "${out}.tmp" "${out}" ONLY_IF_DIFFERENT)
  file(REMOVE "${out}.tmp")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  _quorvex_write_resource_cpp("${QUORVEX_DIR}" "${QUORVEX_SYMBOL}" "${QUORVEX_OUTPUT}")
  return()
endif()

set(QUORVEX_RESOURCES_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

function(quorvex_add_resources target dir)
  get_filename_component(dir "${dir}" ABSOLUTE)
  set(manifest "${dir}/resources.txt")
  if(NOT EXISTS "${manifest}")
    message(FATAL_ERROR "quorvex_add_resources: ${manifest} does not exist")
  endif()
  _quorvex_manifests("${dir}" manifests)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manifests})
  _quorvex_read_folder("${dir}" ids files)
  set(gen "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources")

  if(WIN32)
    set(rc "")
    foreach(id file IN ZIP_LISTS ids files)
      string(APPEND rc "${id} PNG \"${file}\"\n")
    endforeach()
    file(CONFIGURE OUTPUT "${gen}.rc" CONTENT "${rc}")
    if(CMAKE_RC_COMPILER)
      set(windres "${CMAKE_RC_COMPILER}")
    else()
      find_program(windres NAMES ${QUORVEX_MINGW_TRIPLE}-windres windres REQUIRED)
    endif()
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      set(format pe-i386)
    else()
      set(format pe-x86-64)
    endif()
    # windres straight to an object file, so the project need not enable
    # the RC language.
    add_custom_command(OUTPUT "${gen}.res.o"
      COMMAND "${windres}" --target=${format} -O coff -i "${gen}.rc" -o "${gen}.res.o"
      DEPENDS "${gen}.rc" ${files}
      COMMENT "Compiling the images of ${target}")
    set_source_files_properties("${gen}.res.o" PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
    target_sources(${target} PRIVATE "${gen}.res.o")
  else()
    string(MAKE_C_IDENTIFIER "quorvex_image_${target}" symbol)
    add_custom_command(OUTPUT "${gen}.cpp"
      COMMAND "${CMAKE_COMMAND}" -DQUORVEX_DIR=${dir} -DQUORVEX_SYMBOL=${symbol}
              -DQUORVEX_OUTPUT=${gen}.cpp -P "${QUORVEX_RESOURCES_SCRIPT}"
      DEPENDS ${manifests} ${files} "${QUORVEX_RESOURCES_SCRIPT}"
      COMMENT "Embedding the images of ${target}")
    target_sources(${target} PRIVATE "${gen}.cpp")
    # The assembler reads the files; a changed image recompiles the table.
    set_source_files_properties("${gen}.cpp" PROPERTIES OBJECT_DEPENDS "${files}")
    target_link_libraries(${target} PRIVATE vexil_platform)
  endif()
endfunction()
