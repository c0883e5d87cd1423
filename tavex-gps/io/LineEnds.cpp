/*
 * Counts line feeds sixteen bytes at a time where x86-64 SSE2 is available, and one by one for the
 * tail or on other targets.
 */
#include "io/LineEnds.h"

#include <algorithm>
#include <cstddef>

#if defined(__SSE2__)
#  include <emmintrin.h>
#endif

namespace TavexGps {

std::uint64_t CountLineEnds(std::string_view iBytes) {
  std::uint64_t count = 0;
  std::size_t at = 0;
#if defined(__SSE2__) && defined(__x86_64__)
  // Each block's matches (0xFF) are subtracted into per-byte counters, which hold up to 255 blocks
  // before they are summed.
  const __m128i lineFeed = _mm_set1_epi8('\n');
  while (iBytes.size() - at >= 16) {
    // With 5000 bytes the first round takes 255 blocks and the second 57; the remaining 8 bytes
    // fall to std::count. A 256th block could wrap a counter to 0.
    const std::size_t blocks = std::min<std::size_t>((iBytes.size() - at) / 16, 255);
    __m128i counters = _mm_setzero_si128();
    for (std::size_t block = 0; block < blocks; ++block, at += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(iBytes.data() + at));
      counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(bytes, lineFeed));
    }
    // Adds up the eight counters of each half; the two sums are then added.
    const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
    count += static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
             static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
#endif
  return count +
         static_cast<std::uint64_t>(std::count(iBytes.begin() + static_cast<std::ptrdiff_t>(at), iBytes.end(), '\n'));
}

}  // namespace TavexGps
