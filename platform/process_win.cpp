// Starting programs on Windows. The build script is a batch file, which only
// cmd.exe runs: it is started as cmd.exe /d /s /c "<script> <arguments>",
// each part quoted, so folders with blanks survive.
#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <vector>

#include "platform/process.h"
#include "base/strings.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/wide.h"
#include "platform/windows_api.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
constexpr DWORD kPumpIntervalMs = 100;
constexpr DWORD kIdleWaitMs = 10;
constexpr DWORD kChunk = 64 * 1024;
// The child's pipe holds this much before it has to wait for us.
constexpr DWORD kPipeSize = 256 * 1024;
// One pass reads at most this much, so the pump runs during a flood too.
constexpr size_t kPassLimit = 1024 * 1024;
// After the child's end, what it left in the pipe is read up to this much;
// a grandchild that keeps the pipe open and writing cannot hold us.
constexpr size_t kDrainLimit = 2 * 1024 * 1024;

class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  HANDLE* out() { return &h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  void Close() {
    if (valid()) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_;
};

Status LastError() { return Status::FromSystem(static_cast<int>(GetLastError())); }

// One argument as the C runtime of the started program reads it back.
std::wstring Quote(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
    } else if (c == L'"') {
      out.append(backslashes * 2 + 1, L'\\');
      backslashes = 0;
    } else {
      backslashes = 0;
    }
    out += c;
  }
  out.append(backslashes, L'\\');
  return out + L"\"";
}

bool IsBatchFile(const std::string& program) {
  const std::string upper = base::UpperCase(program);
  return upper.ends_with(".BAT") || upper.ends_with(".CMD");
}

