/*
 * Keeps font files and face names in two sorted arrays searched by bisection, and opens FreeType
 * faces only when one is asked for. A name leads to a file by index, and the file entry holds the
 * single shared face with its use count. Default slots also store a file index and take one use of
 * the face when they first open it. init must run before faces are opened, since they are opened
 * in the list's library. Inserting a file shifts later entries, so every stored index is corrected
 * then, and pointers to entries must not be kept across an insertion.
 */
#include "fonts/registry/font_file_list.h"

#include <cstring>
#include <new>

#include "base/number_text.h"
#include "fonts/face/font_face.h"

namespace vex {

namespace {

bool copyText(MemBlock<char>* dest, const char* text) {
  const size_t n = std::strlen(text);
  if (!dest->allocate(n + 1)) return false;
  std::memcpy(dest->get(), text, n + 1);
  return true;
}

// The slot of an ordering within a pitch group: 0 general, 1-4 the four
// orderings, -1 for any other text.
int32_t orderingSlot(const char* ordering) {
  // A null ordering means the general slot, whereas an unknown text gives -1, which setDefaultFont
  // and defaultFontFor treat differently.
  if (ordering == nullptr) return 0;
  static const char* const kOrderings[] = {"GB1", "CNS1", "Japan1", "Korea1"};
  for (int32_t i = 0; i < 4; ++i) {
    if (compareNoCase(ordering, kOrderings[i]) == 0) return i + 1;
  }
  return -1;
}

int32_t slotIndex(int32_t orderingIndex, int32_t fixed) {
  if (orderingIndex == 0) return fixed ? kDefaultFixed : kDefaultProportional;
  // Relies on the enum listing the four orderings in kOrderings order within each pitch. Fixed
  // Japan1 has orderingIndex 3, so the result is 6 + 3 - 1 = 8, kDefaultFixedJapan1.
  return (fixed ? kDefaultFixedGB1 : kDefaultProportionalGB1) + orderingIndex - 1;
}

}  // namespace

int32_t FontFileList::init() {
  // Clearing first lets init also serve as a reset of a list that is already filled.
  destroy();
  return FT_Init_FreeType(&library);
}

int32_t FontFileList::addFile(const char* path, int32_t faceIndex) {
  if (path == nullptr) return -1;
  int32_t low = 0, high = files.size() - 1;
  while (low <= high) {
    const int32_t mid = low + (high - low) / 2;
    int c = compareNoCase(files[mid].path.get(), path);
    // Equal paths are ordered by face index, so the faces of one collection sit next to each
    // other.
    if (c == 0) c = files[mid].faceIndex < faceIndex ? -1 : (files[mid].faceIndex > faceIndex ? 1 : 0);
    if (c == 0) return mid;
    if (c < 0) low = mid + 1;
    else high = mid - 1;
  }
  FontFileEntry e;
  e.faceIndex = faceIndex;
  // When the search fails, low is the position that keeps the array sorted.
  if (!copyText(&e.path, path) || !files.insertAt(low, std::move(e))) return -1;
  // Names and default slots refer to files by index: those at or after the
  // new entry moved up.
  for (FaceNameEntry& n : names) {
    // With an insertion at 2, a name that pointed to file 2 now points to 3, and one that pointed
    // to 1 stays.
    if (n.file >= low) ++n.file;
  }
  for (int32_t& f : defaultFiles) {
    // Unset slots hold -1, which is below any insertion point, and so remain unset.
    if (f >= low) ++f;
  }
  return low;
}

bool FontFileList::findName(const char* name, int32_t* index) const {
  int32_t low = 0, high = names.size() - 1;
  while (low <= high) {
    const int32_t mid = low + (high - low) / 2;
    const int c = compareNoCase(names[mid].name.get(), name);
    if (c == 0) {
      *index = mid;
      return true;
    }
    if (c < 0) low = mid + 1;
    else high = mid - 1;
  }
  *index = low;
  return false;
}

int32_t FontFileList::addName(const char* name, const char* path, int32_t faceIndex, int32_t listed) {
  if (name == nullptr || path == nullptr) return -1;
  int32_t at = 0;
  // The position found here stays valid through addFile, which changes the files but inserts no
  // names.
  if (findName(name, &at)) return at;
  const int32_t file = addFile(path, faceIndex);
  if (file < 0) return -1;
  FaceNameEntry n;
  n.listed = listed;
  n.file = file;
  // If this fails, the file entry added above remains in the list without the name.
  if (!copyText(&n.name, name) || !names.insertAt(at, std::move(n))) return -1;
  return at;
}

FontFace* FontFileList::acquireFace(const char* name) {
  int32_t i = 0;
  if (name == nullptr || !findName(name, &i)) return nullptr;
  return acquireFileFace(&files[names[i].file]);
}

FontFace* FontFileList::acquireFileFace(FontFileEntry* entry) {
  FontFileEntry& f = *entry;
  if (f.face != nullptr) {
    // Names that share a file entry share its face, so each acquire has to be matched by one
    // release.
    f.face->refCount++;
    return f.face;
  }
  FontFace* face = new (std::nothrow) FontFace();
  if (face == nullptr) return nullptr;
  openFaceFromPath(face, f.path.get(), f.faceIndex, library, 0);
  f.face = face;
  return face;
}

void FontFileList::releaseFace(const char* name) {
  int32_t i = 0;
  if (name == nullptr || !findName(name, &i)) return;
  releaseFileFace(&files[names[i].file]);
}

void FontFileList::releaseFileFaceOf(FontFace* face) {
  for (FontFileEntry& f : files) {
    if (f.face == face) {
      releaseFileFace(&f);
      return;
    }
  }
}

void FontFileList::releaseFileFace(FontFileEntry* entry) {
  FontFileEntry& f = *entry;
  if (f.face == nullptr) return;
  // The old count is compared: at 2 it drops to 1 and the face stays open, at 1 it drops to 0 and
  // the face is deleted below.
  if (f.face->refCount-- > 1) return;
  // A default slot never holds a face that is gone.
  for (FontFace*& d : defaults) {
    if (d == f.face) d = nullptr;
  }
  delete f.face;
  f.face = nullptr;
}

FontFace* FontFileList::openFileFace(const char* path, int32_t faceIndex) {
  if (path == nullptr) return nullptr;
  FontFace* face = new (std::nothrow) FontFace();
  if (face != nullptr) openFaceFromPath(face, path, faceIndex, library, 1);
  return face;
}

FontFace* FontFileList::openMemoryFace(const uint8_t* bytes, int32_t size) {
  if (bytes == nullptr) return nullptr;
  FontFace* face = new (std::nothrow) FontFace();
  if (face != nullptr) openFaceFromMemory(face, bytes, size, library);
  return face;
}

void FontFileList::freeFace(FontFace* face) { delete face; }

int32_t FontFileList::setDefaultFont(const char* ordering, const char* name, int32_t fixed) {
  int32_t i = 0;
  if (name == nullptr || !findName(name, &i)) return 0;
  const int32_t slot = orderingSlot(ordering);
  // A registered name with an unknown ordering changes no slot, yet still reports 1.
  if (slot < 0) return 1;
  // The slot only names its file here: the face is opened when a font first
  // falls back to it (defaultFontFor), so documents that never need the
  // default (often a large CJK collection) never map or parse it. The
  // slot's earlier face gives back the use it was opened with.
  const int32_t s = slotIndex(slot, fixed);
  FontFace* previous = defaults[s];
  // The slot is emptied here because releaseFileFace resets slots only when the last use goes; a
  // face still in use elsewhere would otherwise remain in this slot.
  defaults[s] = nullptr;
  defaultFiles[s] = names[i].file;
  if (previous != nullptr) releaseFileFaceOf(previous);
  return 1;
}

FontFace* FontFileList::defaultSlotFace(int32_t slot) {
  // The use taken here belongs to the slot. Callers of defaultFontFor receive the face without a
  // use of their own and must not release it.
  if (defaults[slot] == nullptr && defaultFiles[slot] >= 0 && defaultFiles[slot] < files.size())
    defaults[slot] = acquireFileFace(&files[defaultFiles[slot]]);
  return defaults[slot];
}

FontFace* FontFileList::defaultFontFor(const char* ordering, int32_t fixed) {
  const int32_t slot = orderingSlot(ordering);
  // Unknown orderings, and known ones whose slot gives no face, fall through to the general slot
  // of the same pitch.
  if (slot > 0) {
    FontFace* face = defaultSlotFace(slotIndex(slot, fixed));
    if (face != nullptr) return face;
  }
  return defaultSlotFace(slotIndex(0, fixed));
}

Status FontFileList::copyFrom(const FontFileList& source) {
  // Entries are appended in source order, which keeps both arrays sorted and lets the file indexes
  // in names and default slots be copied unchanged. This holds only if the list starts empty.
  if (!files.reserve(source.files.size()) || !names.reserve(source.names.size())) return Status::noMemory;
  for (const FontFileEntry& f : source.files) {
    FontFileEntry e;
    e.faceIndex = f.faceIndex;
    if (!copyText(&e.path, f.path.get()) || !files.append(std::move(e))) return Status::noMemory;
  }
  for (const FaceNameEntry& n : source.names) {
    FaceNameEntry e;
    e.listed = n.listed;
    e.file = n.file;
    if (!copyText(&e.name, n.name.get()) || !names.append(std::move(e))) return Status::noMemory;
  }
  // Default faces open again, in this list's library, on first use.
  for (int32_t slot = 0; slot < kDefaultSlotCount; ++slot) defaultFiles[slot] = source.defaultFiles[slot];
  return Status::ok;
}

void FontFileList::destroy() {
  for (int32_t i = files.size() - 1; i >= 0; --i) {
    // Faces are deleted whatever their count, and before FT_Done_FreeType, which discards the
    // faces still belonging to the library.
    delete files[i].face;
    files[i].face = nullptr;
  }
  files.clear();
  names.clear();
  for (FontFace*& d : defaults) d = nullptr;
  for (int32_t& f : defaultFiles) f = -1;
  if (library != nullptr) FT_Done_FreeType(library);
  library = nullptr;
}

}  // namespace vex
