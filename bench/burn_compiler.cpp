// The stand-in compiler of bench/tornel_bench.sh: "burn_compiler Release
// <project file>" burns BURN_MS milliseconds of processor time (default 50),
// prints BURN_BYTES bytes of compiler-like lines (default a few lines), and
// an error line when the project's name contains BURN_FAIL.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

int main(int argc, char** argv) {
  const std::string project = argc > 2 ? argv[2] : "?";
  const char* ms_text = std::getenv("BURN_MS");
  const char* bytes_text = std::getenv("BURN_BYTES");
  const char* fail = std::getenv("BURN_FAIL");
  const long ms = ms_text ? std::atol(ms_text) : 50;
  const long long bytes = bytes_text ? std::atoll(bytes_text) : 0;

  std::printf("Compilando %s (Release, Win32)\n", project.c_str());
  const std::clock_t until = std::clock() + static_cast<std::clock_t>(ms * CLOCKS_PER_SEC / 1000);
  volatile unsigned long long spin = 0;
  while (std::clock() < until)
    for (int i = 0; i < 10000; ++i) spin = spin * 6364136223846793005ULL + 1442695040888963407ULL;

  std::string line = "  [dcc32 Hint] H2077 Value assigned to 'Campo' never used in " + project + "\n";
  for (long long sent = 0; sent < bytes; sent += static_cast<long long>(line.size()))
    std::fwrite(line.data(), 1, line.size(), stdout);
  if (fail && *fail && project.find(fail) != std::string::npos) {
    std::printf("U%s.pas(12): error E2003: Undeclared identifier: 'FALLA'\n", project.c_str());
    std::printf("Compilación fallida: %s\n", project.c_str());
    return 1;
  }
  std::printf("Compilación correcta: %s\n", project.c_str());
  return 0;
}
