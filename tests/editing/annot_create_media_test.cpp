// FileAttachment and RichMedia annotations made on the pages of
// annot_pages.pdf (rotations 0-270, a CropBox off the origin), saved and read
// back by pikepdf (annot_media_oracle.py: the trees and the embedded bytes'
// sha256, compared with sha256sum of the files given) and qpdf --check; and
// refusals that must leave no embedded bytes for the save to write.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "annot_edit_doc.h"
#include "document/create/image_objects.h"
#include "editing/annot_create_media.h"
#include "editing/page_annots.h"

namespace vex {
namespace {

using namespace annotedit;
using testsupport::haveTool;
using testsupport::runCommand;
using testsupport::shellQuote;

// A scratch file of n bytes that deflate cannot shrink much (so that a copy
// left in the file would show), different for every seed.
std::string makeMediaFile(const std::string& name, size_t n, uint32_t seed) {
  // A small linear congruential generator, so the bytes depend on the size and seed alone and each
  // run embeds the same data.
  std::string bytes(n, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    // The top byte is used because the low bits of a generator modulo 2^32 repeat after short
    // periods, which deflate could exploit.
    bytes[i] = static_cast<char>(x >> 24);
  }
  const std::string path = testsupport::scratchDir() + "/" + name;
  // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function returning
  // void.
  EXPECT_TRUE(testsupport::writeFile(path, bytes));
  return path;
}

// sha256sum's digest of a file.
std::string sha256Of(const std::string& path) {
  std::string out;
  // A question mark can never equal a hexadecimal digest, so a failed command shows up wherever
  // digests are expected to match.
  if (runCommand("sha256sum " + shellQuote(path), &out) != 0) return "?";
  // sha256sum prints the digest, then a space and the file name; the text before the first space
  // is the digest.
  return out.substr(0, out.find(' '));
}

// Runs one command of the media oracle and splits its output into lines. A failing run gives an
// empty list, so callers check the number of lines, or that there are some, before they look at
// the contents.
std::vector<std::string> oracleLines(const std::string& command, const std::string& path) {
  std::string out;
  std::vector<std::string> lines;
  if (runCommand(std::string(kDebianPython) + " " + shellQuote(editingTestFile("annot_media_oracle.py")) + " " +
                     command + " " + shellQuote(path),
                 &out) != 0)
    return lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The tests ask this only after saving and running qpdf, so the creators are exercised even where
// the oracles are absent.
bool haveOracles() { return haveTool(kDebianPython) && haveTool("sha256sum"); }

// 24 wide and 30 high. As the sides differ, a width and height swapped on a rotated page would be
// noticed.
const FixedRect kPlace = rectOf(40, 120, 64, 150);

TEST(AnnotCreateMedia, AttachmentOnEveryPageCarriesTheFileAndIcon) {
  struct Case {
    int32_t icon;
    const char* name;
  };
  // 7 and -1 lie outside the known icons 0 to 3, one on each side, and must fall back to PushPin.
  const Case cases[] = {{0, "PushPin"}, {1, "Graph"}, {2, "Paperclip"}, {3, "Tag"}, {7, "PushPin"}, {-1, "PushPin"}};
  const std::string file = makeMediaFile("report.bin", 5000, 1);
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "attach.pdf"));
  std::vector<int32_t> rotation;
  for (int32_t i = 0; i < d.pageCount(); ++i) {
    PdfPage* p = d.page(i);
    rotation.push_back(p->rotate);
    const int32_t before = p->annotCount;
    for (const Case& c : cases) EXPECT_TRUE(addAnnotAttachment(p, file.c_str(), kPlace, c.icon)) << c.icon;
    EXPECT_EQ(p->annotCount, before + 6);
  }
  ASSERT_TRUE(d.save());
  EXPECT_EQ(qpdfProblems(d.path), "");
  if (!haveOracles()) GTEST_SKIP() << "no Debian python3 or sha256sum";
  const std::vector<std::string> lines = oracleLines("media", d.path);
  // The dump must hold the new attachments and nothing else, six for each page. The index
  // arithmetic below depends on it.
  ASSERT_EQ(lines.size(), rotation.size() * 6);
  // The embedded name is the last part of the path, not the full path that was passed in, and the
  // digest is that of the bytes as read back from the PDF.
  const std::string fs = "FS=report.bin:" + sha256Of(file);
  for (size_t k = 0; k < lines.size(); ++k) {
    const size_t page = k / 6;
    const Case& c = cases[k % 6];
    // 20 is Print (4) plus NoRotate (16). The icon has to stay upright on a turned page, and on an
    // unrotated one NoRotate is not set.
    const std::string f = rotation[page] % 360 != 0 ? "F=20" : "F=4";
    EXPECT_EQ(lines[k], std::to_string(page) + " FileAttachment " + f + " Name=/" + c.name + " C=1,1,0.502 " + fs);
  }
  // The stored rectangles keep the caller's size upright at its corner.
  std::string out;
  ASSERT_EQ(runCommand(std::string(kDebianPython) + " " + shellQuote(editingTestFile("annot_oracles.py")) +
                           " upright " + shellQuote(d.path),
                       &out),
            0);
  std::istringstream in(out);
  int upright = 0;
  for (std::string line; std::getline(in, line);) {
    int page = 0, obj = 0;
    double x0, y0, x1, y1;
    // Each line holds the page, the object number and the displayed rectangle. All six fields must
    // parse, or the comparisons would read unset variables.
    ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %lf %lf %lf %lf", &page, &obj, &x0, &y0, &x1, &y1), 6) << line;
    if (rotation[static_cast<size_t>(page)] % 360 == 0) continue;
    // Only the new attachments are NoRotate on the rotated pages.
    EXPECT_NEAR(x0, 40, 0.01) << line;
    // These are the corners of kPlace as the caller gave them, in displayed coordinates, whatever
    // the page's rotation.
    EXPECT_NEAR(y0, 120, 0.01) << line;
    EXPECT_NEAR(x1, 64, 0.01) << line;
    EXPECT_NEAR(y1, 150, 0.01) << line;
    ++upright;
  }
  int rotated = 0;
  for (int32_t r : rotation) rotated += r % 360 != 0;
  // Guards the loop above, which would pass without testing anything if the oracle printed no
  // lines for rotated pages. Three rotated pages, for instance, call for 18 matches.
  EXPECT_EQ(upright, rotated * 6);
}

TEST(AnnotCreateMedia, RichMediaTreesWithAndWithoutPlayer) {
  struct Case {
    bool player;
    int32_t type;
    const char* subtype;
  };
  // Players and types are mixed on purpose: type 9 is unknown and becomes Video, and the subtype
  // must follow the type argument with or without a player.
  const Case cases[] = {{false, 0, "Video"}, {true, 2, "Flash"}, {false, 3, "3D"},
                        {true, 1, "Sound"},  {false, 9, "Video"}, {true, 3, "3D"}};
  const std::string media = makeMediaFile("clip.mp4", 70000, 2);
  const std::string player = makeMediaFile("player.swf", 30000, 3);
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "richmedia.pdf"));
  // The poster image is stored in the document first, and all six annotations then use the same
  // reference for their appearance.
  const ObjectRef poster =
      newImageJpegFile(d.doc(), testsupport::fixturePath("editing/stamp.jpg").c_str(), false);
  // Object number 0 means that no image was made; each creation below would then be refused.
  ASSERT_NE(poster.objNum, 0);
  PdfPage* p = d.page(1);  // Rotate 90: the rich media is not upright
  for (const Case& c : cases)
    EXPECT_TRUE(addAnnotRichMedia(p, c.player ? player.c_str() : nullptr, media.c_str(), kPlace, c.type, poster));
  ASSERT_TRUE(d.save());
  EXPECT_EQ(qpdfProblems(d.path), "");
  if (!haveOracles()) GTEST_SKIP() << "no Debian python3 or sha256sum";
  const std::vector<std::string> lines = oracleLines("media", d.path);
  ASSERT_EQ(lines.size(), std::size(cases));
  const std::string mediaFile = "clip.mp4:" + sha256Of(media), playerFile = "player.swf:" + sha256Of(player);
  const std::string settings =
      " Settings=RichMediaSettings Activation=RichMediaActivation,XA,config"
      " Deactivation=RichMediaDeactivation,XD AP=/i0";
  for (size_t k = 0; k < lines.size(); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(k);
    // An asset is listed as its key, then the file name and digest: clip.mp4=clip.mp4:digest. With
    // a player there are two, in ascending key order, as a name tree requires.
    std::string names = "Names=clip.mp4=" + mediaFile;
    std::string instance = std::string(c.subtype) + ",instances=1,RichMediaInstance," + c.subtype;
    // With a player, the instance's asset is the player, and the media is reached through the
    // variables as source=clip.mp4. Without one, the media itself is the asset and there are no
    // variables.
    if (c.player) {
      names += ";player.swf=" + playerFile;
      instance += ",asset=player.swf,vars=source=clip.mp4&volume=1.00,RichMediaParams";
    } else {
      instance += ",asset=clip.mp4,vars=-";
    }
    // The leading 1 is the page index, and F=4 holds even though this page is rotated.
    EXPECT_EQ(lines[k], "1 RichMedia F=4 Type=/RichMediaContent " + names +
                            " Configurations=RichMediaConfiguration," + instance + settings);
  }
}

