/*
 * Converts text between console programs and ours: on Windows through the OEM code page and wide
 * text, holding back a lead byte cut from its trail byte until the next Feed; elsewhere Feed and
 * Finish pass to the UTF-8 stream decoder and ToConsoleText returns its input unchanged.
 */
#include "platform/console_text.h"

#ifdef _WIN32
#include "platform/windows_api.h"

#include "platform/wide.h"
#endif

namespace platform {

#ifdef _WIN32

std::string ConsoleDecoder::Feed(std::string_view bytes) {
  std::string input = pending_;
  pending_.clear();
  for (char c : bytes)
    if (c != '\0') input += c;
  // A double-byte code page may cut a character between two pieces.
  size_t whole = input.size();
  // Each lead byte skips its trail byte, so a trail byte is never read as a lead; only a lead byte
  // in the last place moves the cut, e.g. 5 bytes ending in one keep 4 and carry 1 into pending_.
  for (size_t i = 0; i < input.size(); ++i) {
    if (IsDBCSLeadByteEx(CP_OEMCP, static_cast<BYTE>(input[i]))) {
      if (i + 1 == input.size()) whole = i;
      ++i;
    }
  }
  pending_ = input.substr(whole);
  input.resize(whole);
  if (input.empty()) return {};
  // Measured by a first call without a buffer, then filled by a second.
  const int n = MultiByteToWideChar(CP_OEMCP, 0, input.data(), static_cast<int>(input.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_OEMCP, 0, input.data(), static_cast<int>(input.size()), wide.data(), n);
  return Narrow(wide);
}

std::string ConsoleDecoder::Finish() {
  std::string rest;
  // The swap empties pending_, so a later Feed starts fresh.
  rest.swap(pending_);
  return base::Windows1252ToUtf8(rest);
}

std::string ToConsoleText(std::string_view utf8) {
  const std::wstring wide = Widen(utf8);
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_OEMCP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_OEMCP, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

#else

std::string ConsoleDecoder::Feed(std::string_view bytes) { return utf8_.Feed(bytes); }

std::string ConsoleDecoder::Finish() { return utf8_.Finish(); }

std::string ToConsoleText(std::string_view utf8) { return std::string(utf8); }

#endif

}  // namespace platform
