// mutool run annot_links.js FILE: the links mupdf finds, one a line:
// page index, bounds x0,y0,x1,y1 (displayed page, y down), link URI.
var doc = new Document(scriptArgs[0]);
var n = doc.countPages();
for (var i = 0; i < n; i++) {
  var links = doc.loadPage(i).getLinks();
  for (var j = 0; j < links.length; j++) {
    print(i + "\t" + links[j].bounds.join(",") + "\t" + links[j].uri);
  }
}