// Refused creations store nothing at all: no object is added or changed,
// and a later save holds none of the media's bytes.
TEST(AnnotCreateMedia, RefusalsEmbedNothing) {
  const std::string media = makeMediaFile("movie.mp4", 60000, 4);
  const std::string player = makeMediaFile("play.swf", 20000, 5);
  const std::string missing = testsupport::scratchDir() + "/no-such-file.swf";
  // A folder is a case of its own because on Linux opening one for reading can succeed, and only
  // the read fails.
  const std::string folder = testsupport::scratchDir();
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "refused.pdf"));
  // Created before the counters below are taken, so the poster's own object counts as part of the
  // baseline.
  const ObjectRef poster =
      newImageJpegFile(d.doc(), testsupport::fixturePath("editing/stamp.jpg").c_str(), false);
  ASSERT_NE(poster.objNum, 0);
  PdfPage* p = d.page(0);
  // The page's own reference: an object that exists but is a dictionary, not a stream.
  const ObjectRef notStream = {p->objNum, p->gen};
  struct Case {
    const char* what;
    const char* player;
    const char* media;
    ObjectRef poster;
  };
  // Each row breaks one requirement. The rows with a readable player and an unusable media file
  // matter most: a creator that stored the player before checking the media would leave its bytes
  // behind.
  const Case cases[] = {
      {"no poster", nullptr, media.c_str(), {0, 0}},
      {"no poster, with player", player.c_str(), media.c_str(), {0, 0}},
      {"poster names no stream", nullptr, media.c_str(), notStream},
      {"poster number past the table", nullptr, media.c_str(), {999999, 0}},
      {"player cannot be read", missing.c_str(), media.c_str(), poster},
      {"player is a folder", folder.c_str(), media.c_str(), poster},
      {"media cannot be read", player.c_str(), missing.c_str(), poster},
      {"no media path", player.c_str(), nullptr, poster},
  };
  const int32_t changed = d.doc()->changed.size();
  // The next free number is watched as well as the changed objects, so a number that was reserved
  // and then abandoned also counts as a trace.
  const int32_t next = d.doc()->nextObjectNumber;
  const int32_t listed = p->annotCount;
  for (const Case& c : cases) {
    EXPECT_FALSE(addAnnotRichMedia(p, c.player, c.media, kPlace, 0, c.poster)) << c.what;
    EXPECT_EQ(d.doc()->changed.size(), changed) << c.what;
    EXPECT_EQ(d.doc()->nextObjectNumber, next) << c.what;
  }
  // Attachments get the same treatment: a missing file, a folder and a null path must all be
  // refused.
  EXPECT_FALSE(addAnnotAttachment(p, missing.c_str(), kPlace, 0));
  EXPECT_FALSE(addAnnotAttachment(p, folder.c_str(), kPlace, 0));
  EXPECT_FALSE(addAnnotAttachment(p, nullptr, kPlace, 0));
  EXPECT_EQ(d.doc()->changed.size(), changed);
  EXPECT_EQ(p->annotCount, listed);
  ASSERT_TRUE(d.save());
  EXPECT_EQ(qpdfProblems(d.path), "");
  if (!haveOracles()) GTEST_SKIP() << "no Debian python3 or sha256sum";
  const std::vector<std::string> digests = oracleLines("streams", d.path);
  // With no digests the loop below would pass without comparing anything.
  ASSERT_FALSE(digests.empty());
  for (const std::string& digest : digests) {
    EXPECT_NE(digest, sha256Of(media));
    EXPECT_NE(digest, sha256Of(player));
  }
}

