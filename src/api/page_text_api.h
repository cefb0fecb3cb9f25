// A page handle's characters: extracted once per handle with the page's
// content loaded and replayed through the handle's status word (so another
// thread can cancel), then read by index and searched.
#pragma once

#include <cstdint>

#include "text/search/text_search.h"

namespace vex {

struct PageHandle;
class PageTextObjs;

// Extracts the page's characters unless a finished run already did; a
// cancelled or failed run leaves the handle to try again.
void apiObjsStart(PageHandle* page, bool rightToLeft);

// The handle's extracted characters (null before apiObjsStart).
const PageTextObjs* apiObjs(const PageHandle* page);

// Searches the extracted characters; a page not extracted has none. With
// blankAware the non-overlapping scan that treats blanks apart (and may
// skip them) is used, else every start position is tried.
void apiFind(const PageHandle* page, const uint16_t* key, int32_t n, bool matchCase, bool wholeWord,
             bool blankAware, bool skipBlanks, SearchResult& out);

// objsAlignWord over the extracted characters.
int32_t apiObjsAlignWord(const PageHandle* page, int32_t index, int32_t direction);

}  // namespace vex
