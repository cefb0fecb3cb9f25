// The Java font delegate (Document.setFontDel): asked for a substitute font
// file when a font is neither embedded nor registered. The delegate object
// is held through a global reference until it is replaced or the document is
// closed.
#pragma once

#include <jni.h>

#include "document/services/font_services.h"

namespace vex {

class FontDelegate : public ExtFontSource {
 public:
  FontDelegate() = default;
  ~FontDelegate() override;
  FontDelegate(const FontDelegate&) = delete;
  FontDelegate& operator=(const FontDelegate&) = delete;

  // Replaces the delegate (the previous reference is deleted); false when
  // no reference could be made.
  bool set(JNIEnv* env, jobject delegate);

  // Calls GetExtFont(ordering, fontName, style, int[1]). The int array's
  // element goes to faceInfo whenever the call returns; the path is copied
  // only when it fits pathSize bytes with its NUL, else it is empty.
  void getExtFont(const char* ordering, const char* fontName, int32_t style, char* path, int32_t pathSize,
                  int32_t* faceInfo) override;

 private:
  JavaVM* vm_ = nullptr;
  jobject delegate_ = nullptr;
};

}  // namespace vex
