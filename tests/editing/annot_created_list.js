// mutool run annot_created_list.js FILE
// One line per annotation and link of every page, as mutool sees them:
// "page Type x0,y0,x1,y1" with the bounds turned into page coordinates
// (the displayed page, y up), and for links the target (URI or page index).
var doc = new Document(scriptArgs[0]);
function box(b, h) {
  return [b[0], h - b[3], b[2], h - b[1]].map(function (v) { return v.toFixed(2); }).join(",");
}
for (var i = 0; i < doc.countPages(); ++i) {
  var page = doc.loadPage(i);
  var h = page.bound()[3];
  var annots = page.getAnnotations();
  for (var k = 0; k < annots.length; ++k) print(i + " " + annots[k].getType() + " " + box(annots[k].bound(), h));
  var links = page.getLinks();
  for (var k = 0; k < links.length; ++k) {
    var to = links[k].uri;
    if (!/^[a-z]+:/.test(to)) {
      var at = doc.resolveLink(to);
      to = typeof at == "object" ? at.page : at;
    }
    print(i + " Link " + box(links[k].bounds, h) + " " + to);
  }
}
