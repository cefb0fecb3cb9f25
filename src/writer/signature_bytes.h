// The byte work of signing once the update holding the signature dictionary
// is written (SignaturePlaceholder, incremental_save.h): the size of the
// Contents reserve, the final ByteRange written into its slot, and the
// signature written into the reserved Contents string (the covered bytes
// are read as verification reads them: copyFileBytes, forms/signature_verify.h). Every position here counts from byte 0 of
// the file, also when something stands before "%PDF-": other verifiers read
// ByteRange that way.
#pragma once

#include <cstdint>

#include "security/certificate.h"

namespace vex {

class IoStream;
struct SignaturePlaceholder;

// Contents reserve for a PKCS#12 file of that size: 4096 x (floor((size -
// 1) / 4096) + 2) bytes (8192 up to 4096 bytes); 8192 for a size below 1.
int32_t signatureReserve(int64_t identitySize);
// The reserve raised, when needed, so that a signature of trialLength bytes
// (a trial signature by the same identity) fits with room to spare: the
// next multiple of 4096 at or above trialLength + 1024. 0 when it would not
// fit a string the writer can hold.
int32_t reserveForTrial(int32_t reserve, int32_t trialLength);

// The four ByteRange values of a signature whose Contents string ('<' at
// contentsAt, 2 x reserve hex digits, '>') lies in a file of fileSize bytes,
// all from byte 0: [0, o, o + 2a + 2, L - (o + 2a + 2)]. False when the
// string does not lie inside the file.
bool signatureByteRange(int64_t contentsAt, int32_t reserve, int64_t fileSize, int64_t out[4]);

// Writes "[0 o b c]" at the ByteRange slot (kByteRangeSlot bytes, padded
// with spaces already) of the stream; positions from byte 0. False when the
// text would not fit the slot or the write fails.
bool writeByteRangeValue(IoStream* file, int64_t slotAt, const int64_t range[4]);

// Writes '<', the DER signature and the zeros left of the reserve as 2 x
// reserve upper-case hex digits, and '>' at contentsAt: exactly 2 x reserve
// + 2 bytes, never beyond. False (nothing written) when the signature is
// longer than the reserve or the bytes at contentsAt are not the reserved
// string; false when the write fails.
bool writeSignatureContents(IoStream* file, int64_t contentsAt, int32_t reserve, const SizedBuffer* der);

}  // namespace vex
