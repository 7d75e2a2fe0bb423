#include "platform/own_paths.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/paths.h"

namespace platform {
namespace {

TEST(OwnPaths, SiblingFilesAreNamedAfterTheExecutable) {
  std::string exe = ExecutablePath();
  ASSERT_TRUE(FileExists(exe));
  EXPECT_EQ(ExtractFileName(exe), std::string("platform_test") + kExecutableSuffix);
  EXPECT_EQ(ExecutableDir(), ExtractFilePath(exe));
  // Named after the program without its extension, where it has one.
  EXPECT_EQ(SiblingFile(".xml"), ExecutableDir() + "platform_test.xml");
  EXPECT_EQ(SiblingFile("_cdsProjProp.xml"), ExecutableDir() + "platform_test_cdsProjProp.xml");
}

}  // namespace
}  // namespace platform
