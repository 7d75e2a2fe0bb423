// Where a project's build writes its compiled units, as a key that two
// builds share exactly when they would write the same folder: simultaneous
// builds of one folder spoil each other's unit files.
#pragma once

#include <string>
#include <vector>

namespace tornel {

// Every DCC_DcuOutput the project file names, in any group (a group that
// does not apply only makes the answer more careful), with $(Platform) as
// Win32 and $(Config) as Release, resolved against the project's folder,
// without regard to case. A project that names none writes its units beside
// their sources, wherever those are: it answers the one empty key, shared by
// all such projects. A project file that cannot be read answers the empty
// key too.
std::vector<std::string> UnitFolders(const std::string& dproj_path);

}  // namespace tornel
