// Sampled functions (FunctionType 0): the sample table read once and
// interpolated multilinearly with 8-bit weights.
#include "color/functions/function_types.h"

#include "base/pdf_object.h"
#include "color/value_reading.h"

namespace vex {

namespace {

constexpr int32_t kSampleDataLimit = 0x800000;  // 8 MiB of stream data

// Unsigned samples of bits bits, big-endian and packed without padding.
class SampleReader {
 public:
  SampleReader(const uint8_t* data, int64_t length, int32_t bits) : data_(data), length_(length), bits_(bits) {}
  // Samples available in the data.
  int64_t available() const { return length_ * 8 / bits_; }
  uint64_t at(int64_t index) const {
    const int64_t firstBit = index * bits_;
    if (bits_ % 8 == 0) {
      const uint8_t* p = data_ + firstBit / 8;
      uint64_t s = 0;
      for (int32_t i = 0; i < bits_ / 8; ++i) s = s << 8 | p[i];
      return s;
    }
    uint64_t s = 0;
    for (int32_t i = 0; i < bits_; ++i) {
      const int64_t bit = firstBit + i;
      s = s << 1 | ((data_[bit >> 3] >> (7 - (bit & 7))) & 1);
    }
    return s;
  }

 private:
  const uint8_t* data_;
  int64_t length_;
  int32_t bits_;
};

// Pair i of an Encode or Decode array; a pair the array does not hold (or
// no array) takes the defaults.
void readPair(PdfDocument* doc, const PdfArray* a, int32_t i, Fixed26 lo, Fixed26 hi, Fixed26* outLo, Fixed26* outHi) {
  if (a != nullptr && 2 * i + 1 < a->count) {
    lo = readFixed(doc, &a->items[2 * i]);
    hi = readFixed(doc, &a->items[2 * i + 1]);
  }
  *outLo = lo;
  *outHi = hi;
}

}  // namespace

Status SampledFunction::load(const PdfObject* source, PdfDocument* doc, FunctionBudget* budget) {
  if (source->kind != KIND_STREAM || source->stream == nullptr) return Status::failed;
  VEX_TRY(loadDomainAndRange(source, doc));
  if (hasRange != 1) return Status::failed;
  const PdfDict* d = &source->stream->dict;
  const int32_t m = inputCount, n = outputCount;

  PdfValue holder;
  const PdfArray* sizes = readArray(doc, dictFind(d, "Size"), &holder);
  if (sizes == nullptr || sizes->count != m) return Status::failed;
  // Sample counts and the table size are checked before anything is made
  // from them: every count at least 1, the whole table within the budget.
  int64_t total = n;
  for (int32_t i = 0; i < m; ++i) {
    size[i] = readWhole(doc, &sizes->items[i]);
    if (size[i] <= 0) return Status::failed;
    stride[i] = static_cast<int32_t>(total);
    total *= size[i];
    if (total > budget->samplesLeft) return Status::limit;
  }
  if (total > budget->samplesLeft) return Status::limit;
  budget->samplesLeft -= total;

  const int32_t bits = readWhole(doc, dictFind(d, "BitsPerSample"));
  if (bits < 1 || bits > 32) return Status::failed;

  PdfValue encodeHolder, decodeHolder;
  const PdfArray* encode = readArray(doc, dictFind(d, "Encode"), &encodeHolder);
  for (int32_t i = 0; i < m; ++i) {
    readPair(doc, encode, i, 0, fixedFromInt(size[i] - 1), &encodeMin[i], &encodeMax[i]);
    const Fixed26 width = fixedWrapSub(domainMax[i], domainMin[i]);
    // A Domain of one point maps every input to the Encode start.
    encodeScale[i] = width == 0 ? 0 : fixedDiv(fixedWrapSub(encodeMax[i], encodeMin[i]), width);
  }
  const PdfArray* decode = readArray(doc, dictFind(d, "Decode"), &decodeHolder);
  for (int32_t j = 0; j < n; ++j) readPair(doc, decode, j, rangeMin[j], rangeMax[j], &decodeMin[j], &decodeMax[j]);

  this->total = static_cast<int32_t>(total);
  if (!samples.allocateZeroed(static_cast<size_t>(total) + 1)) return Status::noMemory;
  const int64_t hint = total * bits / 8;
  MemBlock<uint8_t> data;
  int32_t length = 0;
  VEX_TRY(readStreamData(doc, source->stream, kSampleDataLimit,
                         static_cast<int32_t>(hint < kSampleDataLimit ? hint : kSampleDataLimit), &data, &length));
  // Samples the data does not hold stay 0.
  const SampleReader reader(data.get(), length, bits);
  const int64_t present = reader.available() < total ? reader.available() : total;
  const uint64_t top = (uint64_t(1) << bits) - 1;
  for (int64_t s = 0; s < present; ++s) {
    samples[static_cast<size_t>(s)] = static_cast<Fixed26>((reader.at(s) << 26) / top);
  }
  return Status::ok;
}

void SampledFunction::interpolate(int32_t level, int64_t offset, const int32_t* lo, const int32_t* hi,
                                  const int32_t* weight, Fixed26* result) const {
  const int32_t n = outputCount;
  if (level == inputCount) {
    for (int32_t k = 0; k < n; ++k) result[k] = samples[static_cast<size_t>(offset + k)];
    return;
  }
  interpolate(level + 1, offset + static_cast<int64_t>(stride[level]) * lo[level], lo, hi, weight, result);
  if (lo[level] == hi[level]) return;
  Fixed26 upper[kMaxFunctionValues];
  interpolate(level + 1, offset + static_cast<int64_t>(stride[level]) * hi[level], lo, hi, weight, upper);
  const uint32_t w = static_cast<uint32_t>(weight[level]);
  for (int32_t k = 0; k < n; ++k) {
    // 32-bit products of the values in 1/2^18, as the table was made for.
    const uint32_t a = static_cast<uint32_t>(static_cast<int32_t>(fixedShiftRight(result[k], 8)));
    const uint32_t b = static_cast<uint32_t>(static_cast<int32_t>(fixedShiftRight(upper[k], 8)));
    result[k] = static_cast<int32_t>(a * w + b * (256u - w));
  }
}

void SampledFunction::evaluate(const Fixed26* in, Fixed26* out) const {
  int32_t lo[kMaxFunctionValues], hi[kMaxFunctionValues], weight[kMaxFunctionValues];
  for (int32_t i = 0; i < inputCount; ++i) {
    Fixed26 x = fixedWrapSub(clampInput(i, in[i]), domainMin[i]);
    if (encodeScale[i] != FIXED26_ONE) x = fixedMul(x, encodeScale[i]);
    Fixed26 e = fixedWrapAdd(x, encodeMin[i]);
    const Fixed26 last = fixedFromInt(size[i] - 1);
    if (e < 0) e = 0;
    if (e > last) e = last;
    lo[i] = static_cast<int32_t>(e >> 26);
    hi[i] = static_cast<int32_t>((e + 0x3FFFFFF) >> 26);
    weight[i] = static_cast<int32_t>((fixedFromInt(hi[i]) - e) >> 18);
  }
  Fixed26 y[kMaxFunctionValues];
  interpolate(0, 0, lo, hi, weight, y);
  for (int32_t j = 0; j < outputCount; ++j) {
    Fixed26 v = y[j];
    if (decodeMin[j] != 0 || decodeMax[j] != FIXED26_ONE) {
      v = fixedWrapAdd(decodeMin[j], fixedMul(v, fixedWrapSub(decodeMax[j], decodeMin[j])));
    }
    out[j] = clampOutput(j, v);
  }
}

}  // namespace vex
