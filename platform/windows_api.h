// Inside platform/ only, on Windows: windows.h without what would clash with
// our own names (its A/W macros DeleteFile, CopyFile and GetFileAttributes
// would rename platform's functions of those names).
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#undef DeleteFile
#undef CopyFile
#undef GetFileAttributes
