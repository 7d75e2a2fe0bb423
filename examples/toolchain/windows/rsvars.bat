@echo off
rem A stand-in for the product's build script on machines without the real
rem compiler, called as the real one: rsvars.bat Release <project>.dproj, in
rem the project's folder. The simulated compiler beside it does the work;
rem its exit status is the script's.
"%~dp0simcomp.exe" %*
exit /b %errorlevel%
