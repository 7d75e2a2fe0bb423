/*
 * Reads a program's version record from disk through base::ReadPeVersion, fed by an adapter over
 * InputFile. PeVersionMemo objects form a per-thread stack through current_memo: each pushes
 * itself when built and restores the previous one when destroyed, so they must end in reverse
 * order of creation.
 */
#include "platform/pe_version_file.h"

#include <memory>

#include "platform/file_io.h"

namespace platform {
namespace {

class InputFileSource : public base::ByteSource {
 public:
  explicit InputFileSource(InputFile& file) : file_(file) {}
  uint64_t Size() const override { return file_.info().size; }
  size_t ReadAt(void* out, size_t length, uint64_t offset) override { return file_.ReadAt(out, length, offset); }

 private:
  InputFile& file_;
};

thread_local PeVersionMemo* current_memo = nullptr;

std::optional<base::PeVersion> ReadFromDisk(const std::string& path) {
  Status why;
  const std::unique_ptr<InputFile> file = InputFile::Open(path, why);
  if (!file) return std::nullopt;
  InputFileSource source(*file);
  return base::ReadPeVersion(source);
}

}  // namespace

PeVersionMemo::PeVersionMemo() : previous_(current_memo) { current_memo = this; }

PeVersionMemo::~PeVersionMemo() { current_memo = previous_; }

std::optional<base::PeVersion> ReadPeVersion(const std::string& path) {
  if (!current_memo) return ReadFromDisk(path);
  // Only the innermost memo is consulted. A miss stores its answer, failed reads included, so a
  // missing file is not looked up again.
  auto [it, made] = current_memo->versions_.try_emplace(path);
  if (made) it->second = ReadFromDisk(path);
  return it->second;
}

}  // namespace platform
