// Draws the skin's pictures (logos, glyphs, file-type sheets) into a folder, so that the
// repository holds no binary pictures: the build runs this program and puts the results in
// the program folder. Usage: qyn_skin_pictures <output folder>

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cstdio>
#include <functional>

namespace {

// Brand colours the selected tray and tree pictures, the info glyph and the small logo's sheet, so
// changing it recolours every selected state at once.
const QColor Brand(0x00, 0x40, 0x8D);
// Accent fills the mark's bands (both DrawWordmark and the small logo pass it), the full bin's dot
// and the scanner's line.
const QColor Accent(0x7C, 0xBD, 0x08);
const QColor White(0xFF, 0xFF, 0xFF);
const QColor Dark(0x33, 0x33, 0x33);
const QColor Grey(0x80, 0x80, 0x80);
const QColor Silver(0xC0, 0xC0, 0xC0);

// Set once by main before DrawAll runs; Save joins it and a slash to each picture name, so names
// such as "skin/eye.png" land in subfolders of it.
QString g_OutDir;
// Save clears this on a failed write but lets the remaining pictures still be drawn, so one bad
// file does not hide others; main turns it into exit code 1.
bool g_Ok = true;

// Draws a picture of w x h logical pixels at the given scale; the painter works in logical
// units on a transparent canvas.
void Save(const QString &i_Name, int i_W, int i_H, int i_Scale,
          const std::function<void(QPainter &, QRectF)> &i_Draw)
{
    // The canvas is in device pixels: a 16 x 16 picture at scale 2 becomes a 32 x 32 image.
    QImage image(i_W * i_Scale, i_H * i_Scale, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are not initialised, so it is cleared first; whatever the drawing
    // leaves untouched stays transparent.
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block so it is destroyed, and its drawing finished, before
        // the image is saved below.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // After this the drawing code works in logical units, and pen widths scale as well: a 1.6
        // stroke at scale 2 is 3.2 device pixels wide.
        p.scale(i_Scale, i_Scale);
        i_Draw(p, QRectF(0, 0, i_W, i_H));
    }
    const QString path = g_OutDir + QLatin1Char('/') + i_Name;
    // Creates subfolders such as "skin" on demand; its result is not checked, because a folder
    // that cannot be made shows up as the save failing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The format is given explicitly rather than left to be guessed from the file suffix.
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        g_Ok = false;
    }
}

