#include "support/avx_encipher.h"

#include "engine/avi/avx_key_table.h"

std::string EncipherAvx(std::string bytes) {
  for (std::size_t p = 0; p < bytes.size(); ++p) bytes[p] = static_cast<char>(bytes[p] ^ kAvxKeyTable[p % kAvxKeyTableSize]);
  return bytes;
}
