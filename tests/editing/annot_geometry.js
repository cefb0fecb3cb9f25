// mutool run annot_geometry.js FILE: one line per annotation mupdf lists on
// every page, in page coordinates with y up (mupdf's y flipped against the
// page height): "page objnum type what numbers...", where what is rect,
// ink (every point of every stroke), line (both points), vert (the
// vertices) or quad (the box of each quadrilateral).
var doc = new Document(scriptArgs[0]);
function tryCall(f) { try { return f(); } catch (e) { return null; } }
function fixed(v) { return v.toFixed(3); }
for (var i = 0; i < doc.countPages(); ++i) {
  var page = doc.loadPage(i);
  var h = page.bound()[3];
  var annots = page.getAnnotations();
  for (var k = 0; k < annots.length; ++k) {
    var a = annots[k];
    var head = i + " " + a.getObject().asIndirect() + " " + a.getType() + " ";
    var r = tryCall(function () { return a.getRect(); });
    if (r) print(head + "rect " + [r[0], h - r[3], r[2], h - r[1]].map(fixed).join(" "));
    var ink = tryCall(function () { return a.getInkList(); });
    if (ink) {
      var pts = [];
      ink.forEach(function (s) { s.forEach(function (p) { pts.push(fixed(p[0]), fixed(h - p[1])); }); });
      print(head + "ink " + pts.join(" "));
    }
    var l = tryCall(function () { return a.getLine(); });
    if (l) print(head + "line " + [l[0][0], h - l[0][1], l[1][0], h - l[1][1]].map(fixed).join(" "));
    var v = tryCall(function () { return a.getVertices(); });
    if (v) {
      var vs = [];
      v.forEach(function (p) { vs.push(fixed(p[0]), fixed(h - p[1])); });
      print(head + "vert " + vs.join(" "));
    }
    var q = tryCall(function () { return a.getQuadPoints(); });
    if (q) {
      var boxes = [];
      q.forEach(function (p) {
        var xs = [p[0], p[2], p[4], p[6]], ys = [h - p[1], h - p[3], h - p[5], h - p[7]];
        boxes.push(fixed(Math.min.apply(null, xs)), fixed(Math.min.apply(null, ys)),
                   fixed(Math.max.apply(null, xs)), fixed(Math.max.apply(null, ys)));
      });
      print(head + "quad " + boxes.join(" "));
    }
  }
}