// On a page whose content is not loaded both creators still put the
// annotation into Annots; the in-memory list is not there to extend.
TEST(AnnotCreateMedia, ClosedPageIsListedInAnnotsOnly) {
  const std::string file = makeMediaFile("notes.txt", 100, 6);
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "closed.pdf"));
  const ObjectRef poster =
      newImageJpegFile(d.doc(), testsupport::fixturePath("editing/stamp.jpg").c_str(), false);
  PdfPage* p = d.page(3, false);
  // The in-memory list is empty because the page is not loaded, so annotsNumbers, which reads the
  // page's Annots, is the measure used here.
  ASSERT_EQ(p->annotCount, 0);
  const size_t before = annotsNumbers(p).size();
  EXPECT_TRUE(addAnnotAttachment(p, file.c_str(), kPlace, 2));
  EXPECT_TRUE(addAnnotRichMedia(p, "", file.c_str(), kPlace, 1, poster));
  // Both annotations reach Annots while the in-memory count stays at 0.
  EXPECT_EQ(annotsNumbers(p).size(), before + 2);
  EXPECT_EQ(p->annotCount, 0);
  ASSERT_TRUE(d.save());
  EXPECT_EQ(qpdfProblems(d.path), "");
  if (!haveOracles()) GTEST_SKIP() << "no Debian python3 or sha256sum";
  const std::vector<std::string> lines = oracleLines("media", d.path);
  ASSERT_EQ(lines.size(), 2u);
  // The page's rotation is honoured without loading its content, hence F=20.
  EXPECT_NE(lines[0].find("3 FileAttachment F=20 Name=/Paperclip"), std::string::npos) << lines[0];
  // An empty player path is no player: one asset, the media as Asset.
  EXPECT_NE(lines[1].find("Names=notes.txt=notes.txt:" + sha256Of(file) + " "), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("Sound,asset=notes.txt,vars=-"), std::string::npos) << lines[1];
}

TEST(AnnotCreateMedia, IconAndTypeNames) {
  const struct {
    int32_t n;
    const char* icon;
    const char* type;
  } cases[] = {{0, "PushPin", "Video"}, {1, "Graph", "Sound"},   {2, "Paperclip", "Flash"},
               {3, "Tag", "3D"},        {4, "PushPin", "Video"}, {-5, "PushPin", "Video"}};
  // Both tables cover 0 to 3, and a number beyond either end gives the entry for 0 rather than
  // null.
  for (const auto& c : cases) {
    EXPECT_STREQ(attachmentIconName(c.n), c.icon) << c.n;
    EXPECT_STREQ(richMediaSubtype(c.n), c.type) << c.n;
  }
}

}  // namespace
}  // namespace vex
