#pragma once

#include <cstdint>

// Status values of the host's operations: negative is failure, anything else success.
using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

constexpr bool KELSucceeded(HRESULT iStatus) { return iStatus >= 0; }
