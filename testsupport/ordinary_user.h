// Runs a piece of a test with the rights of an ordinary user. The suite often
// runs as root, where permissions stop neither reading nor writing; the
// cases that depend on them fork and drop to nobody first.
#pragma once

#include <functional>
#include <string>

namespace testsupport {

// Runs f in a child process as nobody (as the current user when that is not
// root) and answers the text f returned; "cannot become nobody" when the
// rights could not be dropped. Folders f must reach need to be open to
// others.
std::string AsOrdinaryUser(const std::function<std::string()>& f);

}  // namespace testsupport