std::wstring CommandInterpreter() {
  wchar_t buf[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"ComSpec", buf, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::wstring(buf, n) : std::wstring(L"cmd.exe");
}

// The application to start and its command line.
struct CommandLine {
  std::wstring application;
  std::wstring line;
};

CommandLine Build(const std::string& program, const std::vector<std::string>& args) {
  if (!IsBatchFile(program)) {
    std::wstring line = Quote(Widen(program));
    for (const std::string& a : args) line += L" " + Quote(Widen(a));
    return {Widen(program), line};
  }
  // cmd.exe runs in the child's folder: a relative script is meant from ours.
  std::wstring line = Quote(Widen(NativePath(ExpandFileName(program))));
  for (const std::string& a : args) line += L" " + Quote(Widen(a));
  // /s takes the outer quotes off and keeps the rest as written; /d skips
  // the AutoRun commands a user may have set for cmd.exe.
  return {CommandInterpreter(), L"cmd.exe /d /s /c \"" + line + L"\""};
}

HANDLE NullInput() {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Reads what the pipe holds now, at most limit bytes; false once it is
// broken (every writer gone).
bool ReadAvailable(HANDLE pipe, std::vector<char>& buf, size_t limit,
                   const std::function<void(std::string_view)>& on_output, size_t& total) {
  while (total < limit) {
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return false;
    if (available == 0) return true;
    DWORD got = 0;
    if (!ReadFile(pipe, buf.data(), std::min<DWORD>(available, kChunk), &got, nullptr)) return false;
    total += got;
    if (got > 0 && on_output) on_output(std::string_view(buf.data(), got));
  }
  return true;
}

}  // namespace

CaptureResult RunCaptured(const std::string& program, const std::vector<std::string>& args,
                          const std::string& working_dir,
                          const std::function<void(std::string_view bytes)>& on_output,
                          const std::function<void()>& pump) {
  CaptureResult result;
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  Handle read_end, write_end;
  if (!CreatePipe(read_end.out(), write_end.out(), &sa, kPipeSize)) {
    result.start = LastError();
    return result;
  }
  SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, 0);
  Handle null_input(NullInput());
  if (!null_input.valid()) {
    result.start = LastError();
    return result;
  }

  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  si.StartupInfo.wShowWindow = SW_HIDE;
  si.StartupInfo.hStdInput = null_input.get();
  si.StartupInfo.hStdOutput = write_end.get();
  si.StartupInfo.hStdError = write_end.get();
  // The child inherits these two handles only: builds started at the same
  // time from other threads must not get each other's pipes.
  HANDLE inherited[] = {null_input.get(), write_end.get()};
  SIZE_T list_size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
  std::vector<char> list_buffer(list_size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_buffer.data());
  const bool listed = list_size > 0 && InitializeProcThreadAttributeList(list, 1, 0, &list_size) &&
                      UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                                sizeof inherited, nullptr, nullptr);
  if (listed) si.lpAttributeList = list;
  // cmd.exe would start and only say so in the output: a missing batch file
  // fails to start like a missing program.
  if (IsBatchFile(program) && !FileExists(program)) {
    if (listed) DeleteProcThreadAttributeList(list);
    result.start = Status::FromSystem(ERROR_FILE_NOT_FOUND);
    return result;
  }
  PROCESS_INFORMATION pi{};
  CommandLine command = Build(program, args);
  const std::wstring folder = Widen(working_dir);
  const BOOL created = CreateProcessW(
      command.application.c_str(), command.line.data(), nullptr, nullptr, TRUE,
      CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | (listed ? EXTENDED_STARTUPINFO_PRESENT : 0), nullptr,
      working_dir.empty() ? nullptr : folder.c_str(), &si.StartupInfo, &pi);
  const DWORD create_error = GetLastError();
  if (listed) DeleteProcThreadAttributeList(list);
  if (!created) {
    result.start = Status::FromSystem(static_cast<int>(create_error));
    return result;
  }
  Handle process(pi.hProcess), thread(pi.hThread);
  // Only the child may hold the write end, or the pipe would never break.
  write_end.Close();
  null_input.Close();

  std::vector<char> buf(kChunk);
  auto last_pump = Clock::now();
  bool pipe_open = true;
  while (true) {
    // The check for the end comes first: the pass that sees it still reads
    // what the child left behind.
    const bool ended = WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
    size_t got = 0;
    if (pipe_open) pipe_open = ReadAvailable(read_end.get(), buf, kPassLimit, on_output, got);
    if (ended) break;
    if (pump && Clock::now() - last_pump >= std::chrono::milliseconds(kPumpIntervalMs / 2)) {
      pump();
      last_pump = Clock::now();
    }
    // A pipe cannot be waited on with the process, so an idle child is
    // looked at again shortly; a talkative one is read without pause.
    if (got == 0) WaitForSingleObject(process.get(), kIdleWaitMs);
  }
  size_t drained = 0;
  if (pipe_open) ReadAvailable(read_end.get(), buf, kDrainLimit, on_output, drained);
  DWORD code = 0;
  result.exit_code = GetExitCodeProcess(process.get(), &code) ? static_cast<int>(code) : -1;
  return result;
}

Status StartDetached(const std::string& program, const std::vector<std::string>& args) {
  Handle null_input(NullInput());
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = null_input.get();
  si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  CommandLine command = Build(program, args);
  if (!CreateProcessW(command.application.c_str(), command.line.data(), nullptr, nullptr, TRUE,
                      CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &si,
                      &pi))
    return LastError();
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return {};
}

Status OpenWithDefaultProgram(const std::string& path) {
  const std::wstring file = Widen(NativePath(path));
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // No system box on failure: the caller shows its own, naming the file.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = file.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) return LastError();
  return {};
}

// Windows has no signal for a closed pipe: a failed write just fails.
void KeepRunningWhenOutputCloses() {}

namespace {
UINT g_console_output_cp = 0;
void RestoreConsoleOutputCp() { SetConsoleOutputCP(g_console_output_cp); }
}  // namespace

void UseUtf8Text(int& argc, char**& argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide) {
    static std::vector<std::string> storage;
    static std::vector<char*> pointers;
    storage.clear();
    for (int i = 0; i < count; ++i) storage.push_back(Narrow(wide[i]));
    LocalFree(wide);
    pointers.clear();
    for (std::string& arg : storage) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    argc = count;
    argv = pointers.data();
  }
  // Only a console has a code page to set; a pipe or file gets the UTF-8
  // bytes as they are. The user's console gets its own code page back.
  DWORD mode = 0;
  if (GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) ||
      GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) {
    g_console_output_cp = GetConsoleOutputCP();
    if (g_console_output_cp != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) std::atexit(RestoreConsoleOutputCp);
  }
}

}  // namespace platform
