@echo off
rem The build script for a Windows build machine with Delphi. Copy it beside
rem Tornel.exe and set DELPHI_BIN below. Tornel runs it in each project's
rem folder as
rem     rsvars.bat Release <project file>
rem and judges the build by what it prints and the status it ends with.
rem
rem The Delphi installation has a file of the same name in its bin folder:
rem that one only sets the environment (BDS, FrameworkDir, PATH) and builds
rem nothing, so it cannot be the build script itself. This script calls it
rem and then builds the project with MSBuild.
setlocal

rem The Delphi installation's bin folder; usually
rem C:\Program Files (x86)\Embarcadero\Studio\<version>\bin
set "DELPHI_BIN=C:\Program Files (x86)\Embarcadero\Studio\23.0\bin"

if not exist "%DELPHI_BIN%\rsvars.bat" goto no_delphi
call "%DELPHI_BIN%\rsvars.bat"
msbuild "%~2" /t:Build /p:Config=%~1 /p:Platform=Win32 /nologo /v:minimal
exit /b %errorlevel%

:no_delphi
echo rsvars.bat: error : no existe "%DELPHI_BIN%\rsvars.bat"; corrija DELPHI_BIN en "%~f0"
exit /b 1
