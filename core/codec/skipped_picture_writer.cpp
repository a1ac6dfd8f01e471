#include "core/codec/skipped_picture_writer.h"

#include <cstdint>

#include "kit/media/bit_writer.h"

namespace {

struct Code {
  std::uint32_t bits;
  int length;
};

// macroblock_address_increment 1 to 33 (ISO/IEC 11172-2 Table B.1).
constexpr Code kAddressIncrement[33] = {
    {0b1, 1},           {0b011, 3},         {0b010, 3},         {0b0011, 4},        {0b0010, 4},
    {0b00011, 5},       {0b00010, 5},       {0b0000111, 7},     {0b0000110, 7},     {0b00001011, 8},
    {0b00001010, 8},    {0b00001001, 8},    {0b00001000, 8},    {0b00000111, 8},    {0b00000110, 8},
    {0b0000010111, 10}, {0b0000010110, 10}, {0b0000010101, 10}, {0b0000010100, 10}, {0b0000010011, 10},
    {0b0000010010, 10}, {0b00000100011, 11}, {0b00000100010, 11}, {0b00000100001, 11}, {0b00000100000, 11},
    {0b00000011111, 11}, {0b00000011110, 11}, {0b00000011101, 11}, {0b00000011100, 11}, {0b00000011011, 11},
    {0b00000011010, 11}, {0b00000011001, 11}, {0b00000011000, 11},
};
constexpr Code kAddressEscape = {0b00000001000, 11};  // adds 33 to the increment
constexpr int kMaxIncrement = 33;

constexpr std::uint32_t kPictureStartCode = 0x00000100;
constexpr std::uint32_t kFirstSliceStartCode = 0x00000101;
constexpr int kPictureTypeP = 2;

void Put(BitWriter& writer, Code code) { writer.Put(code.bits, code.length); }

// macroblock_type "motion compensated, not coded" with a zero forward
// vector: the macroblock is predicted from the same place in the previous
// picture.
void PutZeroVectorMacroblock(BitWriter& writer) {
  writer.Put(0b001, 3);
  writer.Put(0b1, 1);  // motion_horizontal_forward_code 0
  writer.Put(0b1, 1);  // motion_vertical_forward_code 0
}

}  // namespace

int MacroblockCount(int width, int height) { return ((width + 15) / 16) * ((height + 15) / 16); }

int WriteSkippedPicture(int temporalReference, int macroblocks, BYTE* out, int capacity) {
  if (macroblocks < 1 || out == nullptr || capacity < 0) return -1;
  BitWriter writer(out, static_cast<std::size_t>(capacity));
  writer.Put(kPictureStartCode, 32);
  writer.Put(static_cast<std::uint32_t>(temporalReference) & 0x3FF, 10);
  writer.Put(kPictureTypeP, 3);
  writer.Put(0xFFFF, 16);  // vbv_delay: not given
  writer.Put(0, 1);        // full_pel_forward_vector
  writer.Put(1, 3);        // forward_f_code
  writer.Put(0, 1);        // extra_bit_picture
  writer.AlignWithZeros();

  writer.Put(kFirstSliceStartCode, 32);
  writer.Put(1, 5);  // quantizer_scale
  writer.Put(0, 1);  // extra_bit_slice
  Put(writer, kAddressIncrement[0]);
  PutZeroVectorMacroblock(writer);
  // The last macroblock lies macroblocks - 1 addresses on from the first;
  // a picture of one macroblock has no other.
  if (macroblocks > 1) {
    const int skipped = macroblocks - 2;
    for (int escape = 0; escape < skipped / kMaxIncrement; ++escape) Put(writer, kAddressEscape);
    Put(writer, kAddressIncrement[skipped % kMaxIncrement]);
    PutZeroVectorMacroblock(writer);
  }
  writer.AlignWithZeros();
  return writer.Overflowed() ? -1 : static_cast<int>(writer.BytesWritten());
}