QPen Stroke(const QColor &i_Color, qreal i_Width)
{
    // Round caps and joins give every stroked glyph rounded line ends and corners; the caps reach
    // half the width past each end point, which Cross allows for.
    return QPen(i_Color, i_Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QFont SansFont(qreal i_PixelSize, bool i_Bold)
{
    QFont f;
    // A list of families: the first one installed is used, otherwise Qt falls back to its default.
    f.setFamilies({"DejaVu Sans", "Segoe UI"});
    // Pixel sizes must be whole and at least 1: 23.92 rounds to 24, while 0.3 would round to 0 and
    // is raised to 1.
    f.setPixelSize(qMax(1, qRound(i_PixelSize)));
    f.setBold(i_Bold);
    return f;
}

// The program's mark: a sheet with a folded corner and a leaf-green band.
void DrawMark(QPainter &p, const QRectF &r, const QColor &i_Sheet, const QColor &i_Band)
{
    // Every measure is a fraction of r, so the mark scales to any rectangle; the fold is 30% of
    // the width, 6 for a width of 20.
    const qreal w = r.width();
    const qreal h = r.height();
    const qreal fold = w * 0.3;
    QPainterPath sheet;
    sheet.moveTo(r.left(), r.top());
    // The top edge stops one fold short of the right side and a diagonal cuts off the corner; the
    // corner path below fills that triangle.
    sheet.lineTo(r.left() + w - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.right(), r.bottom());
    sheet.lineTo(r.left(), r.bottom());
    sheet.closeSubpath();
    p.fillPath(sheet, i_Sheet);
    QPainterPath corner;
    corner.moveTo(r.left() + w - fold, r.top());
    corner.lineTo(r.left() + w - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    corner.closeSubpath();
    // darker(130) divides the colour's value by 1.3, so the fold reads as the sheet's shadowed
    // underside in any sheet colour.
    p.fillPath(corner, i_Sheet.darker(130));
    // A full-width band 16% tall starts at 55% of the height; the next line adds a shorter bar,
    // half the width, at 28%.
    p.fillRect(QRectF(r.left(), r.top() + h * 0.55, w, h * 0.16), i_Band);
    p.fillRect(QRectF(r.left() + w * 0.15, r.top() + h * 0.28, w * 0.5, h * 0.07), i_Band);
}

void DrawWordmark(QPainter &p, const QRectF &r, const QColor &i_Text, const QColor &i_Sheet)
{
    // The mark takes 80% of the height, is 0.78 as wide as tall, sits 4 from the left and is
    // centred vertically: for the 199 x 50 login logo it is 40 tall, 31.2 wide and starts 5 from
    // the top.
    const qreal markH = r.height() * 0.8;
    const QRectF mark(r.left() + 4, r.top() + (r.height() - markH) / 2, markH * 0.78, markH);
    DrawMark(p, mark, i_Sheet, Accent);
    p.setPen(i_Text);
    const QString name = QStringLiteral("Folianta");
    // The text starts 8 right of the mark and ends 4 short of r's right edge (width r.right -
    // mark.right - 12).
    const QRectF textRect(mark.right() + 8, r.top(), r.right() - mark.right() - 12, r.height());
    // The largest size at which the name fits beside the mark.
    qreal size = r.height() * 0.52;
    // Starts at 52% of the height (26 for a 50-high logo) and steps down by 1 until the bold name
    // fits; once the size reaches 6 the loop stops even if the name is still too wide, so text can
    // overflow very narrow logos.
    while (size > 6 &&
           QFontMetricsF(SansFont(size, true)).horizontalAdvance(name) > textRect.width())
        size -= 1;
    p.setFont(SansFont(size, true));
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, name);
}

void Cross(QPainter &p, const QRectF &r, const QColor &c, qreal width)
{
    p.setPen(Stroke(c, width));
    // Inset by the pen width so the round caps stay inside r: in a 12-wide rect with width 1.6 the
    // lines run from 1.6 to 10.4.
    const QRectF a = r.adjusted(width, width, -width, -width);
    p.drawLine(a.topLeft(), a.bottomRight());
    p.drawLine(a.topRight(), a.bottomLeft());
}

void Check(QPainter &p, const QRectF &r, const QColor &c, qreal width)
{
    p.setPen(Stroke(c, width));
    const qreal w = r.width();
    const qreal h = r.height();
    QPainterPath path;
    // The tick's three points are fractions of r: down-right from (12%, 55%) to (40%, 82%), then
    // up to (90%, 20%).
    path.moveTo(r.left() + w * 0.12, r.top() + h * 0.55);
    path.lineTo(r.left() + w * 0.4, r.top() + h * 0.82);
    path.lineTo(r.left() + w * 0.9, r.top() + h * 0.2);
    p.drawPath(path);
}

void RotateArrow(QPainter &p, const QRectF &r, const QColor &c, bool i_bLeft)
{
    p.setPen(Stroke(c, 1.8));
    // The arc box is inset 3 at the top but 2 at the bottom, which leaves room above it for the
    // arrow head.
    const QRectF arc = r.adjusted(2.5, 3, -2.5, -2);
    // Qt arc angles are in sixteenths of a degree, counter-clockwise from 3 o'clock; the left
    // arrow spans 30 to 290 degrees, the right one starts at -210 + 180 = -30 and spans 260
    // degrees to 230.
    p.drawArc(arc, i_bLeft ? 30 * 16 : -210 * 16 + 180 * 16, 260 * 16);
    // Arrow head at the start of the arc.
    const QPointF tip =
        i_bLeft ? QPointF(arc.left() + 1, arc.top() + 2) : QPointF(arc.right() - 1, arc.top() + 2);
    // dir mirrors the head's horizontal stroke, so one pair of lines serves both directions.
    const qreal dir = i_bLeft ? 1 : -1;
    // The head is two 4-long strokes from the tip: one sideways (slightly upwards) and one
    // downwards.
    p.drawLine(tip, tip + QPointF(dir * 4, -0.5));
    p.drawLine(tip, tip + QPointF(0.5, 4));
}

// The contrast sign: a circle whose left half is filled.
void HalfDisc(QPainter &p, const QRectF &c, const QColor &colour, qreal width)
{
    p.setPen(Stroke(colour, width));
    p.drawEllipse(c);
    QPainterPath half;
    // arcTo first draws a line from the centre to the arc's start at 90 degrees (the top), then
    // sweeps 180 degrees counter-clockwise past the left to the bottom; closing back to the centre
    // gives the left half.
    half.moveTo(c.center());
    half.arcTo(c, 90, 180);
    half.closeSubpath();
    p.fillPath(half, colour);
}

void Gear(QPainter &p, const QRectF &r, const QColor &c)
{
    // The outline has 16 steps of pi/8 (22.5 degrees); even steps run along the outer radius and
    // odd ones along the inner, and the lineTo joining them forms each tooth's flank. For width 16
    // the radii are 7.36 and 5.44, and the hole 2.24.
    const QPointF centre = r.center();
    const qreal outer = r.width() * 0.46;
    const qreal inner = r.width() * 0.34;
    QPainterPath path;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal a0 = (i * M_PI) / teeth;
        const qreal a1 = ((i + 1) * M_PI) / teeth;
        const qreal rad = (i % 2 == 0) ? outer : inner;
        const QPointF p0 = centre + QPointF(rad * qCos(a0), rad * qSin(a0));
        const QPointF p1 = centre + QPointF(rad * qCos(a1), rad * qSin(a1));
        if (i == 0)
            path.moveTo(p0);
        else
            path.lineTo(p0);
        path.lineTo(p1);
    }
    path.closeSubpath();
    path.addEllipse(centre, r.width() * 0.14, r.width() * 0.14);
    // Odd-even filling turns the inner circle added above into a hole instead of filling it.
    path.setFillRule(Qt::OddEvenFill);
    p.fillPath(path, c);
}

void Tray(QPainter &p, const QRectF &r, const QColor &c)
{
    p.setPen(Stroke(c, 1.6));
    // No brush, so drawPath only outlines the shape.
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    // The outline's sides slope in from 55% of the height up to 4 below the top; the lines below
    // draw the rim at 55% with a dip to 68% between 35% and 65% of the width.
    path.moveTo(r.left() + 2, r.top() + r.height() * 0.55);
    path.lineTo(r.left() + r.width() * 0.28, r.top() + 4);
    path.lineTo(r.right() - r.width() * 0.28, r.top() + 4);
    path.lineTo(r.right() - 2, r.top() + r.height() * 0.55);
    path.lineTo(r.right() - 2, r.bottom() - 3);
    path.lineTo(r.left() + 2, r.bottom() - 3);
    path.closeSubpath();
    p.drawPath(path);
    p.drawLine(QPointF(r.left() + 2, r.top() + r.height() * 0.55),
               QPointF(r.left() + r.width() * 0.35, r.top() + r.height() * 0.55));
    p.drawLine(QPointF(r.right() - r.width() * 0.35, r.top() + r.height() * 0.55),
               QPointF(r.right() - 2, r.top() + r.height() * 0.55));
    p.drawLine(QPointF(r.left() + r.width() * 0.35, r.top() + r.height() * 0.55),
               QPointF(r.left() + r.width() * 0.4, r.top() + r.height() * 0.68));
    p.drawLine(QPointF(r.left() + r.width() * 0.4, r.top() + r.height() * 0.68),
               QPointF(r.right() - r.width() * 0.4, r.top() + r.height() * 0.68));
    p.drawLine(QPointF(r.right() - r.width() * 0.4, r.top() + r.height() * 0.68),
               QPointF(r.right() - r.width() * 0.35, r.top() + r.height() * 0.55));
}

void Book(QPainter &p, const QRectF &r, const QColor &c)
{
    p.setPen(Stroke(c, 1.6));
    p.setBrush(Qt::NoBrush);
    // The cover is inset 4 at each side; a spine line sits 3 inside its left edge and two text
    // lines lie 5 and 8.5 below its top.
    const QRectF b = r.adjusted(4, 2.5, -4, -2.5);
    p.drawRoundedRect(b, 1.5, 1.5);
    p.drawLine(QPointF(b.left() + 3, b.top()), QPointF(b.left() + 3, b.bottom()));
    p.drawLine(QPointF(b.left() + 6, b.top() + 5), QPointF(b.right() - 3, b.top() + 5));
    p.drawLine(QPointF(b.left() + 6, b.top() + 8.5), QPointF(b.right() - 3, b.top() + 8.5));
}

void Folder(QPainter &p, const QRectF &r, const QColor &c)
{
    p.setPen(Stroke(c, 1.6));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    // The outline climbs the left side, runs along a tab from left + 2 to left + 8, slopes down to
    // 6.5 and crosses to the right; the line at 9.5 marks the folder's front.
    path.moveTo(r.left() + 2, r.bottom() - 3);
    path.lineTo(r.left() + 2, r.top() + 4);
    path.lineTo(r.left() + 8, r.top() + 4);
    path.lineTo(r.left() + 10, r.top() + 6.5);
    path.lineTo(r.right() - 2, r.top() + 6.5);
    path.lineTo(r.right() - 2, r.bottom() - 3);
    path.closeSubpath();
    p.drawPath(path);
    p.drawLine(QPointF(r.left() + 2, r.top() + 9.5), QPointF(r.right() - 2, r.top() + 9.5));
}

void Bin(QPainter &p, const QRectF &r, const QColor &c, bool i_bFull)
{
    p.setPen(Stroke(c, 1.6));
    p.setBrush(Qt::NoBrush);
    // For the 24 x 24 bins the body spans x 5 to 19 and y 7 to 22, and its sides taper 1.5 inwards
    // towards the bottom.
    const QRectF body(r.left() + 5, r.top() + 7, r.width() - 10, r.height() - 9);
    QPainterPath path;
    path.moveTo(body.topLeft());
    path.lineTo(body.left() + 1.5, body.bottom());
    path.lineTo(body.right() - 1.5, body.bottom());
    path.lineTo(body.topRight());
    p.drawPath(path);
    // The lid is a line at top + 6; the three lines after it draw the handle as a small trapezoid
    // above it.
    p.drawLine(QPointF(r.left() + 3, r.top() + 6), QPointF(r.right() - 3, r.top() + 6));
    p.drawLine(QPointF(r.center().x() - 3, r.top() + 6), QPointF(r.center().x() - 2, r.top() + 3));
    p.drawLine(QPointF(r.center().x() - 2, r.top() + 3), QPointF(r.center().x() + 2, r.top() + 3));
    p.drawLine(QPointF(r.center().x() + 2, r.top() + 3), QPointF(r.center().x() + 3, r.top() + 6));
    // Three ribs: 4.5 in from each side and one in the middle, each stopping 3 short of the body's
    // top and bottom.
    for (qreal x : {body.left() + 4.5, body.center().x(), body.right() - 4.5})
        p.drawLine(QPointF(x, body.top() + 3), QPointF(x, body.bottom() - 3));
    // A full bin gets an accent dot of radius 3.5 in the top-right corner, drawn with no pen so it
    // has no outline.
    if (i_bFull) {
        p.setPen(Qt::NoPen);
        p.setBrush(Accent);
        p.drawEllipse(QPointF(r.right() - 4, r.top() + 4), 3.5, 3.5);
    }
}

// A tree node's sheet: a document (folded corner, text lines) or a single page (plain, with a
// page number mark); the selected pictures are drawn in the brand colour.
void TreeSheet(QPainter &p, const QRectF &r, const QColor &c, bool i_bDocument)
{
    // The sheet is inset 3 at the sides and 1.5 at the top and bottom, and loses a 3.5 corner at
    // the top right.
    const QRectF sheet = r.adjusted(3, 1.5, -3, -1.5);
    QPainterPath path;
    path.moveTo(sheet.topLeft());
    path.lineTo(sheet.right() - 3.5, sheet.top());
    path.lineTo(sheet.right(), sheet.top() + 3.5);
    path.lineTo(sheet.bottomRight());
    path.lineTo(sheet.bottomLeft());
    path.closeSubpath();
    // Filled white before the outline so the sheet is opaque over whatever background the tree
    // has.
    p.fillPath(path, White);
    p.setPen(Stroke(c, 1.2));
    p.drawPath(path);
    if (i_bDocument) {
        // A second sheet behind: a document holds pages.
        p.drawLine(QPointF(sheet.left() - 1.5, sheet.top() + 2),
                   QPointF(sheet.left() - 1.5, sheet.bottom() + 1));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(sheet.left() + 2, sheet.top() + 5 + i * 2.5),
                       QPointF(sheet.right() - 2, sheet.top() + 5 + i * 2.5));
    } else {
        // A page shows one filled dot of radius 1.4, 3 above the sheet's bottom, instead of text
        // lines.
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QPointF(sheet.center().x(), sheet.bottom() - 3), 1.4, 1.4);
    }
}

