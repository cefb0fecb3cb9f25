// The Java font delegate (Document.setFontDel) as the document's font
// provider: asked for a substitute font file when a font is neither embedded
// nor registered. The delegate object is held through a global reference
// until it is replaced or the document is closed.
#pragma once

#include <jni.h>

#include "document/services/font_services.h"

namespace vex {

class FontDelegate : public FontProvider {
 public:
  FontDelegate() = default;
  ~FontDelegate() override;
  FontDelegate(const FontDelegate&) = delete;
  FontDelegate& operator=(const FontDelegate&) = delete;

  // Replaces the delegate (the previous reference is deleted); false when
  // no reference could be made.
  bool set(JNIEnv* env, jobject delegate);

  // Calls GetExtFont(ordering, fontName, style, int[1]) on the calling
  // thread (one Java attached; other threads get no font). The int array's
  // element goes to outStyle whenever the call returns; a path longer than
  // kMaxPath bytes, a null answer and a thrown exception (cleared) are no
  // font.
  bool getExtFont(const char* ordering, const char* name, int32_t style, MemBlock<char>* path,
                  int32_t* outStyle) override;

  // Longest path taken from the delegate (bytes, without the NUL).
  static constexpr int32_t kMaxPath = 1023;

 private:
  JavaVM* vm_ = nullptr;
  jobject delegate_ = nullptr;
};

}  // namespace vex
