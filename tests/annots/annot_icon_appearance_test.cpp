// Generated note and attachment appearances (tests/fixtures/annots/
// icons.pdf and edits.pdf, made by make_edits.py): the icon read from Name,
// the content (fill colour line, gsNN line, icon stream), the BBox and the
// 20 x 20 Rect of notes, the transparency state and its naming, setIcon and
// setIconName (whose checks come before anything is written), and a direct
// annotation whose appearance stays in memory: loading its page again adds
// no objects to the document; annotations of one look share one form.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "annot_test_content.h"
#include "annot_test_page.h"
#include "annots/annot_attachment.h"
#include "annots/annot_icons.h"
#include "annots/annot_text.h"
#include "base/pdf_value.h"
#include "document/create/new_objects.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/pages/form_xobject.h"
#include "filters/stream_filter.h"

namespace vex {
namespace {

using annottest::bboxEntry;
using annottest::contentOf;
using annottest::gstateOf;

TEST(AnnotIconAppearance, NotesWithoutAppearanceGetTheirIconInTheirColour) {
  annottest::NamedAnnots page;
  ASSERT_TRUE(page.openPage("annots/icons.pdf", 0));
  for (int32_t i = 0; i < TEXT_ICON_COUNT; ++i) {
    for (int half = 0; half < 2; ++half) {
      const std::string nm = std::string("Text-") + textIconNames[i] + "-" + std::to_string(half);
      auto* a = page.named<AnnotText>(nm, ANNOT_TEXT);
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(a->icon, i) << nm;
      ASSERT_NE(a->appearance, nullptr) << nm;
      const std::string content = contentOf(page.doc(), a);
      const std::string first = content.substr(0, content.find('\n') + 1);
      EXPECT_NE(first.find(" rg\r\n"), std::string::npos) << nm;
      EXPECT_EQ(content.find("/gs00 gs\r\n") == first.size(), half == 1) << nm << ": " << content.substr(0, 60);
      EXPECT_NE(content.find(textIconStreams[i]), std::string::npos) << nm;
      EXPECT_EQ(bboxEntry(a, 2), 20 * FIXED26_ONE) << nm;
      EXPECT_EQ(bboxEntry(a, 3), 20 * FIXED26_ONE) << nm;
      EXPECT_EQ(a->rect.x1 - a->rect.x0, 20 * FIXED26_ONE) << nm;
      EXPECT_EQ(a->rect.y1 - a->rect.y0, 20 * FIXED26_ONE) << nm;
      if (half == 1) {
        EXPECT_EQ(a->colorWord >> 24, 128u) << nm;
        PdfValue gs = gstateOf(page.doc(), a, "gs00");
        ASSERT_EQ(gs->kind, KIND_DICT) << nm;
        const Fixed26 want = (static_cast<int64_t>(128) << 26) / 255;
        EXPECT_EQ(dictFind(gs->dict, "ca")->real, want) << nm;
        EXPECT_EQ(dictFind(gs->dict, "CA")->real, want) << nm;
      }
    }
  }
  // Yellow, opaque: the first line of the content.
  auto* note = page.named<AnnotText>("Text-Note-0", ANNOT_TEXT);
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(contentOf(page.doc(), note).substr(0, 31), "1.000000 1.000000 0.000000 rg\r\n");
}

// A note that names no colour gets a light icon (outlines filled white, its
// CA kept), not one filled with the black of the colour word's default; a
// named colour is used as it is (annots/note_colours.pdf, made by
// make_note_colours.py).
TEST(AnnotIconAppearance, NotesNamingNoColourAreLight) {
  annottest::NamedAnnots page;
  ASSERT_TRUE(page.openPage("annots/note_colours.pdf", 0));
  const struct {
    const char* nm;
    const char* firstLines;
    uint32_t word;
  } cases[] = {
      {"nocolour", "1.000000 1.000000 1.000000 rg\r\n", 0xFFFFFFFFu},
      {"emptycolour", "1.000000 1.000000 1.000000 rg\r\n", 0xFFFFFFFFu},
      {"twocomponents", "1.000000 1.000000 1.000000 rg\r\n", 0xFFFFFFFFu},
      {"nocolourhalf", "1.000000 1.000000 1.000000 rg\r\n/gs00 gs\r\n", 0x80FFFFFFu},
      {"blue", "0.000000 0.000000 1.000000 rg\r\n", 0xFF0000FFu},
  };
  for (const auto& c : cases) {
    auto* note = page.named<AnnotText>(c.nm, ANNOT_TEXT);
    ASSERT_NE(note, nullptr) << c.nm;
    ASSERT_NE(note->appearance, nullptr) << c.nm;
    const std::string content = contentOf(page.doc(), note);
    EXPECT_EQ(content.substr(0, std::strlen(c.firstLines)), c.firstLines) << c.nm;
    EXPECT_EQ(note->colorWord, c.word) << c.nm;
  }
}

TEST(AnnotIconAppearance, AttachmentsUseTheirIconBoxesAndKeepTheirRect) {
  annottest::NamedAnnots page;
  ASSERT_TRUE(page.openPage("annots/icons.pdf", 0));
  const int32_t width[] = {14, 20, 7, 20}, height[] = {20, 20, 17, 17};
  for (int32_t i = 0; i < ATTACHMENT_ICON_COUNT; ++i) {
    for (int half = 0; half < 2; ++half) {
      const std::string nm = std::string("FileAttachment-") + attachmentIconNames[i] + "-" + std::to_string(half);
      auto* a = page.named<AnnotFileAttachment>(nm, ANNOT_FILE_ATTACHMENT);
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(a->icon, i) << nm;
      ASSERT_NE(a->appearance, nullptr) << nm;
      EXPECT_EQ(bboxEntry(a, 2), fixedFromInt(width[i])) << nm;
      EXPECT_EQ(bboxEntry(a, 3), fixedFromInt(height[i])) << nm;
      EXPECT_EQ(a->rect.x1 - a->rect.x0, 30 * FIXED26_ONE) << nm;
      const std::string content = contentOf(page.doc(), a);
      EXPECT_NE(content.find(attachmentIconStreams[i]), std::string::npos) << nm;
      EXPECT_EQ(content.find("/gs00 gs") != std::string::npos, half == 1) << nm;
      EXPECT_EQ(a->fileSpec.kind, FILESPEC_DICT) << nm;
    }
  }
}

TEST(AnnotIconAppearance, SetColorAndSetIconRegenerate) {
  annottest::NamedAnnots page;
  ASSERT_TRUE(page.openPage("annots/edits.pdf", 0));
  auto* text = page.named<AnnotText>("text", ANNOT_TEXT);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->icon, 1);  // Comment
  // setIcon(20) is setIcon(0): Name /Note and the Note stream.
  text->setIcon(20);
  EXPECT_EQ(text->icon, 0);
  EXPECT_NE(contentOf(page.doc(), text).find(textIconStreams[0]), std::string::npos);
  // Alpha 250 is opaque; 249 makes a state of 249/255.
  uint32_t c = 0xFA00FF00u;
  text->setColor(&c);
  EXPECT_EQ(contentOf(page.doc(), text).find(" gs\r\n"), std::string::npos);
  c = 0xF900FF00u;
  text->setColor(&c);
  PdfValue gs = gstateOf(page.doc(), text, "gs00");
  ASSERT_EQ(gs->kind, KIND_DICT);
  EXPECT_EQ(dictFind(gs->dict, "ca")->real, (static_cast<int64_t>(249) << 26) / 255);
  text->reload();
  EXPECT_EQ(text->icon, 0);
  EXPECT_EQ(text->colorWord, c);
  EXPECT_NE(contentOf(page.doc(), text).find("/gs00 gs"), std::string::npos);

