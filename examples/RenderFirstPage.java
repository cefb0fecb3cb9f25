import com.vexlor.pdf.Document;
import com.vexlor.pdf.Global;
import com.vexlor.pdf.Matrix;
import com.vexlor.pdf.Page;
import java.awt.image.BufferedImage;
import java.io.File;
import java.util.Arrays;
import javax.imageio.ImageIO;

/**
 * Renders page 1 of a PDF into a PNG through the engine, set up the way the
 * command-line tool sets itself up.
 *
 *   java -cp build/release/lib/vexdoc.jar:. -Djava.library.path=build/release/lib \
 *        RenderFirstPage build/release/resources in.pdf out.png [dpi]
 */
public class RenderFirstPage {
    /** Font folders of the Debian packages tools/setup.sh installs. */
    static final String[] FONT_DIRS = {
        "/usr/share/fonts/opentype/urw-base35", "/usr/share/fonts/truetype/dejavu",
        "/usr/share/fonts/truetype/wqy", "/usr/share/fonts/opentype/ipafont-gothic",
    };
    /** The standard-font outline files, in the order of Global.loadStdFont's slots. */
    static final String[] STD_FONTS = {
        "Courier", "Courier-Bold", "Courier-BoldOblique", "Courier-Oblique",
        "Helvetica", "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Oblique", "Symbol",
        "Times-Roman", "Times-Bold", "Times-BoldItalic", "Times-Italic", "ZapfDingbats",
    };

    public static void main(String[] args) throws Exception {
        if (args.length < 3) {
            System.err.println("usage: RenderFirstPage RESOURCES_DIR IN.pdf OUT.png [DPI]");
            System.exit(2);
        }
        File resources = new File(args[0]);
        float dpi = args.length > 3 ? Float.parseFloat(args[3]) : 72f;

        // libvexdoc.old.so from java.library.path; its helper library lies beside it.
        Global.load(null);

        // Every setting takes files, none a folder: the application lists its folders itself.
        Global.fontfileListStart();
        for (String dir : FONT_DIRS) {
            String[] names = new File(dir).list();
            if (names == null) continue;
            Arrays.sort(names);
            for (String name : names) {
                if (name.endsWith(".ttf") || name.endsWith(".otf") || name.endsWith(".ttc")) {
                    Global.fontfileListAdd(new File(dir, name).getPath());
                }
            }
        }
        Global.fontfileListEnd();
        // Fonts neither embedded nor registered nor standard draw in these.
        Global.setDefaultFont(null, "Nimbus Sans", false);
        Global.setDefaultFont(null, "Nimbus Mono PS", true);
        for (String ordering : new String[] {"GB1", "CNS1", "Korea1"}) {
            Global.setDefaultFont(ordering, "WenQuanYi Zen Hei", false);
            Global.setDefaultFont(ordering, "WenQuanYi Zen Hei Mono", true);
        }
        Global.setDefaultFont("Japan1", "IPAGothic", false);
        Global.setDefaultFont("Japan1", "IPAGothic", true);
        Global.setAnnotFont("DejaVu Sans");
        for (int i = 0; i < STD_FONTS.length; i++) {
            Global.loadStdFont(i, new File(resources, "stdfonts/" + STD_FONTS[i] + ".stdfont").getPath());
        }
        Global.setCMapsPath(new File(resources, "cmap_resources.bin").getPath(),
                new File(resources, "unicode_maps.bin").getPath());
        Global.setCMYKICCPath(new File(resources, "cmyk_table.bin").getPath());

        // Settings reach documents opened after them.
        long doc = Document.open(args[1], null);
        if (doc <= 0) {
            System.err.println("cannot open " + args[1] + ": code " + doc);
            System.exit(1);
        }
        long page = Document.getPage(doc, 0);
        float scale = dpi / 72f;
        int w = Math.max(1, Math.round(Document.getPageWidth(doc, 0) * scale));
        int h = Math.max(1, Math.round(Document.getPageHeight(doc, 0) * scale));
        // Page points (y up) to pixels (y down).
        long matrix = Matrix.createScale(scale, -scale, 0, h);
        int[] pixels = new int[w * h];
        Arrays.fill(pixels, 0xFFFFFFFF);  // white paper
        boolean done = Page.renderToBuf(page, pixels, w, h, matrix, Global.recommandedRenderMode());
        Matrix.destroy(matrix);
        // Pages are closed before their document (a page left open is closed with it).
        Page.close(page);
        Document.close(doc);
        if (!done) {
            System.err.println("page 1 did not render");
            System.exit(1);
        }

        // Each int holds the bytes R, G, B, A in memory order: on this
        // little-endian machine the value reads 0xAABBGGRR.
        BufferedImage image = new BufferedImage(w, h, BufferedImage.TYPE_INT_ARGB);
        for (int i = 0; i < pixels.length; i++) {
            int v = pixels[i];
            int r = v & 0xFF, g = (v >>> 8) & 0xFF, b = (v >>> 16) & 0xFF, a = v >>> 24;
            pixels[i] = a << 24 | r << 16 | g << 8 | b;
        }
        image.setRGB(0, 0, w, h, pixels, 0, w);
        if (!ImageIO.write(image, "png", new File(args[2]))) System.exit(1);
        System.out.println(w + "x" + h + " " + args[2]);
    }
}
