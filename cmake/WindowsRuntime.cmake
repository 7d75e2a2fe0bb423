# The DLLs a cross-built program with windows loads besides the system's:
# the C++ runtime's (beside the compiler) and Qt's, and Qt's plugins. Sets
# WINDOWS_RUNTIME_DLLS, WINDOWS_QT_BIN and WINDOWS_QT_PLUGINS for the
# folder users unzip, and runs the tests through a Wine that finds them.
foreach(dll libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "The compiler does not know where ${dll} is")
  endif()
  list(APPEND WINDOWS_RUNTIME_DLLS ${path})
endforeach()
get_target_property(qt_core Qt6::Core IMPORTED_LOCATION_RELEASE)
cmake_path(GET qt_core PARENT_PATH WINDOWS_QT_BIN)
set(WINDOWS_QT_PLUGINS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS})

set(wine_path "")
foreach(path IN LISTS WINDOWS_RUNTIME_DLLS WINDOWS_QT_BIN)
  if(path MATCHES "\\.dll$")
    cmake_path(GET path PARENT_PATH path)
  endif()
  file(REAL_PATH "${path}" path)
  string(REPLACE "/" "\\" path "Z:${path}")
  list(APPEND wine_path "${path}")
endforeach()
list(REMOVE_DUPLICATES wine_path)
list(JOIN wine_path ";" WINE_DLL_PATH)
file(REAL_PATH "${WINDOWS_QT_PLUGINS}" WINDOWS_QT_PLUGINS)

# The offscreen platform of the window tests takes its fonts from one
# folder: Wine's own (Tahoma, MS Sans Serif, from Debian's fonts-wine) and
# outline fonts for the families Windows has and Wine lacks (Arial's metric
# twin).
file(GLOB fonts /usr/share/wine/fonts/*.ttf /usr/share/fonts/truetype/liberation2/*.ttf
     /usr/share/fonts/truetype/dejavu/*.ttf)
file(COPY ${fonts} DESTINATION ${PROJECT_BINARY_DIR}/fonts)
set(WINE_QT_PLUGINS "Z:${WINDOWS_QT_PLUGINS}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${PROJECT_BINARY_DIR}/wine-run @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run)