void FileTypeSheet(int i_Index, const QString &i_Label, const QColor &i_Color)
{
    // Names carry two zero-padded digits, index 0 giving ImgFileExt_00.png and index 25
    // ImgFileExt_25.png; the lambda captures by reference, which holds because Save calls it
    // before returning.
    Save(QStringLiteral("ImgFileExt_%1.png").arg(i_Index, 2, 10, QLatin1Char('0')), 310, 440, 1,
         [&](QPainter &p, QRectF r) {
             // At 310 x 440 and scale 1 the sheet is 270 x 408 with a 70-pixel fold.
             const QRectF sheet = r.adjusted(20, 16, -20, -16);
             const qreal fold = 70;
             QPainterPath path;
             path.moveTo(sheet.topLeft());
             path.lineTo(sheet.right() - fold, sheet.top());
             path.lineTo(sheet.right(), sheet.top() + fold);
             path.lineTo(sheet.bottomRight());
             path.lineTo(sheet.bottomLeft());
             path.closeSubpath();
             p.fillPath(path, White);
             p.setPen(QPen(i_Color.darker(120), 3));
             p.drawPath(path);
             QPainterPath corner;
             corner.moveTo(sheet.right() - fold, sheet.top());
             corner.lineTo(sheet.right() - fold, sheet.top() + fold);
             corner.lineTo(sheet.right(), sheet.top() + fold);
             corner.closeSubpath();
             // The fold is filled lighter and outlined with the same darker pen as the sheet.
             p.fillPath(corner, i_Color.lighter(150));
             p.drawPath(corner);
             // Text lines suggesting content.
             QColor line = i_Color;
             // The text lines use the type colour at alpha 70 of 255, so they read as faint tints.
             line.setAlpha(70);
             // Six bars 24 apart, starting 110 below the sheet's top; every odd row is 50 shorter.
             for (int i = 0; i < 6; ++i)
                 p.fillRect(QRectF(sheet.left() + 30, sheet.top() + 110 + i * 24,
                                   sheet.width() - 60 - (i % 2) * 50, 9),
                            line);
             // The first entry has an empty label, so its sheet gets no band.
             if (i_Label.isEmpty())
                 return;
             // The band overhangs the sheet by 8 on each side, is 96 tall and ends 54 above the
             // sheet's bottom.
             const QRectF band(sheet.left() - 8, sheet.bottom() - 150, sheet.width() + 16, 96);
             p.fillRect(band, i_Color);
             p.setPen(White);
             // Labels over three letters get 54 pixels instead of 64, so "DOCX" is set smaller
             // than "PDF" and still fits the band.
             p.setFont(SansFont(i_Label.size() > 3 ? 54 : 64, true));
             p.drawText(band, Qt::AlignCenter, i_Label);
         });
}

