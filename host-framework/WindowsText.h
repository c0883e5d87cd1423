#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace StandIn {

// A UTF-8 path as Windows file names hold it: UTF-16. Empty when the text is no valid UTF-8.
inline std::wstring WidePath(const std::string& iPath) {
  if (iPath.empty()) return {};
  const int size = static_cast<int>(iPath.size());
  const int wideSize = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, iPath.data(), size, nullptr, 0);
  if (wideSize <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, iPath.data(), size, wide.data(), wideSize);
  return wide;
}

// Appends iLength UTF-16 units of iText to oText as UTF-8.
inline void AppendUtf8(const wchar_t* iText, std::size_t iLength, std::string& oText) {
  if (iLength == 0) return;
  const int length = static_cast<int>(iLength);
  const int size = WideCharToMultiByte(CP_UTF8, 0, iText, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return;
  const std::size_t start = oText.size();
  oText.resize(start + static_cast<std::size_t>(size));
  WideCharToMultiByte(CP_UTF8, 0, iText, length, oText.data() + start, size, nullptr, nullptr);
}

// The whole path of a file named in UTF-8, with the system's separators; empty when it has none.
inline std::wstring FullWidePath(const std::string& iPath) {
  const std::wstring path = WidePath(iPath);
  if (path.empty()) return {};
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return {};
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return {};
  full.resize(length);
  return full;
}

// A UTF-8 path as the file functions take it: whole, and in the \\?\ form when it is too long for
// MAX_PATH, which no setting of the system can lift then. Empty when the text is no path.
inline std::wstring FilePath(const std::string& iPath) {
  std::wstring full = FullWidePath(iPath);
  // Room for the names of the temporary files made beside a file.
  constexpr std::size_t kShortEnough = MAX_PATH - 64;
  if (full.size() < kShortEnough || full.starts_with(L"\\\\?\\")) return full;
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// The system's own words for a Windows error code, in UTF-8, without the full stop and line end
// that end them.
inline std::string SystemErrorText(DWORD iError) {
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, iError, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message;
  if (length > 0 && text != nullptr) AppendUtf8(text, length, message);
  LocalFree(text);
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return message.empty() ? "system error " + std::to_string(iError) : message;
}

}  // namespace StandIn
