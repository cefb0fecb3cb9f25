// Password algorithms of the standard security handler: the file key and the
// U and O values of revisions 2 to 4 (MD5 and RC4), the SHA-256 checks of
// revision 5 and the hardened hash of revision 6. The handler tests a
// password by recomputing U or O from it and keeps the file key that the
// passing test derives; the encryptor runs the revision 6 hash when it writes
// a new Encrypt dictionary.
//
// Passwords are the raw bytes the caller passes (the UTF-8 form of the Java
// string); for revisions 5 and 6 the SASLprep form is tried when they fail. Every intermediate key, digest and padded password
// is wiped before these functions return.
#pragma once

#include <cstdint>

namespace vex {

// Longest file key any revision produces (revisions 5 and 6).
constexpr int32_t kMaxFileKeyLength = 32;

// The 32-byte password padding string of the standard security handler.
extern const uint8_t kPasswordPadding[32];

// The Encrypt dictionary values the algorithms read, as the handler holds
// them. The byte pointers are borrowed and may be null when the length is 0.
struct StandardKeyParams {
  int32_t revision = 0;         // R
  int32_t keyLength = 0;        // file key length in bytes for revisions 2 to 4
  int32_t encryptMetadata = 1;  // 0: revision 4 adds FF FF FF FF to the key digest
  int32_t permissions = -1;     // P
  const uint8_t* id = nullptr;  // first string of the trailer's ID
  int32_t idLength = 0;
  const uint8_t* u = nullptr;
  int32_t uLength = 0;
  const uint8_t* o = nullptr;
  int32_t oLength = 0;
  const uint8_t* ue = nullptr;
  int32_t ueLength = 0;
  const uint8_t* oe = nullptr;
  int32_t oeLength = 0;
};

// Which password a test accepted.
enum PasswordMatch : int32_t { PASSWORD_NONE = 0, PASSWORD_USER = 1, PASSWORD_OWNER = 2 };

// The first min(length, 32) password bytes followed by the start of the
// padding string: exactly 32 bytes.
void padPassword(const uint8_t* password, int32_t length, uint8_t out[32]);

// File key length in bytes for an Encrypt dictionary, or 0 to refuse it.
// method is the crypt method its crypt filter names (0 none, 1 RC4, 2
// AES-128, 3 AES-256). Revisions 5 and 6 always use 32 bytes; AES-128 always
// 16; revision 2 uses 5; revisions 3 and 4 take Length / 8 (5 when Length is
// absent) clamped to 5..16. AES-256 below revision 5 and revisions outside
// 2..6 are refused.
int32_t standardFileKeyLength(int32_t revision, int32_t method, bool hasLength, int32_t lengthBits);

// Revisions 2 to 4: the keyLength-byte file key of a password. False (key
// untouched) for another revision, a key length outside 5..16 or an O value
// shorter than 32 bytes.
bool computeFileKey(const StandardKeyParams& params, const uint8_t* password, int32_t length, uint8_t* key);

// Revisions 2 to 4: the 32-byte U value of a password, and its file key
// (keyLength bytes) into key. Revisions 3 and 4 define only the first 16
// bytes; the rest is the start of the padding string. False as computeFileKey.
bool computeUserHash(const StandardKeyParams& params, const uint8_t* password, int32_t length, uint8_t hash[32],
                     uint8_t* key);

// Revisions 2 to 4: the U value that the user password hidden in O under
// this owner password produces, and that user password's file key.
bool userHashFromOwnerPassword(const StandardKeyParams& params, const uint8_t* password, int32_t length,
                               uint8_t hash[32], uint8_t* key);

// Revision 5 user and owner checks: the 32-byte hash to compare with the
// start of U (user) or O (owner), and the 32-byte file key decrypted from UE
// or OE. False when U or O is shorter than 48 bytes or UE/OE shorter than 32.
bool userKeyR5(const StandardKeyParams& params, const uint8_t* password, int32_t length, uint8_t hash[32],
               uint8_t key[32]);
bool ownerKeyR5(const StandardKeyParams& params, const uint8_t* password, int32_t length, uint8_t hash[32],
                uint8_t key[32]);

// Revision 6 hash of the first min(length, 127) password bytes with an
// 8-byte salt and, for owner values, the first 48 bytes of U (else null).
// False only when its 15 KB working buffer cannot be allocated.
bool computeHardenedHash(const uint8_t* password, int32_t length, const uint8_t salt[8], const uint8_t* uData,
                         uint8_t out[32]);

// The handler's password test: first as the user password, then as the owner
// password, for revisions 2 to 6 (5 and 6 retry both with the SASLprep form
// of the password when the bytes as given match neither). On a match the
// file key is written to key (room for kMaxFileKeyLength bytes) and its
// length to *keyLength.
// U, O, UE and OE shorter than their revision reads refuse the password: U
// needs 32 bytes for revision 2, 16 for 3 and 4, 48 for 5 and 6; O needs 32
// bytes (48 for 5 and 6); UE and OE 32.
PasswordMatch testStandardPassword(const StandardKeyParams& params, const uint8_t* password, int32_t length,
                                   uint8_t key[kMaxFileKeyLength], int32_t* keyLength);

}  // namespace vex
