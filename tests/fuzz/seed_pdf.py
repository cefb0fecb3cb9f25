"""Small PDF files for the seed scripts of the fuzz targets: object bodies
numbered from 1 (the first the catalog) written with a classic
cross-reference table."""


def pdf(objects):
    data = bytearray(b"%PDF-1.7\n")
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(data))
        data += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(data)
    data += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for o in offsets:
        data += b"%010d 00000 n \n" % o
    data += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(data)


def stream(dictionary, data):
    return b"<< %s /Length %d >>\nstream\n" % (dictionary, len(data)) + data + b"\nendstream"


def one_page(annots, catalog_extra=b"", objs=(), page_extra=b""):
    """Catalog (object 1), page tree (2), one 200 x 200 page (3) whose
    Annots name the given object numbers, then objs from 4 on."""
    refs = b" ".join(b"%d 0 R" % n for n in annots)
    return [b"<< /Type /Catalog /Pages 2 0 R %s >>" % catalog_extra,
            b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [%s] %s >>" % (refs, page_extra)] + list(objs)
