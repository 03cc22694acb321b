# tarvoline_module(NAME DIR [DEPS ...] [INCLUDES dir ...]): a static library of every .cpp/.c
# in DIR. Sources are globbed so that a new file pair needs no edit here. A back-end for one
# platform ends in _desktop or _web and is built only there.
function(tarvoline_platform_sources out)
  if(EMSCRIPTEN)
    list(FILTER ${out} EXCLUDE REGEX "_desktop(_test)?\\.(cpp|c)$")
  else()
    list(FILTER ${out} EXCLUDE REGEX "_web(_test)?\\.(cpp|c)$")
  endif()
  set(${out} ${${out}} PARENT_SCOPE)
endfunction()

function(tarvoline_module name dir)
  cmake_parse_arguments(ARG "" "" "INCLUDES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c)
  tarvoline_platform_sources(sources)
  if(sources)
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${CMAKE_SOURCE_DIR})
  if(ARG_INCLUDES)
    # Third-party headers: their warnings are not ours to fix.
    target_include_directories(${name} SYSTEM ${scope} ${ARG_INCLUDES})
  endif()
  target_link_libraries(${name} ${scope} ${ARG_UNPARSED_ARGUMENTS})
endfunction()

# tarvoline_test(NAME DIR [DEPS ...]): one GoogleTest program of every .cpp in DIR, registered
# with CTest test by test. Tests that need a display skip themselves when there is none.
function(tarvoline_test name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  tarvoline_platform_sources(sources)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE TARVOLINE_PROJECT_DIR="${CMAKE_SOURCE_DIR}")
  if(EMSCRIPTEN)
    # One test per suite, run by node in the project folder. The coroutines need wasm tail
    # calls, which Debian's node 18 runs only when asked.
    target_link_options(${name} PRIVATE -sALLOW_MEMORY_GROWTH=1 -sNODERAWFS=1 -sEXIT_RUNTIME=1)
    add_test(NAME ${name} COMMAND node --experimental-wasm-return_call --no-experimental-fetch $<TARGET_FILE:${name}>
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    return()
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null")
endfunction()