  // gs00 and gs01 are taken in this appearance's resources: gs02.
  auto* busy = page.named<AnnotText>("busy", ANNOT_TEXT);
  ASSERT_NE(busy, nullptr);
  busy->setColor(&c);
  EXPECT_NE(contentOf(page.doc(), busy).find("/gs02 gs\r\n"), std::string::npos);
  EXPECT_EQ(gstateOf(page.doc(), busy, "gs02")->kind, KIND_DICT);

  auto* attachment = page.named<AnnotFileAttachment>("attachment", ANNOT_FILE_ATTACHMENT);
  ASSERT_NE(attachment, nullptr);
  EXPECT_EQ(attachment->icon, 3);
  EXPECT_EQ(bboxEntry(attachment, 3), 17 * FIXED26_ONE);
  attachment->setIcon(9);  // out of range: PushPin
  EXPECT_EQ(attachment->icon, 0);
  attachment->reload();
  EXPECT_EQ(attachment->icon, 0);
  EXPECT_EQ(bboxEntry(attachment, 2), 14 * FIXED26_ONE);
}

TEST(AnnotIconAppearance, SetIconNameChecksBeforeItWrites) {
  annottest::NamedAnnots page;
  ASSERT_TRUE(page.openPage("annots/edits.pdf", 0));
  auto* text = page.named<AnnotText>("text", ANNOT_TEXT);
  ASSERT_NE(text, nullptr);
  PdfDocument* doc = page.doc();
  // A form that is no indirect stream: refused, Name and icon unchanged.
  FormXObject loose;
  EXPECT_FALSE(text->setIconName("Key", &loose));
  EXPECT_FALSE(text->setIconName(nullptr, &loose));
  PdfValue d;
  doc->getIndirectObject(d.get(), text->refNum, text->refGen);
  EXPECT_STREQ(dictFind(d->dict, "Name")->name, "Comment");
  EXPECT_EQ(text->icon, 1);
  // A ready form: Name, AP and the cached form follow.
  std::unique_ptr<FormXObject> ready(newEmptyForm(doc));
  ASSERT_NE(ready, nullptr);
  ASSERT_TRUE(text->setIconName("Custom", ready.get()));
  EXPECT_EQ(text->icon, 0);
  doc->getIndirectObject(d.get(), text->refNum, text->refGen);
  EXPECT_STREQ(dictFind(d->dict, "Name")->name, "Custom");
  PdfValue ap;
  resolveInto(doc, ap.get(), dictFind(d->dict, "AP"));
  ASSERT_EQ(ap->kind, KIND_DICT);
  EXPECT_EQ(dictFind(ap->dict, "N")->objNum, ready->value.stream->objNum);

  auto* attachment = page.named<AnnotFileAttachment>("attachment", ANNOT_FILE_ATTACHMENT);
  ASSERT_NE(attachment, nullptr);
  EXPECT_FALSE(attachment->setIconName("Graph", &loose));
  EXPECT_EQ(attachment->icon, 3);
  ASSERT_TRUE(attachment->setIconName("Graph", ready.get()));
  EXPECT_EQ(attachment->icon, 1);
}

TEST(AnnotIconAppearance, DirectNoteKeepsItsAppearanceInMemory) {
  annottest::NamedAnnots page;
  ASSERT_TRUE(page.openPage("annots/edits.pdf", 0));
  const int32_t afterFirstLoad = page.doc()->changed.size();
  const int32_t nextNumber = page.doc()->nextObjectNumber;
  auto* direct = page.named<AnnotText>("directtext", ANNOT_TEXT);
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(direct->refNum, 0);
  ASSERT_NE(direct->appearance, nullptr);
  // Drawn from memory: blue note at alpha 128 with its state.
  const std::string content = contentOf(page.doc(), direct);
  EXPECT_EQ(content.substr(0, 41), "0.000000 0.000000 1.000000 rg\r\n/gs00 gs\r\n");
  EXPECT_EQ(gstateOf(page.doc(), direct, "gs00")->kind, KIND_DICT);
  EXPECT_EQ(direct->appearance->value.stream->objNum, 0);
  // Each view of the page loads the annotations again: nothing is added.
  for (int view = 0; view < 3; ++view) ASSERT_TRUE(page.openPage("annots/edits.pdf", 0));
  EXPECT_EQ(page.doc()->changed.size(), afterFirstLoad);
  EXPECT_EQ(page.doc()->nextObjectNumber, nextNumber);
  direct = page.named<AnnotText>("directtext", ANNOT_TEXT);
  ASSERT_NE(direct, nullptr);
  const uint32_t c = 0xFFFF0000u;
  direct->setColor(&c);
  EXPECT_EQ(contentOf(page.doc(), direct).substr(0, 31), "1.000000 0.000000 0.000000 rg\r\n");
  EXPECT_EQ(page.doc()->changed.size(), afterFirstLoad);
}

// Notes and attachments of one look (icon, colour, alpha) name one generated
// form (annots/shared_icons.pdf, made by make_shared_icons.py): a page of
// many thousand notes makes a handful of forms, not one each. Changing one
// annotation's look gives it a form of its own; the others keep theirs, also
// after the page is loaded again.
TEST(AnnotIconAppearance, AnnotationsOfOneLookShareTheirFormUntilOneChanges) {
  annottest::NamedAnnots page;
  ASSERT_TRUE(page.openPage("annots/shared_icons.pdf", 0));
  PdfDocument* doc = page.doc();
  auto formOf = [&](const char* nm) {
    PdfAnnot* a = page.named(nm);
    return a != nullptr && a->appearance != nullptr && a->appearance->value.kind == KIND_STREAM
               ? a->appearance->value.stream->objNum
               : -1;
  };
  const int32_t yellow = formOf("n0"), blue = formOf("h0"), pin = formOf("a0");
  ASSERT_GT(yellow, 0);
  EXPECT_EQ(formOf("n1"), yellow);
  EXPECT_EQ(formOf("n2"), yellow);
  EXPECT_EQ(formOf("h1"), blue);
  EXPECT_EQ(formOf("a1"), pin);
  EXPECT_NE(blue, yellow);
  EXPECT_NE(pin, yellow);
  EXPECT_NE(pin, blue);
  // Three forms and the half-alpha state of the blue look, nothing more.
  EXPECT_EQ(doc->nextObjectNumber - yellow, 4);
  // The dictionaries name the shared forms too.
  for (const char* nm : {"n0", "n1", "n2"}) {
    PdfValue d, ap;
    PdfAnnot* a = page.named(nm);
    ASSERT_NE(a, nullptr);
    doc->getIndirectObject(d.get(), a->refNum, a->refGen);
    resolveInto(doc, ap.get(), dictFind(d->dict, "AP"));
    ASSERT_EQ(ap->kind, KIND_DICT) << nm;
    EXPECT_EQ(dictFind(ap->dict, "N")->objNum, yellow) << nm;
  }
  const std::string yellowContent = contentOf(doc, page.named("n0"));
  EXPECT_EQ(yellowContent.substr(0, 31), "1.000000 1.000000 0.000000 rg\r\n");

  // A new colour: n1 alone.
  auto* n1 = page.named<AnnotText>("n1", ANNOT_TEXT);
  ASSERT_NE(n1, nullptr);
  uint32_t red = 0xFFFF0000u;
  n1->setColor(&red);
  EXPECT_NE(formOf("n1"), yellow);
  EXPECT_EQ(contentOf(doc, n1).substr(0, 31), "1.000000 0.000000 0.000000 rg\r\n");
  EXPECT_EQ(contentOf(doc, page.named("n0")), yellowContent);
  EXPECT_EQ(contentOf(doc, page.named("n2")), yellowContent);
  // A new alpha: h1's state changes, h0's stays 127/255 (CA 0.5).
  auto* h1 = page.named<AnnotText>("h1", ANNOT_TEXT);
  ASSERT_NE(h1, nullptr);
  const uint32_t quarter = 0x400000FFu;
  h1->setColor(&quarter);
  EXPECT_NE(formOf("h1"), blue);
  const PdfValue kept = gstateOf(doc, page.named("h0"), "gs00");
  ASSERT_EQ(kept->kind, KIND_DICT);
  EXPECT_EQ(dictFind(kept->dict, "ca")->real, (static_cast<int64_t>(127) << 26) / 255);
  // A new icon: a1 alone.
  auto* a1 = page.named<AnnotFileAttachment>("a1", ANNOT_FILE_ATTACHMENT);
  ASSERT_NE(a1, nullptr);
  a1->setIcon(2);
  EXPECT_NE(formOf("a1"), pin);
  EXPECT_NE(contentOf(doc, page.named("a0")).find(attachmentIconStreams[0]), std::string::npos);

  // Loaded again, n0 reads its form from AP and still knows it is shared.
  ASSERT_TRUE(page.openPage("annots/shared_icons.pdf", 0));
  EXPECT_EQ(formOf("n0"), yellow);
  EXPECT_EQ(formOf("n2"), yellow);
  auto* n0 = page.named<AnnotText>("n0", ANNOT_TEXT);
  ASSERT_NE(n0, nullptr);
  const uint32_t green = 0xFF00FF00u;
  n0->setColor(&green);
  EXPECT_NE(formOf("n0"), yellow);
  EXPECT_EQ(contentOf(doc, page.named("n2")), yellowContent);
}

}  // namespace
}  // namespace vex
