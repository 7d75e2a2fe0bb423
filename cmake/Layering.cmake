# Folders point one way: a folder may include from itself and from the
# folders it names, nothing else of this project. Checked when CMake runs,
# so an upward include is a build error.
#
#   check_layering(ALLOW platform app paquel/checks)
#
# checks every source and header of the current folder; the folder itself is
# always allowed, and so are system headers (<...>). Tests and the
# screenshot programs may also use the fixtures of testsupport/.
function(check_layering)
  cmake_parse_arguments(ARG "" "" "ALLOW" ${ARGN})
  file(RELATIVE_PATH here ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(allowed ${here} ${ARG_ALLOW})
  file(GLOB sources ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(source ${sources})
    set(may_use ${allowed})
    if(source MATCHES "(_test|screenshots_main)\\.cpp$")
      list(APPEND may_use testsupport)
    endif()
    file(STRINGS ${source} includes REGEX "^#include \"")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
      get_filename_component(folder ${included} DIRECTORY)
      list(FIND may_use "${folder}" at)
      if(at EQUAL -1)
        file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${source})
        message(FATAL_ERROR "${name} includes \"${included}\", outside what ${here} may use: ${may_use}")
      endif()
    endforeach()
  endforeach()
endfunction()
