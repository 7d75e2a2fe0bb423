# The folder users unzip on Windows (cmake --install into it; see
# scripts/package-windows.sh): both programs, the DLLs and plugins their
# windows load, Qt's Spanish, the Delphi build script, a sample Paquel.ini
# and LEEME.txt. The package script checks that nothing else is needed.
install(TARGETS Tornel Paquel RUNTIME DESTINATION .)
install(FILES ${WINDOWS_RUNTIME_DLLS} DESTINATION .)
foreach(module Core Gui Widgets PrintSupport)
  install(FILES ${WINDOWS_QT_BIN}/Qt6${module}.dll DESTINATION .)
endforeach()
install(FILES ${WINDOWS_QT_PLUGINS}/platforms/qwindows.dll DESTINATION platforms)
install(FILES ${WINDOWS_QT_PLUGINS}/styles/qwindowsvistastyle.dll DESTINATION styles)
install(FILES ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}/qtbase_es.qm DESTINATION translations)
install(FILES ${PROJECT_SOURCE_DIR}/examples/toolchain/delphi/rsvars.bat
              ${PROJECT_SOURCE_DIR}/deploy/windows/LEEME.txt
              ${PROJECT_SOURCE_DIR}/deploy/windows/Paquel.ini
        DESTINATION .)
