// Reading an Encrypt dictionary: integer entries, crypt filter names and the
// crypt method each use of encryption takes (strings through StrF, streams
// through StmF, embedded files through EFF, a single stream through the
// Crypt entry of its own Filter). Shared by both security handlers and the
// encryptor they make.
#pragma once

#include <cstdint>

#include "base/pdf_object.h"

namespace vex {

// Crypt method codes shared by the handlers and the encryptor.
enum CryptMethod : int32_t {
  CRYPT_NONE = 0,    // data passes unchanged
  CRYPT_RC4 = 1,     // CFM V2
  CRYPT_AES128 = 2,  // CFM AESV2
  CRYPT_AES256 = 3,  // CFM AESV3
};

// The methods of one document. A V 1 or 2 document uses one method for all.
struct CryptMethods {
  int32_t strings = CRYPT_NONE;
  int32_t streams = CRYPT_NONE;
  int32_t files = CRYPT_NONE;  // embedded file streams (EFF)

  int32_t strongest() const;
};

// An integer entry, or a real rounded to the nearest integer (halves up).
// False (out unchanged) when the entry is absent or of another kind.
bool encryptInt(const PdfDict* dict, const char* key, int32_t* out);

// A name's text or a string's bytes; null for any other value or absence.
const char* encryptName(const PdfDict* dict, const char* key);

// The crypt filter dictionary that name selects in the Encrypt dictionary's
// CF, or null (no name, Identity, CF not a dictionary, no such entry).
const PdfDict* cryptFilterDict(const PdfDict* encrypt, const char* name);

// The method of a crypt filter dictionary's CFM: V2 1, AESV2 2, AESV3 3;
// None, a missing CFM and any other value give 0 (nothing is decrypted).
int32_t cryptFilterMethod(const PdfDict* filter);

// StmF, StrF and EFF of a V 4 or 5 Encrypt dictionary. A missing StmF or
// StrF means Identity; a missing EFF means StmF's filter.
CryptMethods readCryptFilters(const PdfDict* encrypt);

// The method of one stream: a Crypt filter first in its Filter names its own
// crypt filter (Identity when DecodeParms gives no Name); an embedded file
// stream takes the files method; a metadata stream is left as stored when
// metadata is not encrypted; any other stream takes the streams method.
int32_t streamCryptMethod(const CryptMethods& methods, const PdfDict* encrypt, const PdfDict* streamDict,
                          int32_t encryptMetadata);

}  // namespace vex
