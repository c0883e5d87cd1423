/*
 * Marks where '<', '>' and the two quote characters stand in a block of 64 bytes, as four masks in
 * which bit i stands for byte i. FindMarkupBytes takes the block at an offset, pads a short one
 * and hands it to the AVX2 code where the processor has it, else to the SSE2 code or a plain loop,
 * whichever was built. FindMarkupBytesBy runs the way its caller names instead.
 */
#include "xml/MarkupBytes.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#  include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#  define TAVEX_HAS_AVX2_PATH 1
#  include <immintrin.h>
#endif

namespace TavexGps {

namespace {

MarkupBytes FindInBlock(const char* iBlock) {
  MarkupBytes found;
#if defined(__SSE2__)
  const __m128i open = _mm_set1_epi8('<');
  const __m128i close = _mm_set1_epi8('>');
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i apostrophe = _mm_set1_epi8('\'');
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(iBlock + 16 * part));
    // Each part gives 16 bits, shifted to their place in the block: a '<' at byte 35 is bit 3 of
    // part 2, and 3 + 32 makes it bit 35.
    const auto bits = [&](__m128i iWanted) {
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, iWanted))))
             << (16 * part);
    };
    found.Open |= bits(open);
    found.Close |= bits(close);
    found.Quote |= bits(quote);
    found.Apostrophe |= bits(apostrophe);
  }
#else
  for (std::size_t i = 0; i < 64; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (iBlock[i] == '<') found.Open |= bit;
    if (iBlock[i] == '>') found.Close |= bit;
    if (iBlock[i] == '"') found.Quote |= bit;
    if (iBlock[i] == '\'') found.Apostrophe |= bit;
  }
#endif
  return found;
}

#if defined(TAVEX_HAS_AVX2_PATH)
// The attribute allows AVX2 in this function even when the rest is built without it, so it may be
// called only after HasAvx2 has returned true.
__attribute__((target("avx2"))) MarkupBytes FindInBlockAvx2(const char* iBlock) {
  MarkupBytes found;
  const __m256i open = _mm256_set1_epi8('<');
  const __m256i close = _mm256_set1_epi8('>');
  const __m256i quote = _mm256_set1_epi8('"');
  const __m256i apostrophe = _mm256_set1_epi8('\'');
  for (int part = 0; part < 2; ++part) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(iBlock + 32 * part));
    const auto bits = [&](__m256i iWanted) __attribute__((target("avx2"))) {
      // The mask comes as a signed int, negative when byte 31 matches; without the cast to 32
      // unsigned bits, widening it would set bits 32 to 63 too.
      return static_cast<std::uint64_t>(
                 static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, iWanted))))
             << (32 * part);
    };
    found.Open |= bits(open);
    found.Close |= bits(close);
    found.Quote |= bits(quote);
    found.Apostrophe |= bits(apostrophe);
  }
  return found;
}

bool HasAvx2() {
  // Needed because kFindInBlock is initialized before main, perhaps before the runtime has looked
  // up the processor's features.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

// Chosen once, before main: the cutting thread builds a mask set for every 64 bytes it reads.
const auto kFindInBlock = HasAvx2() ? FindInBlockAvx2 : FindInBlock;
#else
constexpr auto kFindInBlock = FindInBlock;
#endif

}  // namespace

// iAt must not exceed iBytes.size(), or the subtraction wraps round. At 128 of 150 bytes, count is
// 22 and the upper 42 bits stay zero.
MarkupBytes FindMarkupBytes(std::string_view iBytes, std::size_t iAt) {
  const std::size_t count = std::min<std::size_t>(iBytes.size() - iAt, 64);
  if (count == 64) return kFindInBlock(iBytes.data() + iAt);
  // A zero byte is none of those looked for, so the padding sets no bit.
  char tail[64] = {};
  // An empty view may hold a null pointer, which memcpy must not get even for no bytes.
  if (count > 0) std::memcpy(tail, iBytes.data() + iAt, count);
  return kFindInBlock(tail);
}

// iBlock must have 64 readable bytes, as nothing is padded here; on false, oFound is left as it
// was.
bool FindMarkupBytesBy(int iWay, const char* iBlock, MarkupBytes& oFound) {
  if (iWay == 0) {
    oFound = FindInBlock(iBlock);
    return true;
  }
#if defined(TAVEX_HAS_AVX2_PATH)
  if (iWay == 1 && HasAvx2()) {
    oFound = FindInBlockAvx2(iBlock);
    return true;
  }
#endif
  return false;
}

}  // namespace TavexGps
