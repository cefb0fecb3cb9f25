/*
 * Checks how PDF values are laid out in memory, and how dictionaries and arrays store, copy,
 * replace and remove them. Setters copy what they are given, so a caller still clears its own
 * value, and a copied tree can be cleared without touching its source. Dictionary entries are kept
 * in key order, and setting one to null removes it. Both containers gain slots in steps of eight.
 */
#include "base/pdf_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/geometry.h"

using namespace vex;

namespace {

// Lists keys in storage order, without sorting, so comparing the result tests the dictionary's own
// order.
std::vector<std::string> keys(const PdfDict& d) {
  std::vector<std::string> k;
  for (int32_t i = 0; i < d.count; i++) k.push_back(d.entries[i]->key());
  return k;
}

TEST(PdfObject, RecordIsKindThenLengthThenPointer) {
  // Four bytes of kind, four of length and an eight-byte pointer, which holds where pointers have
  // 64 bits.
  EXPECT_EQ(sizeof(PdfObject), 16u);
  PdfObject v;
  EXPECT_EQ(reinterpret_cast<char*>(&v.length) - reinterpret_cast<char*>(&v), 4);
  EXPECT_EQ(reinterpret_cast<char*>(&v.bytes) - reinterpret_cast<char*>(&v), 8);
  PdfObject zero;
  // The cast to void* avoids the compiler warning about writing raw bytes over a class object. The
  // check that follows needs KIND_NULL to be 0.
  memset(static_cast<void*>(&zero), 0, sizeof zero);
  EXPECT_EQ(zero.kind, KIND_NULL);
  clearValue(&zero);  // zero-filled memory is a valid null
}

TEST(PdfDict, KeysStaySortedAndUnique) {
  PdfDict d;
  dictSetName(&d, "Type", "Pages");
  dictSetInt(&d, "Kids", 1);
  dictSetInt(&d, "Count", 3);
  // The second Kids replaces the first, so the count stays at 3 and the value becomes 2.
  dictSetInt(&d, "Kids", 2);
  EXPECT_EQ(keys(d), (std::vector<std::string>{"Count", "Kids", "Type"}));
  EXPECT_EQ(dictFind(&d, "Kids")->intValue, 2);
  EXPECT_EQ(dictFind(&d, "Missing"), nullptr);

  dictSet(&d, "Absent", nullptr);  // absent key, null value: nothing
  EXPECT_EQ(d.count, 3);
  dictSet(&d, "Kids", nullptr);  // existing key, null value: removed
  EXPECT_EQ(keys(d), (std::vector<std::string>{"Count", "Type"}));
  // The typed setters treat a null pointer like a null value and remove the key, whatever length
  // comes with it.
  dictSetName(&d, "Type", nullptr);
  dictSetString(&d, "Count", nullptr, 4);
  EXPECT_EQ(d.count, 0);

  // More than one slot table step, inserted in reverse order.
  for (int i = 40; i >= 0; i--) dictSetInt(&d, ("K" + std::to_string(100 + i)).c_str(), i);
  ASSERT_EQ(d.count, 41);
  // 41 entries need six steps of eight, hence 48.
  EXPECT_EQ(d.capacity, 48);
  for (int i = 0; i < 41; i++) EXPECT_EQ(dictFind(&d, ("K" + std::to_string(100 + i)).c_str())->intValue, i);
}

TEST(PdfDict, PairsAndTypedSetters) {
  PdfDict d;
  PdfObject v[4];
  setNameValue(&v[0], "A");
  setIntValue(&v[1], 1);
  setStringValue(&v[2], "B", 1);
  setBoolValue(&v[3], 7);
  // An odd number of values leaves a key without its value, so the whole call is refused and not
  // even A is stored.
  dictSetPairs(&d, v, 3);
  EXPECT_EQ(d.count, 0);
  // Keys may be names or strings: B was set as a string.
  dictSetPairs(&d, v, 4);
  EXPECT_EQ(keys(d), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(dictFind(&d, "B")->boolValue, 7);  // stored without normalising
  for (auto& x : v) clearValue(&x);

  // A negative length does not mean "measure the text": the key is stored with an empty string
  // whose bytes are null.
  dictSetString(&d, "S", "xyz", -1);
  EXPECT_EQ(dictFind(&d, "S")->kind, KIND_STRING);
  EXPECT_EQ(dictFind(&d, "S")->bytes, nullptr);
  FixedRect r = {0, fixedFromInt(1), fixedFromInt(612), fixedFromInt(792)};
  dictSetRect(&d, "MediaBox", &r);
  PdfObject* box = dictFind(&d, "MediaBox");
  ASSERT_EQ(box->kind, KIND_ARRAY);
  ASSERT_EQ(box->array->count, 4);
  EXPECT_EQ(box->array->items[2].kind, KIND_REAL);
  EXPECT_EQ(box->array->items[3].real, fixedFromInt(792));
  dictSetRef(&d, "P", 12, 3);
  EXPECT_EQ(dictFind(&d, "P")->objNum, 12);
  EXPECT_EQ(dictFind(&d, "P")->gen, 3);
}

TEST(PdfDict, ReserveContents) {
  PdfDict d;
  dictReserveContents(&d, 8);
  PdfObject* c = dictFind(&d, "Contents");
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->length, 8);
  // Index 8 is included because a zero byte follows the eight reserved ones.
  for (int i = 0; i <= 8; i++) EXPECT_EQ(c->bytes[i], 0);

  PdfDict copy;
  copyDict(&copy, &d);  // the room is carried over
  ASSERT_NE(dictFind(&copy, "Contents"), nullptr);
  EXPECT_EQ(dictFind(&copy, "Contents")->length, 8);
  clearDict(&copy);

  // Reserving nothing removes the existing entry.
  dictReserveContents(&d, 0);
  EXPECT_EQ(dictFind(&d, "Contents"), nullptr);
}

TEST(PdfObject, CopiesAreDeep) {
  PdfObject src;
  PdfDict* d = setDictValue(&src);
  PdfArray a;
  arrayAppendInt(&a, 1);
  arrayAppendName(&a, "N");
  dictSetArray(d, "Arr", &a);
  PdfObject s;
  s.kind = KIND_STREAM;
  s.stream = new PdfStream();
  dictSetInt(&s.stream->dict, "Length", 3);
  // The cast comes before the shift because shifting a 32-bit int by 32 is undefined.
  s.stream->dataOffset = int64_t(5) << 32;  // beyond 4 GiB
  s.stream->dataLength = 3;
  dictSet(d, "S", &s);
  clearValue(&s);

  PdfObject copy;
  copyValue(&copy, &src);
  // If the copy shared anything with src, this would free it, and the lookups that follow would
  // read released memory.
  clearValue(&copy);
  EXPECT_EQ(copy.kind, KIND_NULL);
  // The original is intact after the copy is gone.
  PdfObject* arr = dictFind(src.dict, "Arr");
  ASSERT_EQ(arr->array->count, 2);
  EXPECT_STREQ(arr->array->items[1].name, "N");
  PdfObject* st = dictFind(src.dict, "S");
  ASSERT_EQ(st->kind, KIND_STREAM);
  EXPECT_EQ(st->stream->dataOffset, int64_t(5) << 32);
  EXPECT_EQ(dictFind(&st->stream->dict, "Length")->intValue, 3);

  // Setting an entry from inside its own value does not read freed memory.
  dictSet(src.dict, "Arr", &arr->array->items[1]);
  EXPECT_STREQ(dictFind(src.dict, "Arr")->name, "N");
  // The source lies inside the dictionary that src is about to lose, so it has to be copied before
  // the old value is released. Pointers found earlier in that dictionary are invalid afterwards.
  copyValue(&src, dictFind(src.dict, "S"));
  EXPECT_EQ(src.kind, KIND_STREAM);
  clearValue(&src);
}

TEST(PdfArray, GrowsByEightAndEditsInPlace) {
  PdfArray a;
  for (int i = 0; i < 8; i++) arrayAppendInt(&a, i);
  EXPECT_EQ(a.capacity, 8);
  arrayAppendInt(&a, 8);
  EXPECT_EQ(a.capacity, 16);
  // Fresh slots past the count read as null values.
  for (int i = 9; i < 16; i++) EXPECT_EQ(a.items[i].kind, KIND_NULL);

  PdfObject v;
  setNameValue(&v, "X");
  arrayInsertAt(&a, 100, &v);  // beyond count: appended
  EXPECT_STREQ(a.items[9].name, "X");
  arrayInsertAt(&a, 0, &v);
  EXPECT_STREQ(a.items[0].name, "X");
  EXPECT_EQ(a.items[1].intValue, 0);
  EXPECT_EQ(a.count, 11);
  // Indexes -1 and count lie outside the array and are ignored, so the count stays 11.
  arrayRemoveAt(&a, -1);
  arrayRemoveAt(&a, a.count);
  EXPECT_EQ(a.count, 11);
  arrayRemoveAt(&a, 0);
  EXPECT_EQ(a.count, 10);
  EXPECT_EQ(a.items[0].intValue, 0);
  // After the items move down, the vacated last slot must be null, or it would still refer to a
  // value now held by its neighbour.
  EXPECT_EQ(a.items[10].kind, KIND_NULL);
  clearValue(&v);

  PdfArray b;
  copyArray(&b, &a);
  EXPECT_EQ(b.count, 10);
  EXPECT_EQ(b.capacity, a.capacity);
  arrayAppendArray(&b, &a);
  EXPECT_EQ(b.items[10].array->count, 10);
  clearArray(&b);
  EXPECT_EQ(b.items, nullptr);
}

}  // namespace
