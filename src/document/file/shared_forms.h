// Generated appearance forms that many annotations name. A page of notes
// shows a handful of looks (an icon in a colour) many thousand times: each
// look is made once and every note of that look names the one form. An
// annotation whose look changes first takes a copy of its own (the form's
// number is recorded here, so the edit can tell it is not the only user).
#pragma once

#include <cstdint>

#include "base/geometry.h"
#include "base/grow_array.h"

namespace vex {

// What a generated icon form draws: the icon (its content text, which lives
// as long as the program), the colour word (alpha in the top byte) and the
// box.
struct FormLook {
  const void* icon;
  uint32_t color;
  FixedRect box;

  bool operator==(const FormLook& o) const {
    return icon == o.icon && color == o.color && box.x0 == o.box.x0 && box.y0 == o.box.y0 && box.x1 == o.box.x1 &&
           box.y1 == o.box.y1;
  }
};

class SharedForms {
 public:
  // Looks recorded at most: past them a note gets a form of its own, as
  // before, and the lookups stay short.
  static constexpr int32_t kMaxLooks = 256;

  // The object number of the form made for look, or 0.
  int32_t find(const FormLook& look) const {
    for (int32_t i = 0; i < forms_.size(); ++i)
      if (forms_[i].look == look) return forms_[i].objNum;
    return 0;
  }
  // Records the form objNum (generation 0) as the one drawn for look. False
  // when it is not recorded (the form is then used by its maker only).
  bool remember(const FormLook& look, int32_t objNum) {
    if (objNum <= 0 || forms_.size() >= kMaxLooks || find(look) != 0) return false;
    return forms_.append(Entry{look, objNum});
  }
  // Whether objNum is a form several annotations may name.
  bool contains(int32_t objNum) const {
    for (int32_t i = 0; objNum > 0 && i < forms_.size(); ++i)
      if (forms_[i].objNum == objNum) return true;
    return false;
  }
  void clear() { forms_.clear(); }

 private:
  struct Entry {
    FormLook look;
    int32_t objNum;
  };
  GrowArray<Entry> forms_;
};

}  // namespace vex