void DrawAll()
{
    // Logos of the program folder.
    Save("LoginLogo.png", 199, 50, 1,
         [](QPainter &p, QRectF r) { DrawWordmark(p, r, White, White); });
    // Same wordmark as the login logo; only the canvas size differs, and DrawWordmark refits the
    // mark and text to it.
    Save("MainLogo.png", 199, 46, 1,
         [](QPainter &p, QRectF r) { DrawWordmark(p, r, White, White); });
    Save("UpdateLogo.png", 191, 63, 1,
         [](QPainter &p, QRectF r) { DrawWordmark(p, r, White, White); });

    // File-type sheets, in the skin's index order.
    const std::pair<const char *, QColor> types[] = {{"", Grey},
                                                     {"CSV", QColor(0x21, 0x8C, 0x4B)},
                                                     {"DOC", QColor(0x2B, 0x57, 0x9A)},
                                                     {"DOCX", QColor(0x2B, 0x57, 0x9A)},
                                                     {"JPEG", QColor(0xD9, 0x7A, 0x1E)},
                                                     {"JPG", QColor(0xD9, 0x7A, 0x1E)},
                                                     {"PDF", QColor(0xC6, 0x28, 0x28)},
                                                     {"PNG", QColor(0x8E, 0x44, 0xAD)},
                                                     {"TIF", QColor(0x00, 0x79, 0x8C)},
                                                     {"TIFF", QColor(0x00, 0x79, 0x8C)},
                                                     {"XLS", QColor(0x21, 0x73, 0x46)},
                                                     {"XLSX", QColor(0x21, 0x73, 0x46)},
                                                     {"PPT", QColor(0xC4, 0x3E, 0x1C)},
                                                     {"PPTX", QColor(0xC4, 0x3E, 0x1C)},
                                                     {"GIF", QColor(0xB0, 0x3A, 0x7A)},
                                                     {"TXT", QColor(0x5D, 0x6D, 0x7E)},
                                                     {"ZIP", QColor(0x7F, 0x6A, 0x00)},
                                                     {"DAT", QColor(0x4A, 0x4A, 0x4A)},
                                                     {"HTML", QColor(0xE4, 0x4D, 0x26)},
                                                     {"MSG", QColor(0x00, 0x72, 0xC6)},
                                                     {"RTF", QColor(0x3C, 0x5A, 0x99)},
                                                     {"XLSM", QColor(0x1B, 0x5E, 0x20)},
                                                     {"XLT", QColor(0x33, 0x69, 0x1E)},
                                                     {"XLTM", QColor(0x2E, 0x7D, 0x32)},
                                                     {"XLTX", QColor(0x38, 0x8E, 0x3C)},
                                                     {"XML", QColor(0x00, 0x89, 0x7B)}};
    // Numbers follow the table's order from 0, so inserting an entry renumbers every file after
    // it.
    int index = 0;
    for (const auto &[label, color] : types)
        FileTypeSheet(index++, QString::fromLatin1(label), color);

    // Button glyphs (twice their drawn size, for sharp scaling).
    const int x2 = 2;
    // An arrow: a shaft along the middle with two barbs meeting at right - 3.
    Save("skin/connect.png", 16, 16, x2, [](QPainter &p, QRectF r) {
        p.setPen(Stroke(White, 2));
        p.drawLine(QPointF(r.left() + 2, r.center().y()), QPointF(r.right() - 3, r.center().y()));
        p.drawLine(QPointF(r.right() - 3, r.center().y()), QPointF(r.right() - 7, r.top() + 3.5));
        p.drawLine(QPointF(r.right() - 3, r.center().y()),
                   QPointF(r.right() - 7, r.bottom() - 3.5));
    });
    // Two quadratic curves between the side points form the eye's outline; the pupil is filled
    // dark and keeps the pen's outline.
    Save("skin/eye.png", 16, 16, x2, [](QPainter &p, QRectF r) {
        p.setPen(Stroke(Dark, 1.4));
        QPainterPath eye;
        eye.moveTo(r.left() + 1, r.center().y());
        eye.quadTo(r.center().x(), r.top() + 1, r.right() - 1, r.center().y());
        eye.quadTo(r.center().x(), r.bottom() - 1, r.left() + 1, r.center().y());
        p.drawPath(eye);
        p.setBrush(Dark);
        p.drawEllipse(r.center(), 2.4, 2.4);
    });
    // A globe: an outer circle, a narrower ellipse inset 28% of the width on each side, and an
    // equator line.
    Save("skin/proxy.png", 16, 16, x2, [](QPainter &p, QRectF r) {
        p.setPen(Stroke(Dark, 1.3));
        const QRectF g = r.adjusted(1.5, 1.5, -1.5, -1.5);
        p.drawEllipse(g);
        p.drawEllipse(g.adjusted(g.width() * 0.28, 0, -g.width() * 0.28, 0));
        p.drawLine(QPointF(g.left(), g.center().y()), QPointF(g.right(), g.center().y()));
    });
    // A downward V from the top corners to the bottom centre, each end 2 inside the edges.
    Save("skin/chevron-down.png", 14, 9, x2, [](QPainter &p, QRectF r) {
        p.setPen(Stroke(White, 2));
        p.drawLine(QPointF(r.left() + 2, r.top() + 2), QPointF(r.center().x(), r.bottom() - 2));
        p.drawLine(QPointF(r.center().x(), r.bottom() - 2), QPointF(r.right() - 2, r.top() + 2));
    });
    // A head circle of radius 3.5 and a body whose cubic curve rises towards top + 8.5 before
    // closing along the bottom edge.
    Save("skin/user.png", 14, 16, x2, [](QPainter &p, QRectF r) {
        p.setPen(Qt::NoPen);
        p.setBrush(White);
        p.drawEllipse(QPointF(r.center().x(), r.top() + 4.5), 3.5, 3.5);
        QPainterPath body;
        body.moveTo(r.left() + 1, r.bottom() - 1);
        body.cubicTo(r.left() + 1, r.top() + 8.5, r.right() - 1, r.top() + 8.5, r.right() - 1,
                     r.bottom() - 1);
        body.closeSubpath();
        p.drawPath(body);
    });
    // A rounded body 8 tall, a slanted lid line above it and an accent scan line across the body.
    Save("skin/scanner.png", 21, 20, x2, [](QPainter &p, QRectF r) {
        p.setPen(Stroke(White, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(r.left() + 1.5, r.top() + 9, r.width() - 3, 8), 1.5, 1.5);
        p.drawLine(QPointF(r.left() + 3, r.top() + 7), QPointF(r.right() - 3, r.top() + 2.5));
        p.setPen(Stroke(Accent, 1.6));
        p.drawLine(QPointF(r.left() + 4, r.top() + 13), QPointF(r.right() - 4, r.top() + 13));
    });
    // A paper-plane outline; the extra line from its inner point to the nose draws the fold.
    Save("skin/send.png", 20, 20, x2, [](QPainter &p, QRectF r) {
        p.setPen(Stroke(White, 1.5));
        p.setBrush(Qt::NoBrush);
        QPainterPath plane;
        plane.moveTo(r.left() + 1.5, r.top() + 9);
        plane.lineTo(r.right() - 1.5, r.top() + 2);
        plane.lineTo(r.left() + 12, r.bottom() - 2);
        plane.lineTo(r.left() + 8.5, r.top() + 11.5);
        plane.closeSubpath();
        p.drawPath(plane);
        p.drawLine(QPointF(r.left() + 8.5, r.top() + 11.5), QPointF(r.right() - 1.5, r.top() + 2));
    });
    // The font's 10 pixels are logical units, so the "?" is 20 device pixels tall, matching the
    // doubled canvas.
    Save("skin/help.png", 16, 16, x2, [](QPainter &p, QRectF r) {
        p.setPen(Stroke(White, 1.4));
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
        p.setFont(SansFont(10, true));
        p.drawText(r, Qt::AlignCenter, "?");
    });
    // Gear sizes itself from r's width, so the same drawing fills both the 23 and the 16 canvases.
    Save("skin/config.png", 23, 23, x2, [](QPainter &p, QRectF r) { Gear(p, r, White); });
    Save("skin/settings.png", 16, 16, x2, [](QPainter &p, QRectF r) { Gear(p, r, White); });
    Save("skin/rotate-left.png", 16, 16, x2,
         [](QPainter &p, QRectF r) { RotateArrow(p, r, White, true); });
    Save("skin/rotate-right.png", 16, 16, x2,
         [](QPainter &p, QRectF r) { RotateArrow(p, r, White, false); });
    // Same half disc as the image contrast picture, with a thicker pen and wider inset.
    Save("skin/contrast.png", 16, 16, x2,
         [](QPainter &p, QRectF r) { HalfDisc(p, r.adjusted(1.5, 1.5, -1.5, -1.5), White, 1.4); });
    // apply and ok share the tick and reset and cancel share the cross; only sizes and widths
    // differ.
    Save("skin/apply.png", 13, 13, x2, [](QPainter &p, QRectF r) { Check(p, r, White, 1.8); });
    Save("skin/reset.png", 13, 13, x2, [](QPainter &p, QRectF r) { Cross(p, r, White, 1.6); });
    // An open path (the handle, then the basket) followed by two filled wheels.
    Save("skin/cart.png", 22, 22, x2, [](QPainter &p, QRectF r) {
        p.setPen(Stroke(White, 1.6));
        p.setBrush(Qt::NoBrush);
        QPainterPath cart;
        cart.moveTo(r.left() + 2, r.top() + 4);
        cart.lineTo(r.left() + 5, r.top() + 4);
        cart.lineTo(r.left() + 7.5, r.top() + 14);
        cart.lineTo(r.right() - 4, r.top() + 14);
        cart.lineTo(r.right() - 2, r.top() + 7);
        cart.lineTo(r.left() + 5.8, r.top() + 7);
        p.drawPath(cart);
        p.setBrush(White);
        p.drawEllipse(QPointF(r.left() + 9, r.bottom() - 3.5), 1.5, 1.5);
        p.drawEllipse(QPointF(r.right() - 5.5, r.bottom() - 3.5), 1.5, 1.5);
    });
    Save("skin/ok.png", 14, 14, x2, [](QPainter &p, QRectF r) { Check(p, r, White, 1.9); });
    Save("skin/cancel.png", 12, 12, x2, [](QPainter &p, QRectF r) { Cross(p, r, White, 1.6); });
    // The rotate-right drawing reused in dark for light backgrounds.
    Save("skin/refresh.png", 16, 16, x2,
         [](QPainter &p, QRectF r) { RotateArrow(p, r, Dark, false); });
    // The second page is drawn after the first, so its white fill covers the overlap and it looks
    // in front.
    Save("skin/copy.png", 16, 16, x2, [](QPainter &p, QRectF r) {
        p.setPen(Stroke(Dark, 1.3));
        p.setBrush(White);
        p.drawRoundedRect(QRectF(r.left() + 1.5, r.top() + 1.5, 9, 10), 1, 1);
        p.drawRoundedRect(QRectF(r.left() + 5.5, r.top() + 4.5, 9, 10), 1, 1);
    });
    // Like help, but the circle and letter use the brand colour.
    Save("skin/info.png", 16, 16, x2, [](QPainter &p, QRectF r) {
        p.setPen(Stroke(Brand, 1.4));
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
        p.setFont(SansFont(10, true));
        p.drawText(r, Qt::AlignCenter, "i");
    });
    // Pictures drawn at their own size (base painting mode).
    Save("skin/close-small.png", 12, 12, 1, [](QPainter &p, QRectF r) { Cross(p, r, Grey, 1.5); });
    // Scale 1: these two are drawn at their own size, with no doubling.
    Save("skin/close.png", 16, 16, 1, [](QPainter &p, QRectF r) { Cross(p, r, Silver, 1.8); });

    // Tray glyph lists: normal then selected.
    Save("skin/tray-wip.png", 22, 22, x2, [](QPainter &p, QRectF r) { Tray(p, r, Grey); });
    // Each tray picture has a grey normal form and a brand-coloured selected form, in that order.
    Save("skin/tray-wip-selected.png", 22, 22, x2,
         [](QPainter &p, QRectF r) { Tray(p, r, Brand); });
    Save("skin/tray-book.png", 22, 22, x2, [](QPainter &p, QRectF r) { Book(p, r, Grey); });
    Save("skin/tray-book-selected.png", 22, 22, x2,
         [](QPainter &p, QRectF r) { Book(p, r, Brand); });
    Save("skin/tray-ged.png", 22, 22, x2, [](QPainter &p, QRectF r) { Folder(p, r, Grey); });
    Save("skin/tray-ged-selected.png", 22, 22, x2,
         [](QPainter &p, QRectF r) { Folder(p, r, Brand); });
    // A right-pointing chevron in grey.
    Save("skin/tray-right.png", 11, 15, x2, [](QPainter &p, QRectF r) {
        p.setPen(Stroke(Grey, 1.8));
        p.drawLine(QPointF(r.left() + 3, r.top() + 3), QPointF(r.right() - 3, r.center().y()));
        p.drawLine(QPointF(r.right() - 3, r.center().y()), QPointF(r.left() + 3, r.bottom() - 3));
    });
    // Empty and full bins share the drawing; only the accent dot differs.
    Save("skin/trash-empty.png", 24, 24, x2,
         [](QPainter &p, QRectF r) { Bin(p, r, White, false); });
    Save("skin/trash-full.png", 24, 24, x2, [](QPainter &p, QRectF r) { Bin(p, r, White, true); });
    // The selected trash button is filled white: its bin is drawn dark.
    Save("skin/trash-empty-selected.png", 24, 24, x2,
         [](QPainter &p, QRectF r) { Bin(p, r, Dark, false); });
    // Selected bins use dark strokes; the accent dot is unchanged.
    Save("skin/trash-full-selected.png", 24, 24, x2,
         [](QPainter &p, QRectF r) { Bin(p, r, Dark, true); });

    // The document tree's node pictures, in the list's order: document, page, selected
    // document, selected page.
    Save("skin/tree-document.png", 16, 16, x2,
         [](QPainter &p, QRectF r) { TreeSheet(p, r, Grey, true); });
    // Pages share TreeSheet with documents; the flag picks text lines or the single dot.
    Save("skin/tree-page.png", 16, 16, x2,
         [](QPainter &p, QRectF r) { TreeSheet(p, r, Grey, false); });
    Save("skin/tree-document-selected.png", 16, 16, x2,
         [](QPainter &p, QRectF r) { TreeSheet(p, r, Brand, true); });
    Save("skin/tree-page-selected.png", 16, 16, x2,
         [](QPainter &p, QRectF r) { TreeSheet(p, r, Brand, false); });

    // Other pictures of the skin.
    Save("skin/help-picture.png", 32, 32, x2, [](QPainter &p, QRectF r) {
        // A larger info sign in silver, its letter at 18 logical pixels.
        p.setPen(Stroke(Silver, 2));
        p.drawEllipse(r.adjusted(2, 2, -2, -2));
        p.setFont(SansFont(18, true));
        p.drawText(r, Qt::AlignCenter, "i");
    });
    // A padlock: the shackle is the top half of an ellipse (0 to 180 degrees), two short legs meet
    // the filled body below.
    Save("skin/read-only.png", 24, 24, x2, [](QPainter &p, QRectF r) {
        p.setPen(Stroke(QColor(0x00, 0x00, 0x80), 1.8));
        p.setBrush(Qt::NoBrush);
        // The arc's rect is 10 wide from left + 7, so its ends sit at left + 7 and right - 7,
        // where the two legs are drawn.
        p.drawArc(QRectF(r.left() + 7, r.top() + 3, 10, 12), 0, 180 * 16);
        p.drawLine(QPointF(r.left() + 7, r.top() + 9), QPointF(r.left() + 7, r.top() + 11));
        p.drawLine(QPointF(r.right() - 7, r.top() + 9), QPointF(r.right() - 7, r.top() + 11));
        p.setBrush(QColor(0x00, 0x00, 0x80));
        p.drawRoundedRect(QRectF(r.left() + 4.5, r.top() + 11, 15, 10), 2, 2);
    });
    // The mark inset 5 at the sides and 2 at top and bottom, with a brand sheet instead of white.
    Save("skin/logo-small.png", 32, 32, x2,
         [](QPainter &p, QRectF r) { DrawMark(p, r.adjusted(5, 2, -5, -2), Brand, Accent); });
    Save("skin/img-contrast.png", 14, 14, x2,
         [](QPainter &p, QRectF r) { HalfDisc(p, r.adjusted(1, 1, -1, -1), White, 1.2); });
    // A filled sun of radius 2.6 with eight rays every 45 degrees, each from radius 4.3 out to 6.
    Save("skin/img-brightness.png", 14, 14, x2, [](QPainter &p, QRectF r) {
        p.setPen(Stroke(White, 1.2));
        p.setBrush(White);
        p.drawEllipse(r.center(), 2.6, 2.6);
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * M_PI / 4;
            p.drawLine(r.center() + QPointF(4.3 * qCos(a), 4.3 * qSin(a)),
                       r.center() + QPointF(6 * qCos(a), 6 * qSin(a)));
        }
    });
    // The half-filled disc of HalfDisc drawn inline, plus an outer 300-degree arc starting at 100
    // degrees that leaves a gap.
    Save("skin/img-contrast-processing.png", 24, 24, x2, [](QPainter &p, QRectF r) {
        const QRectF c = r.adjusted(4, 4, -4, -4);
        p.setPen(Stroke(White, 1.6));
        p.drawEllipse(c);
        QPainterPath half;
        half.moveTo(c.center());
        half.arcTo(c, 90, 180);
        half.closeSubpath();
        p.fillPath(half, White);
        p.drawArc(r.adjusted(1, 1, -1, -1), 100 * 16, 300 * 16);
    });
    // A pale red triangle with a thick rounded red outline and a "!" set lower in it by the text
    // rect's offsets.
    Save("skin/error-picture.png", 65, 74, 1, [](QPainter &p, QRectF r) {
        QPainterPath triangle;
        triangle.moveTo(r.center().x(), r.top() + 10);
        triangle.lineTo(r.right() - 4, r.bottom() - 12);
        triangle.lineTo(r.left() + 4, r.bottom() - 12);
        triangle.closeSubpath();
        p.setPen(QPen(QColor(0xC6, 0x28, 0x28), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(0xFF, 0xF3, 0xF3));
        p.drawPath(triangle);
        p.setPen(QColor(0xC6, 0x28, 0x28));
        p.setFont(SansFont(30, true));
        p.drawText(r.adjusted(0, 16, 0, -10), Qt::AlignCenter, "!");
    });
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QGuiApplication is constructed: the offscreen platform lets the program
    // draw without a display, as a build step needs.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object is created before fonts and text are used in drawing.
    QGuiApplication app(argc, argv);
    // Checked after the application exists; arguments after the folder are ignored.
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    // The folder argument is decoded with the local 8-bit encoding.
    g_OutDir = QString::fromLocal8Bit(argv[1]);
    DrawAll();
    // Exit 1 if any picture failed to save; the others are still written.
    return g_Ok ? 0 : 1;
}
