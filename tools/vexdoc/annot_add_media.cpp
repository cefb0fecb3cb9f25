// vexdoc annot add kinds that embed files:
//   annot add IN OUT --page N attach FILE --rect R [--icon I]
//   annot add IN OUT --page N richmedia MEDIA --poster JPEG --rect R [--player P] [--type T]
// attach embeds FILE under an icon (1 Graph, 2 Paperclip, 3 Tag, other
// PushPin); richmedia embeds MEDIA (and the player P) and shows the JPEG as
// its poster; T is 1 Sound, 2 Flash, 3 3D, other Video (the default 0).
#include <string>

#include "annot_cli.h"
#include "api/doc_handle.h"
#include "command.h"
#include "editing/annot_create_media.h"

namespace vex {

namespace {

bool mediaRect(const AnnotArgs& a, FixedRect* rect) {
  if (annotRect(a.option("--rect"), rect)) return true;
  commandError("--rect X0,Y0,X1,Y1 is needed");
  return false;
}

// An optional whole-number option: def when absent.
bool optionalInt(const AnnotArgs& a, const char* name, int def, int* out) {
  *out = def;
  if (!a.has(name)) return true;
  if (annotInt(a.option(name), -0x7FFFFFFF, 0x7FFFFFFF, out)) return true;
  commandError(std::string(name) + " takes a whole number");
  return false;
}

bool addAttach(AnnotSession*, PdfPage* page, const AnnotArgs& a) {
  FixedRect rect;
  int icon = 0;
  if (a.plain.size() != 4) return commandError(annotUsage()), false;
  if (!mediaRect(a, &rect) || !optionalInt(a, "--icon", 0, &icon)) return false;
  const std::string& file = a.plain[3];
  if (!addAnnotAttachment(page, file.c_str(), rect, icon))
    return commandError("cannot embed " + file), false;
  return true;
}

bool addRichMedia(AnnotSession* s, PdfPage* page, const AnnotArgs& a) {
  FixedRect rect;
  int type = 0;
  if (a.plain.size() != 4) return commandError(annotUsage()), false;
  if (!mediaRect(a, &rect) || !optionalInt(a, "--type", 0, &type)) return false;
  const std::string poster = a.option("--poster");
  if (poster.empty()) return commandError("richmedia needs --poster JPEG"), false;
  const int32_t image = s->h->newImageJPEG(poster.c_str(), 0);
  if (image == 0) return commandError("cannot read the JPEG file " + poster), false;
  const std::string& media = a.plain[3];
  const std::string player = a.option("--player");
  if (a.has("--player") && player.empty()) return commandError("--player needs a file"), false;
  if (!addAnnotRichMedia(page, a.has("--player") ? player.c_str() : nullptr, media.c_str(), rect, type,
                         {image, 0}))
    return commandError("cannot embed " + media + (a.has("--player") ? " with the player " + player : "")), false;
  return true;
}

AnnotAddRegistration attachKind({"attach", "attach FILE --rect R [--icon I]", {"--icon"}, addAttach});
AnnotAddRegistration richMediaKind({"richmedia", "richmedia MEDIA --poster JPEG --rect R [--player P] [--type T]",
                                    {"--poster", "--player", "--type"}, addRichMedia});

}  // namespace

}  // namespace vex
