// Page text exports: the page's characters (count, text of a range, boxes,
// font names, the character under a point, word alignment) and the searches
// whose results live behind find handles.
#include <cmath>
#include <new>

#include "api/page_handle.h"
#include "api/page_text_api.h"
#include "base/mem_block.h"
#include "fonts/pdf_font.h"
#include "jni/jni_support.h"
#include "text/extract/page_text_objs.h"
#include "text/search/text_search.h"

using namespace vex;

namespace {

// Hundredths of a point from a Java float, truncated toward zero and held in
// 32 bits (NaN gives 0).
int32_t hundredths(float v) {
  // Multiplied as a double, which avoids rounding the product to float: 72.5 gives 7250, and
  // 0.29f, stored slightly below 0.29, gives 28 after truncation.
  const double h = static_cast<double>(v) * 100.0;
  // NaN has to be caught first: it fails both range comparisons below, and converting it to an
  // integer is undefined.
  if (std::isnan(h)) return 0;
  if (h >= 2147483647.0) return INT32_MAX;
  if (h <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(h);
}

// The record with the hold of its page's document.
HandleUse<const CharRecord> recordAt(jlong page, jint index) {
  auto p = pageRecords(page);
  const PageTextObjs* objs = apiObjs(p);
  // The record is looked up while p is still whole, as the arguments are evaluated before keep
  // takes over the hold. A page without collected text gives null.
  return std::move(p).keep(objs != nullptr ? objs->record(index) : nullptr);
}

// Runs the search and gives Java a handle that owns the matches, to be released with findClose. 0
// means that no search was made; a search without matches still gives a handle, whose count is 0.
jlong find(JNIEnv* env, jlong page, jstring key, jboolean matchCase, jboolean wholeWord, bool blankAware,
           jboolean skipBlanks) {
  auto p = pageRecords(page);
  if (p == nullptr || key == nullptr) return 0;
  JavaUtf16 units(env, key);
  if (units.get() == nullptr) return 0;
  SearchResult* result = new (std::nothrow) SearchResult;
  if (result == nullptr) return 0;
  apiFind(p, units.get(), units.length(), matchCase != 0, wholeWord != 0, blankAware, skipBlanks != 0, *result);
  // Indices only: the result outlives the page handle.
  return toHandle(result, nullptr);
}

// The pointer leads into the result's own array, so it is good only until findClose deletes the
// result. An index outside the matches gives null, which the two getters turn into -1.
const SearchMatch* matchAt(jlong find, jint i) {
  auto r = fromHandle<SearchResult>(find);
  if (r == nullptr || i < 0 || i >= r->matches.size()) return nullptr;
  return &r->matches[i];
}

}  // namespace

extern "C" {

// The exports below read the records that apiObjs returns; while it returns none they have nothing
// to report, such as a count of 0 or an index of -1.
JNIEXPORT void JNICALL Java_com_vexlor_pdf_Page_objsStart(JNIEnv*, jclass, jlong page, jboolean rtl) {
  auto held = pageRecords(page);
  apiObjsStart(held, rtl != 0);
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_objsGetCharCount(JNIEnv*, jclass, jlong page) {
  auto held = pageRecords(page);
  const PageTextObjs* objs = apiObjs(held);
  return objs != nullptr ? objs->recordCount() : 0;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_objsGetCharIndex(JNIEnv* env, jclass, jlong page, jfloatArray pt) {
  auto held = pageRecords(page);
  const PageTextObjs* objs = apiObjs(held);
  float xy[2];
  if (fromHandle<PageHandle>(page) == nullptr || !readFloats(env, pt, xy, 2)) return -1;
  if (objs == nullptr) return -1;
  // The records keep their boxes in hundredths, as objsGetCharRect shows by dividing by 100, so
  // the point is brought to the same unit before the search.
  const int32_t point[2] = {hundredths(xy[0]), hundredths(xy[1])};
  return objs->nearestChar(point);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_objsGetString(JNIEnv* env, jclass, jlong page, jint from,
                                                                 jint to) {
  auto held = pageRecords(page);
  const PageTextObjs* objs = apiObjs(held);
  if (objs == nullptr) return nullptr;
  // The range is clipped and its end is exclusive: with 4 records, from -3 to 9 becomes 0 to 4. An
  // empty or backward range gives null, not an empty string.
  const int32_t first = from < 0 ? 0 : from;
  const int32_t end = to < objs->recordCount() ? to : objs->recordCount();
  if (end <= first) return nullptr;
  MemBlock<uint16_t> units;
  if (!units.allocate(static_cast<size_t>(end - first))) return nullptr;
  // The clipping keeps i inside the records, so record(i) is used without a null test. One unit is
  // stored for each record.
  for (int32_t i = first; i < end; ++i) units[static_cast<size_t>(i - first)] = objs->record(i)->unicode & 0xFFFF;
  return newJavaStringUtf16(env, units.get(), end - first);
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_objsAlignWord(JNIEnv*, jclass, jlong page, jint index,
                                                              jint direction) {
  auto held = pageRecords(page);
  return apiObjsAlignWord(held, index, direction);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Page_objsGetCharRect(JNIEnv* env, jclass, jlong page, jint index,
                                                                jfloatArray out) {
  // A handle that leads to no page leaves the array untouched, while a page without a record at
  // the index gets four zeroes.
  if (fromHandle<PageHandle>(page) == nullptr) return;
  float box[4] = {0, 0, 0, 0};
  if (auto r = recordAt(page, index)) {
    box[0] = static_cast<float>(r->x0) / 100.0f;
    box[1] = static_cast<float>(r->y0) / 100.0f;
    box[2] = static_cast<float>(r->x1) / 100.0f;
    box[3] = static_cast<float>(r->y1) / 100.0f;
  }
  writeFloats(env, out, box, 4);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_objsGetCharFontName(JNIEnv* env, jclass, jlong page,
                                                                       jint index) {
  auto r = recordAt(page, index);
  if (r == nullptr || r->font == nullptr || r->font->baseFontName() == nullptr) return nullptr;
  return newJavaString(env, r->font->baseFontName());
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Page_findOpen(JNIEnv* env, jclass, jlong page, jstring key,
                                                          jboolean matchCase, jboolean wholeWord) {
  // Leaves both blank options off; findOpen2 turns blankAware on and lets Java choose skipBlanks.
  return find(env, page, key, matchCase, wholeWord, false, JNI_FALSE);
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Page_findOpen2(JNIEnv* env, jclass, jlong page, jstring key,
                                                           jboolean matchCase, jboolean wholeWord,
                                                           jboolean skipBlanks) {
  return find(env, page, key, matchCase, wholeWord, true, skipBlanks);
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_findGetCount(JNIEnv*, jclass, jlong find) {
  auto r = fromHandle<SearchResult>(find);
  // An unknown handle gives -1, which sets it apart from a search with 0 matches.
  return r != nullptr ? r->matches.size() : -1;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_findGetFirstChar(JNIEnv*, jclass, jlong find, jint i) {
  const SearchMatch* m = matchAt(find, i);
  return m != nullptr ? m->first : -1;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_findGetEndChar(JNIEnv*, jclass, jlong find, jint i) {
  const SearchMatch* m = matchAt(find, i);
  return m != nullptr ? m->end : -1;
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Page_findClose(JNIEnv*, jclass, jlong find) {
  // The result is taken out of its handle and freed here. Deleting null does nothing, so a handle
  // that yields no result needs no test.
  delete takeHandle<SearchResult>(find);
}

}  // extern "C"
