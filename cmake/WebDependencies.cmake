# The browser build (emscripten): the same target names as the desktop's packages, made of
# emscripten's own libraries. Debian's header-only libraries come in through a folder of symlinks,
# never through /usr/include itself (it would shadow the browser's C library).
# clang's -Wshadow also flags enumerators that share a name with a namespace-level constant (a
# case g++ accepts, and the desktop gate is g++'s): a warning here, not an error.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-error=shadow>)

# emscripten's link step runs node scripts that need Debian's acorn: every link finds it, however
# the build is started.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "env NODE_PATH=/usr/share/nodejs")

set(web_include ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${web_include})
foreach(entry nlohmann tiny_gltf.h stb)
  if(NOT EXISTS ${web_include}/${entry})
    file(CREATE_LINK /usr/include/${entry} ${web_include}/${entry} SYMBOLIC)
  endif()
endforeach()
set(STB_INCLUDE_DIR ${web_include}/stb)
set(TINYGLTF_INCLUDE_DIR ${web_include})

function(tarvoline_web_target name)
  cmake_parse_arguments(ARG "" "" "INCLUDES;COMPILE;LINK" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(ARG_INCLUDES)
    target_include_directories(${name} SYSTEM INTERFACE ${ARG_INCLUDES})
  endif()
  if(ARG_COMPILE)
    target_compile_options(${name} INTERFACE ${ARG_COMPILE})
  endif()
  if(ARG_LINK)
    target_link_options(${name} INTERFACE ${ARG_LINK})
  endif()
endfunction()

tarvoline_web_target(Threads::Threads)
tarvoline_web_target(OpenGL::GL)
tarvoline_web_target(PkgConfig::EPOXY INCLUDES ${CMAKE_SOURCE_DIR}/web/include
                     LINK -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
tarvoline_web_target(PkgConfig::GLFW LINK -sUSE_GLFW=3)
tarvoline_web_target(PkgConfig::OPENAL INCLUDES ${CMAKE_SOURCE_DIR}/web/include LINK -lopenal)
tarvoline_web_target(PkgConfig::VORBIS)
tarvoline_web_target(PkgConfig::MPG123)
tarvoline_web_target(PkgConfig::CURL LINK -sFETCH=1)
tarvoline_web_target(nlohmann_json::nlohmann_json INCLUDES ${web_include}
                     COMPILE -DJSON_NOEXCEPTION=1)

# GoogleTest from Debian's sources, built with em++ for the headless suites under node.
if(TARVOLINE_TESTS)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(lib gtest gtest_main gmock)
    target_compile_options(${lib} PRIVATE -w)
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
endif()
