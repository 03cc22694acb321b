# tarvoline_module(NAME DIR [DEPS ...] [INCLUDES dir ...]): a static library of every .cpp/.c
# in DIR. Sources are globbed so that a new file pair needs no edit here.
function(tarvoline_module name dir)
  cmake_parse_arguments(ARG "" "" "INCLUDES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c)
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
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE TARVOLINE_PROJECT_DIR="${CMAKE_SOURCE_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null")
endfunction()
