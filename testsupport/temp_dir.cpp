/*
 * Makes and removes per-test scratch folders and converts between UTF-8 strings and filesystem
 * paths; paths go to the standard library through FsPath and come back through Utf8. TempDir picks
 * an unused folder under the system temp folder when constructed. Path, Write and MakeDir build
 * native paths below it, and the destructor grants owner permissions throughout before removing
 * the tree.
 */
#include "testsupport/temp_dir.h"


#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/paths.h"

namespace fs = std::filesystem;

namespace testsupport {

fs::path FsPath(std::string_view utf8) {
  // Reinterpreting the bytes as char8_t makes the path read them as UTF-8 rather than in the
  // system's narrow encoding.
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  // The name joins a clock stamp reduced mod 1000000007 with a counter shared by every instance;
  // create_directory answers false when the name exists, so up to 100 names are tried before
  // throwing.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate =
        fs::temp_directory_path() /
        ("tornel-test-" + std::to_string(stamp % 1000000007) + "-" + std::to_string(counter++));
    if (fs::create_directory(candidate)) {
      path_ = Utf8(candidate);
      return;
    }
  }
  throw std::runtime_error("cannot make a scratch folder");
}

TempDir::~TempDir() {
  // Errors go to ec, so the destructor does not throw; whatever cannot be removed stays.
  std::error_code ec;
  // Restore write permission so read-only files and folders can go.
  for (auto it = fs::recursive_directory_iterator(FsPath(path_), fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(FsPath(path_), ec);
}

std::string TempDir::Path(std::string_view relative) const {
  return path_ + platform::kPathDelim + platform::NativePath(relative);
}

std::string TempDir::Write(std::string_view relative, std::string_view bytes) const {
  std::string full = Path(relative);
  fs::create_directories(FsPath(full).parent_path());
  std::ofstream out(FsPath(full), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + full);
  return full;
}

std::string TempDir::MakeDir(std::string_view relative) const {
  std::string full = Path(relative);
  fs::create_directories(FsPath(full));
  return full;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(FsPath(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

unsigned ModeOf(const std::string& path) {
  // Masking with 07777 keeps the permission, set-id and sticky bits, for example 0644 for an
  // ordinary file.
  return static_cast<unsigned>(fs::status(FsPath(path)).permissions()) & 07777;
}

std::string TestData(std::string_view name) {
  return Utf8(fs::current_path() / "testdata" / FsPath(name));
}

}  // namespace testsupport
