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
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "env;SAVERS_BACKEND=headless;SAVERS_CLOCK=virtual;SAVERS_BIN=${CMAKE_BINARY_DIR}/bin")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# savers_sources(VAR DIR...): the non-test sources under the given folders.
function(savers_sources var)
  set(all)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND all ${s})
  endforeach()
  list(FILTER all EXCLUDE REGEX "_test\\.cpp$")
  set(${var} ${all} PARENT_SCOPE)
endfunction()

# savers_library(NAME DIR...): a static library of the sources under the folders
# (an empty one while a folder has no sources yet).
function(savers_library name)
  savers_sources(src ${ARGN})
  if(NOT src)
    set(src ${CMAKE_BINARY_DIR}/empty_${name}.cpp)
    file(WRITE ${src} "// no sources yet\n")
  endif()
  add_library(${name} STATIC ${src})
endfunction()
