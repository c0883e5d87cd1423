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

}  // namespace StandIn
