# savers_tests(NAME DIR LIBS...): one test program from every *_test.cpp under DIR.
function(savers_tests name dir)
  if(SAVERS_FUZZ)
    return()  # a fuzz build makes only the fuzz targets' libraries
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest_main GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Every test runs headless on the virtual clock and finds the built programs; the
  # variables go through `env`, since a test's ENVIRONMENT property keeps only one.
  set(run_env "env;SAVERS_BACKEND=headless;SAVERS_CLOCK=virtual;SAVERS_BIN=${CMAKE_BINARY_DIR}/bin")
  if(SAVERS_SANITIZE)
    list(APPEND run_env "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp")
  endif()
  # Temporary roots go to memory where the machine has it: every settings write is
  # flushed to disk, which would make the settings-heavy tests slow.
  if(IS_DIRECTORY /dev/shm)
    list(APPEND run_env "TMPDIR=/dev/shm")
  endif()
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${run_env}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# savers_sources(VAR DIR...): the sources under the given folders but the tests and
# fuzz targets (*_test.cpp, *_fuzz.cpp).
function(savers_sources var)
  set(all)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND all ${s})
  endforeach()
  list(FILTER all EXCLUDE REGEX "_(test|fuzz)\\.cpp$")
  set(${var} ${all} PARENT_SCOPE)
endfunction()

# savers_library(NAME [SHARED] DIR...): a library of the sources under the folders
# (an empty one while a folder has no sources yet); static unless SHARED is given.
function(savers_library name)
  set(kind STATIC)
  set(dirs ${ARGN})
  if(dirs AND "${ARGV1}" STREQUAL "SHARED")
    # Fuzz targets link everything into one program, whose sanitizer run time the
    # libraries could not see when shared.
    if(NOT SAVERS_FUZZ)
      set(kind SHARED)
    endif()
    list(POP_FRONT dirs)
  endif()
  savers_sources(src ${dirs})
  if(NOT src)
    set(src ${CMAKE_BINARY_DIR}/empty_${name}.cpp)
    # Written only when missing or different, so a configure does not make it new.
    file(CONFIGURE OUTPUT ${src} CONTENT "// no sources yet\n")
  endif()
  add_library(${name} ${kind} ${src})
  if(kind STREQUAL "SHARED")
    # Every symbol must resolve inside the library or the layers it links; calls
    # inside the library bind to it directly, as they would in a static one.
    target_link_options(${name} PRIVATE -Wl,--no-undefined -Wl,-Bsymbolic-functions)
    target_compile_options(${name} PRIVATE -fno-semantic-interposition)
  endif()
endfunction()

# savers_embed(OUT FILE SYMBOL): writes a source that defines the bytes of FILE as
# `const unsigned char SYMBOL[]` and its length as `const unsigned SYMBOLSize`.
function(savers_embed out file symbol)
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" hex_len)
  math(EXPR size "${hex_len} / 2")
  string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
  get_filename_component(fname ${file} NAME)
  file(WRITE ${out}.tmp "// Generated at build time from ${fname}.\n"
    "extern const unsigned char ${symbol}[];\nextern const unsigned ${symbol}Size;\n"
    "const unsigned char ${symbol}[] = {${bytes}0};\nconst unsigned ${symbol}Size = ${size};\n")
  file(COPY_FILE ${out}.tmp ${out} ONLY_IF_DIFFERENT)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
endfunction()

# savers_program(NAME OUTPUT file [ENTRY main.cpp] [EMBED file symbol ...] [LINK lib ...])
# One program from the folder of the calling CMakeLists.txt: every source but the entry
# and the tests goes into the object library NAME_core (its folder is its include folder), the
# entry becomes the program under its own file name in bin/, each EMBED file is
# compiled in as bytes, and the *_test.cpp files become NAME_tests (linked to the core,
# with the program and the preview host built first and the folder known as
# PROGRAM_SOURCE_DIR).
function(savers_program name)
  cmake_parse_arguments(P "" "OUTPUT;ENTRY" "EMBED;LINK" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT P_ENTRY)
    set(P_ENTRY main.cpp)
  endif()
  savers_sources(src ${dir})
  list(REMOVE_ITEM src ${dir}/${P_ENTRY})
  while(P_EMBED)
    list(POP_FRONT P_EMBED file symbol)
    set(gen ${CMAKE_CURRENT_BINARY_DIR}/embed_${symbol}.cpp)
    savers_embed(${gen} ${dir}/${file} ${symbol})
    list(APPEND src ${gen})
  endwhile()
  if(NOT src)
    set(src ${CMAKE_CURRENT_BINARY_DIR}/empty_${name}.cpp)
    # Written only when missing or different, so a configure does not make it new.
    file(CONFIGURE OUTPUT ${src} CONTENT "// no sources yet\n")
  endif()
  add_library(${name}_core OBJECT ${src})
  target_include_directories(${name}_core PUBLIC ${dir})
  target_link_libraries(${name}_core PUBLIC platform ${P_LINK})

  add_executable(${name} ${dir}/${P_ENTRY})
  target_link_libraries(${name} PRIVATE ${name}_core)
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${P_OUTPUT} SUFFIX "")

  savers_tests(${name}_tests ${dir} ${name}_core plat_testing)
  if(TARGET ${name}_tests)
    target_compile_definitions(${name}_tests PRIVATE PROGRAM_SOURCE_DIR="${dir}")
    add_dependencies(${name}_tests ${name})
    # Tests on a real display (Xvfb) start the foreign host window of a preview.
    if(TARGET x11_host)
      add_dependencies(${name}_tests x11_host)
    endif()
  endif()
endfunction()

# savers_dll(NAME OUTPUT file [LINK lib ...]): a library that programs load or link
# (brx.dll), built from the calling folder's sources but the tests as a shared object
# under its own file name in bin/. It links the platform's shared layers, so it works
# on the same screen, handles, clock and event log as the program that loads it. Its
# folder is its include folder; the *_test.cpp files become NAME_tests.
function(savers_dll name)
  cmake_parse_arguments(P "" "OUTPUT" "LINK" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  savers_sources(src ${dir})
  add_library(${name} SHARED ${src})
  target_include_directories(${name} PUBLIC ${dir})
  target_link_libraries(${name} PUBLIC plat_user ${P_LINK})
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${P_OUTPUT} PREFIX "" SUFFIX "")
  savers_tests(${name}_tests ${dir} ${name} plat_testing)
  if(TARGET ${name}_tests)
    target_compile_definitions(${name}_tests PRIVATE PROGRAM_SOURCE_DIR="${dir}")
  endif()
endfunction()
