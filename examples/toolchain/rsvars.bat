#!/bin/sh
# A stand-in for the product's build script on machines without the real
# compiler, called as the real one: rsvars.bat Release <project>.dproj, in
# the project's folder. The simulated compiler beside it does the work; see
# simcomp.cpp. On Windows its twin is windows/rsvars.bat, a batch file.
exec "$(dirname "$0")/simcomp" "$@"
