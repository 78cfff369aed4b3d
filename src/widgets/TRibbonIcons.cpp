/*
 * Paints vector pictures into pixmaps and icons. Small helper shapes draw with whatever
 * coordinates they are given, PaintGlyph composes them on a 32 by 32 canvas, and Render scales
 * that canvas to a pixel size for RibbonIcon. PaintEmblem uses the same 32-unit canvas but works
 * on a caller's painter, so both AppEmblem and SplashPicture can use it. The helpers leave their
 * pen and brush set on the painter, so code that follows one has to choose its own before drawing.
 * Within a picture the order of calls is the stacking order: later shapes cover earlier ones.
 */
#include "widgets/TRibbonIcons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace vantrel {

namespace {

const QColor Ink(0x2d, 0x37, 0x48);
const QColor Blue(0x2b, 0x6c, 0xb0);
const QColor LightBlue(0xbe, 0xe3, 0xf8);
const QColor Orange(0xdd, 0x6b, 0x20);
const QColor Green(0x2f, 0x85, 0x5a);
const QColor LightGreen(0xc6, 0xf6, 0xd5);
const QColor Red(0xc5, 0x30, 0x30);
const QColor Paper(0xff, 0xff, 0xff);
const QColor Yellow(0xec, 0xc9, 0x4b);

// A solid pen with round caps and joins. Strokes that need dashes or flat ends build their QPen
// directly instead.
QPen Line(const QColor &c, double w = 2.0) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// A map pin placed by its tip, the lowest point. The head's centre lies 2.2 r above the tip and
// its top 3.2 r above, so tip (16, 28) with r = 7.5 gives a centre at y = 11.5 and a top at y = 4.
// Use these factors to check that a pin fits its canvas.
void Pin(QPainter &p, QPointF tip, double r, const QColor &fill) {
  QPainterPath path;
  const QPointF c(tip.x(), tip.y() - r * 2.2);
  path.moveTo(tip);
  path.cubicTo(tip.x() - r * 0.4, tip.y() - r * 1.0, c.x() - r, c.y() + r * 0.8, c.x() - r, c.y());
  // A start at 180 degrees is the left end of the head, exactly where the first curve stopped, so
  // no joining line appears. The negative sweep runs clockwise over the top to the right end,
  // where the second curve takes over.
  path.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 180, -180);
  path.cubicTo(c.x() + r, c.y() + r * 0.8, tip.x() + r * 0.4, tip.y() - r * 1.0, tip.x(), tip.y());
  p.setPen(Line(fill.darker(140), 1.2));
  p.setBrush(fill);
  p.drawPath(path);
  p.setPen(Qt::NoPen);
  p.setBrush(Paper);
  p.drawEllipse(c, r * 0.42, r * 0.42);
}

// The parts are fractions of r, so the truck stretches with its box, but pen widths and corner
// radii are fixed and grow only with the painter's scale. The wheels are centred at 0.8 of the
// height with a radius of 0.15, so they end at 0.95, just inside the box.
void Truck(QPainter &p, QRectF r, const QColor &body) {
  // r is the truck's box; cab on the right.
  const double w = r.width(), h = r.height();
  p.setPen(Line(Ink, 1.3));
  p.setBrush(body);
  p.drawRoundedRect(QRectF(r.x(), r.y(), w * 0.62, h * 0.72), 1.5, 1.5);
  QPainterPath cab;
  cab.moveTo(r.x() + w * 0.64, r.y() + h * 0.18);
  cab.lineTo(r.x() + w * 0.86, r.y() + h * 0.18);
  cab.lineTo(r.right(), r.y() + h * 0.42);
  cab.lineTo(r.right(), r.y() + h * 0.72);
  cab.lineTo(r.x() + w * 0.64, r.y() + h * 0.72);
  cab.closeSubpath();
  p.setBrush(body.lighter(125));
  p.drawPath(cab);
  p.setBrush(LightBlue);
  p.drawRect(QRectF(r.x() + w * 0.70, r.y() + h * 0.26, w * 0.15, h * 0.16));
  p.setBrush(Ink);
  const double wr = h * 0.15;
  for (double x : {r.x() + w * 0.18, r.x() + w * 0.8}) p.drawEllipse(QPointF(x, r.y() + h * 0.8), wr, wr);
}

// Walks round the centre in 16 steps of 22.5 degrees, with even steps at radius r and odd ones at
// 0.78 r. Each step adds two points at one radius, which makes the flat of a tooth or a gap; the
// line to the next step's first point, at the same angle but another radius, makes the flank.
void Gear(QPainter &p, QPointF c, double r, const QColor &fill) {
  QPainterPath path;
  const int teeth = 8;
  for (int i = 0; i < teeth * 2; ++i) {
    const double a0 = (i * M_PI) / teeth, a1 = ((i + 1) * M_PI) / teeth;
    const double rr = (i % 2 == 0) ? r : r * 0.78;
    const QPointF p0(c.x() + rr * qCos(a0), c.y() + rr * qSin(a0));
    const QPointF p1(c.x() + rr * qCos(a1), c.y() + rr * qSin(a1));
    if (i == 0) path.moveTo(p0);
    else path.lineTo(p0);
    path.lineTo(p1);
  }
  path.closeSubpath();
  path.addEllipse(c, r * 0.34, r * 0.34);
  // Points in the inner circle lie inside both outlines, so the odd-even rule leaves them unfilled
  // and the hub is a real hole showing what is behind the gear.
  path.setFillRule(Qt::OddEvenFill);
  p.setPen(Line(fill.darker(150), 1.1));
  p.setBrush(fill);
  p.drawPath(path);
}

// The sizes follow s, measured from the head's centre. The head has radius 0.32 s, and the
// shoulder curve peaks 0.65 s below the centre (a quarter of 1.25 plus three quarters of 0.45),
// which leaves a gap for the neck.
void Person(QPainter &p, QPointF head, double s, const QColor &fill) {
  p.setPen(Line(fill.darker(150), 1.1));
  p.setBrush(fill);
  p.drawEllipse(head, s * 0.32, s * 0.32);
  QPainterPath body;
  body.moveTo(head.x() - s * 0.62, head.y() + s * 1.25);
  body.cubicTo(head.x() - s * 0.62, head.y() + s * 0.45, head.x() + s * 0.62, head.y() + s * 0.45,
               head.x() + s * 0.62, head.y() + s * 1.25);
  body.closeSubpath();
  p.drawPath(body);
}

// A table of three columns, each 8 units wide: the lines at 12 and 20 divide the span from 4 to
// 28. The flag changes nothing but the colour of the title band.
void Columns(QPainter &p, bool live) {
  p.setPen(Line(Ink, 1.3));
  p.setBrush(Paper);
  p.drawRoundedRect(QRectF(4, 6, 24, 20), 2, 2);
  p.setPen(Qt::NoPen);
  p.setBrush(live ? Green : Blue);
  // Inset by 0.7 because the frame's 1.3 wide pen reaches 0.65 inwards; a larger band would paint
  // over the outline.
  p.drawRect(QRectF(4.7, 6.7, 22.6, 4.5));
  p.setPen(Line(Ink, 1.0));
  p.drawLine(QPointF(12, 7), QPointF(12, 26));
  p.drawLine(QPointF(20, 7), QPointF(20, 26));
  p.setPen(Line(QColor(0xa0, 0xae, 0xc0), 1.0));
  for (double y : {15.5, 19.5, 23.0}) p.drawLine(QPointF(5, y), QPointF(27, y));
}

void Polygon(QPainter &p, const QColor &fill) {
  const QPolygonF poly({QPointF(5, 12), QPointF(15, 4), QPointF(28, 9), QPointF(25, 25), QPointF(9, 27)});
  // The fill is a copy, so lowering its alpha to 70 of 255 leaves the dashed outline at full
  // strength.
  QColor soft = fill;
  soft.setAlpha(70);
  p.setPen(QPen(fill, 1.8, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(soft);
  p.drawPolygon(poly);
  p.setPen(Line(fill.darker(140), 1.0));
  p.setBrush(Paper);
  for (const QPointF &pt : poly) p.drawEllipse(pt, 2.0, 2.0);
}

// Draws one glyph in 32-unit coordinates, whatever the final size. There is no default case, so a
// new enum value without a case here leaves the pixmap fully transparent. Cases that move or
// rotate the painter wrap that in save and restore.
void PaintGlyph(QPainter &p, TRibbonGlyph g) {
  switch (g) {
    case TRibbonGlyph::Search: {
      p.setPen(Line(Ink, 4.0));
      // The handle goes first, so that the lens drawn afterwards covers its rounded inner end.
      p.drawLine(QPointF(19.5, 19.5), QPointF(27, 27));
      // The gradient's centre is up and to the left of the lens centre at (13, 13), which puts the
      // bright spot off-centre.
      QRadialGradient lens(QPointF(11, 10), 11);
      lens.setColorAt(0, Paper);
      lens.setColorAt(1, LightBlue);
      p.setPen(Line(Blue, 2.6));
      p.setBrush(lens);
      p.drawEllipse(QPointF(13, 13), 8.5, 8.5);
      p.setPen(Line(Paper, 1.6));
      // Qt takes arc angles in sixteenths of a degree, counter-clockwise from three o'clock. This
      // one runs from 100 to 170 degrees, a glint at the upper left.
      p.drawArc(QRectF(8, 8, 10, 10), 100 * 16, 70 * 16);
      break;
    }
    case TRibbonGlyph::Trackers:
      Truck(p, QRectF(2, 8, 28, 18), Blue);
      break;
    case TRibbonGlyph::GeoFence:
      Polygon(p, Orange);
      Pin(p, QPointF(16, 21), 4.0, Red);
      break;
    case TRibbonGlyph::DateTime: {
      p.setPen(Line(Ink, 1.3));
      p.setBrush(Paper);
      p.drawRoundedRect(QRectF(3, 6, 20, 19), 2, 2);
      p.setPen(Qt::NoPen);
      p.setBrush(Red);
      p.drawRect(QRectF(3.7, 6.7, 18.6, 4.6));
      p.setBrush(QColor(0x71, 0x80, 0x96));
      // Twelve day marks in three rows of four. The clock is painted after them and hides those at
      // the lower right.
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) p.drawRect(QRectF(5.5 + c * 4.2, 13.5 + r * 3.6, 2.4, 2.0));
      p.setPen(Line(Ink, 1.3));
      p.setBrush(LightGreen);
      p.drawEllipse(QPointF(22.5, 21.5), 7.5, 7.5);
      p.setPen(Line(Green.darker(130), 1.6));
      p.drawLine(QPointF(22.5, 21.5), QPointF(22.5, 17));
      p.drawLine(QPointF(22.5, 21.5), QPointF(25.5, 23));
      break;
    }
    case TRibbonGlyph::Speed: {
      p.setPen(Line(Ink, 1.3));
      p.setBrush(Paper);
      QPainterPath dial;
      dial.moveTo(3, 24);
      dial.arcTo(QRectF(3, 6, 26, 26), 180, -180);
      dial.closeSubpath();
      p.drawPath(dial);
      const QColor arcs[] = {Green, Yellow, Red};
      for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(arcs[i], 3.0, Qt::SolidLine, Qt::FlatCap));
        // The three bands go clockwise from the left: green from 180 to 120 degrees, yellow to 60
        // and red to 0. Flat caps let neighbours meet without overlapping, which round caps would
        // not.
        p.drawArc(QRectF(6, 9, 20, 20), (180 - i * 60) * 16, -60 * 16);
      }
      p.setPen(Line(Ink, 2.2));
      // The needle rises at 45 degrees, so it points into the red band.
      p.drawLine(QPointF(16, 19), QPointF(22.5, 12.5));
      p.setBrush(Ink);
      p.drawEllipse(QPointF(16, 19), 2.2, 2.2);
      break;
    }
    case TRibbonGlyph::Columns:
      Columns(p, false);
      break;
    case TRibbonGlyph::Filters: {
      QPainterPath funnel;
      funnel.moveTo(4, 6);
      funnel.lineTo(28, 6);
      funnel.lineTo(19, 16);
      funnel.lineTo(19, 25);
      funnel.lineTo(13, 28);
      funnel.lineTo(13, 16);
      funnel.closeSubpath();
      QLinearGradient grad(0, 6, 0, 28);
      grad.setColorAt(0, LightBlue);
      grad.setColorAt(1, Blue);
      p.setPen(Line(Blue.darker(140), 1.3));
      p.setBrush(grad);
      p.drawPath(funnel);
      break;
    }
    case TRibbonGlyph::Tools: {
      Gear(p, QPointF(12, 12), 8.5, QColor(0x71, 0x80, 0x96));
      QPainterPath wrench;
      // The same line is stroked twice, 4.0 wide and then 2.4 in a lighter colour, which leaves a
      // dark rim of 0.8 on each side.
      p.setPen(Line(Orange.darker(130), 4.0));
      p.drawLine(QPointF(17, 17), QPointF(26.5, 26.5));
      p.setPen(Line(Orange, 2.4));
      p.drawLine(QPointF(17, 17), QPointF(26.5, 26.5));
      break;
    }
    case TRibbonGlyph::Replay: {
      QPainterPath road;
      road.moveTo(4, 27);
      road.cubicTo(10, 16, 18, 30, 27, 8);
      p.setPen(QPen(QColor(0xa0, 0xae, 0xc0), 2.0, Qt::DashLine, Qt::RoundCap));
      // drawPath also fills open paths, closing them with a straight line, so a brush left set
      // would fill the bend of the road.
      p.setBrush(Qt::NoBrush);
      p.drawPath(road);
      p.setPen(Line(Green.darker(130), 1.2));
      p.setBrush(Green);
      p.drawEllipse(QPointF(13, 13), 9, 9);
      p.setPen(Qt::NoPen);
      p.setBrush(Paper);
      p.drawPolygon(QPolygonF({QPointF(10.5, 8.5), QPointF(18, 13), QPointF(10.5, 17.5)}));
      break;
    }
    case TRibbonGlyph::Live: {
      p.setBrush(Qt::NoBrush);
      // Arcs of radius 5, 9.5 and 14 around (16, 12), from 30 to 150 degrees, that is over the
      // top. The outer two use lighter factors of 135 and 160, so the signal fades with distance.
      for (int i = 0; i < 3; ++i) {
        p.setPen(Line(i == 0 ? Red : Red.lighter(110 + i * 25), 2.0));
        const double r = 5 + i * 4.5;
        p.drawArc(QRectF(16 - r, 12 - r, 2 * r, 2 * r), 30 * 16, 120 * 16);
      }
      Pin(p, QPointF(16, 29), 4.6, Blue);
      break;
    }
    case TRibbonGlyph::Pois:
      p.setPen(Qt::NoPen);
      // A faint shadow at the pin's tip, drawn first so that the pin stands on it.
      p.setBrush(QColor(0, 0, 0, 40));
      p.drawEllipse(QPointF(16, 28), 7, 2);
      Pin(p, QPointF(16, 28), 7.5, Red);
      break;
    case TRibbonGlyph::Drawing: {
      QPainterPath scribble;
      scribble.moveTo(3, 26);
      scribble.cubicTo(8, 20, 10, 30, 16, 25);
      p.setPen(Line(Blue, 1.8));
      p.setBrush(Qt::NoBrush);
      p.drawPath(scribble);
      p.save();
      // The pencil is laid out upright around its own origin, then turned 45 degrees clockwise and
      // moved. Its point at (0, 11) ends up near (12.2, 19.8), down to the left over the scribble.
      // The restore keeps the rotation out of later drawing.
      p.translate(20, 12);
      p.rotate(45);
      p.setPen(Line(Ink, 1.2));
      p.setBrush(Yellow);
      p.drawRect(QRectF(-3.5, -11, 7, 16));
      p.setBrush(QColor(0xf6, 0xad, 0x55));
      p.drawPolygon(QPolygonF({QPointF(-3.5, 5), QPointF(3.5, 5), QPointF(0, 11)}));
      p.setBrush(Red.lighter(130));
      p.drawRect(QRectF(-3.5, -14, 7, 3));
      p.restore();
      break;
    }
    case TRibbonGlyph::Location: {
      p.setPen(Line(Blue, 2.0));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QPointF(16, 16), 10, 10);
      // Four ticks cross the circle and stop 7 units from the centre, leaving room for the dot.
      // The list's type is deduced from the first pair, which is why that one is spelled out and
      // the others can be plain braces.
      for (auto [a, b] : {std::pair{QPointF(16, 2), QPointF(16, 9)}, {QPointF(16, 23), QPointF(16, 30)},
                          {QPointF(2, 16), QPointF(9, 16)}, {QPointF(23, 16), QPointF(30, 16)}})
        p.drawLine(a, b);
      p.setPen(Qt::NoPen);
      p.setBrush(Red);
      p.drawEllipse(QPointF(16, 16), 3.5, 3.5);
      break;
    }
    case TRibbonGlyph::MapOptions: {
      const QColor layers[] = {Blue, Green, Orange};
      // Counts down so that the top layer is painted last. The diamonds are centred at y = 22, 16
      // and 10 and reach 6 units up and down, so each one overlaps the one painted before it.
      for (int i = 2; i >= 0; --i) {
        const double y = 10 + i * 6;
        QPolygonF d({QPointF(16, y - 6), QPointF(29, y), QPointF(16, y + 6), QPointF(3, y)});
        p.setPen(Line(layers[i].darker(140), 1.1));
        p.setBrush(layers[i].lighter(i == 0 ? 100 : 120));
        p.drawPolygon(d);
      }
      break;
    }
    case TRibbonGlyph::Sync: {
      p.setBrush(Qt::NoBrush);
      p.setPen(Line(Blue, 3.0));
      // The arcs cover 30 to 180 and 210 to 360 degrees, leaving two gaps of 30. Both run
      // counter-clockwise, so the arrowhead on the left end points down and the one on the right
      // end points up; reversing an arc means turning its arrowhead too.
      p.drawArc(QRectF(5, 5, 22, 22), 30 * 16, 150 * 16);
      p.setPen(Line(Green, 3.0));
      p.drawArc(QRectF(5, 5, 22, 22), 210 * 16, 150 * 16);
      p.setPen(Qt::NoPen);
      p.setBrush(Blue);
      p.drawPolygon(QPolygonF({QPointF(1, 13), QPointF(9, 13), QPointF(5, 19)}));
      p.setBrush(Green);
      p.drawPolygon(QPolygonF({QPointF(31, 19), QPointF(23, 19), QPointF(27, 13)}));
      break;
    }
    case TRibbonGlyph::DataFolder: {
      QLinearGradient grad(3, 0, 21, 0);
      grad.setColorAt(0, Blue.lighter(130));
      grad.setColorAt(0.5, LightBlue);
      grad.setColorAt(1, Blue.lighter(120));
      p.setPen(Line(Blue.darker(140), 1.2));
      p.setBrush(grad);
      QPainterPath can;
      // The rectangle gives the can its sides. The two filled ellipses are centred on its bottom
      // and top edges and cover those straight lines, so they have to follow it.
      can.addRect(QRectF(3, 7, 18, 16));
      p.drawPath(can);
      p.drawEllipse(QRectF(3, 19.5, 18, 7));
      p.drawEllipse(QRectF(3, 3.5, 18, 7));
      p.setPen(Line(Orange.darker(130), 1.2));
      p.setBrush(Yellow);
      QPainterPath folder;
      folder.moveTo(14, 15);
      folder.lineTo(20, 15);
      folder.lineTo(22, 17);
      folder.lineTo(30, 17);
      folder.lineTo(30, 29);
      folder.lineTo(14, 29);
      folder.closeSubpath();
      p.drawPath(folder);
      break;
    }
    case TRibbonGlyph::Users:
      // The person behind comes first, smaller and grey, so that the blue one in front overlaps
      // it.
      Person(p, QPointF(21, 9), 8, QColor(0x71, 0x80, 0x96));
      Person(p, QPointF(12, 13), 9, Blue);
      break;
    case TRibbonGlyph::Highlight: {
      p.setPen(Line(Ink, 1.2));
      p.setBrush(Paper);
      p.drawRoundedRect(QRectF(3, 4, 20, 24), 2, 2);
      p.setPen(Line(QColor(0xa0, 0xae, 0xc0), 1.5));
      for (double y : {9.0, 14.0, 19.0, 24.0}) p.drawLine(QPointF(6, y), QPointF(20, y));
      // The marker stroke is translucent, so the second text line at y = 14 shows through. Flat
      // caps keep its ends at 5 and 21, within the sheet.
      p.setPen(QPen(QColor(0xfa, 0xe0, 0x3c, 190), 4.5, Qt::SolidLine, Qt::FlatCap));
      p.drawLine(QPointF(5, 14), QPointF(21, 14));
      p.save();
      p.translate(25, 15);
      p.rotate(35);
      p.setPen(Line(Ink, 1.1));
      p.setBrush(Yellow);
      p.drawRect(QRectF(-3, -10, 6, 14));
      p.setBrush(Ink);
      p.drawPolygon(QPolygonF({QPointF(-3, 4), QPointF(3, 4), QPointF(1, 8), QPointF(-1, 8)}));
      p.restore();
      break;
    }
    case TRibbonGlyph::Map: {
      // Neighbouring panels share their corner points at x = 11 and x = 21. Move such a point in
      // both polygons, or a gap opens at the fold.
      const QPolygonF folds[] = {
          QPolygonF({QPointF(3, 7), QPointF(11, 4), QPointF(11, 25), QPointF(3, 28)}),
          QPolygonF({QPointF(11, 4), QPointF(21, 7), QPointF(21, 28), QPointF(11, 25)}),
          QPolygonF({QPointF(21, 7), QPointF(29, 4), QPointF(29, 25), QPointF(21, 28)})};
      const QColor fills[] = {LightGreen, LightBlue, LightGreen};
      for (int i = 0; i < 3; ++i) {
        p.setPen(Line(Green.darker(120), 1.1));
        p.setBrush(fills[i]);
        p.drawPolygon(folds[i]);
      }
      Pin(p, QPointF(16, 19), 4.2, Red);
      break;
    }
    case TRibbonGlyph::Settings:
      Gear(p, QPointF(16, 16), 12.5, QColor(0x71, 0x80, 0x96));
      break;
    case TRibbonGlyph::About:
      p.setPen(Line(Blue.darker(130), 1.2));
      p.setBrush(Blue);
      p.drawEllipse(QPointF(16, 16), 12.5, 12.5);
      p.setPen(Qt::NoPen);
      p.setBrush(Paper);
      p.drawEllipse(QPointF(16, 9.5), 2.2, 2.2);
      p.drawRoundedRect(QRectF(14, 13.5, 4, 11), 1, 1);
      break;
    case TRibbonGlyph::Exit:
      p.setBrush(Qt::NoBrush);
      p.setPen(Line(Red, 3.0));
      // Starts at 120 degrees and sweeps 300, ending at 60. The opening of 60 degrees at the top
      // is where the vertical bar passes through.
      p.drawArc(QRectF(5, 6, 22, 22), 120 * 16, 300 * 16);
      p.drawLine(QPointF(16, 3), QPointF(16, 15));
      break;
    case TRibbonGlyph::Update: {
      p.setPen(Line(Green.darker(130), 1.2));
      p.setBrush(Green);
      p.drawEllipse(QPointF(16, 16), 12.5, 12.5);
      p.setPen(Qt::NoPen);
      p.setBrush(Paper);
      p.drawPolygon(QPolygonF({QPointF(16, 25), QPointF(9, 16), QPointF(13.5, 16), QPointF(13.5, 8),
                               QPointF(18.5, 8), QPointF(18.5, 16), QPointF(23, 16)}));
      break;
    }
    case TRibbonGlyph::Web: {
      p.setPen(Line(Blue, 1.6));
      p.setBrush(LightBlue);
      p.drawEllipse(QPointF(16, 16), 12, 12);
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QRectF(10, 4, 12, 24));
      p.drawLine(QPointF(4, 16), QPointF(28, 16));
      p.drawLine(QPointF(16, 4), QPointF(16, 28));
      break;
    }
  }
}

// Size is in logical pixels and the pixmap holds size times ratio real ones. With size 24 and
// ratio 2 it is 48 by 48; the scale of 24 / 32 = 0.75 works in logical units, so one canvas unit
// covers 1.5 real pixels.
QPixmap Render(TRibbonGlyph glyph, int size, qreal ratio) {
  QPixmap pm(QSize(size, size) * ratio);
  pm.setDevicePixelRatio(ratio);
  // A new pixmap has undefined content, so it has to be cleared before painting over it.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 32.0, size / 32.0);
  PaintGlyph(p, glyph);
  return pm;
}

}  // namespace

// Builds eight normal pixmaps and eight faded ones, painting the glyph anew for each size and
// ratio, so small icons are not shrunk from large ones.
QIcon RibbonIcon(TRibbonGlyph glyph) {
  QIcon icon;
  for (int size : {16, 24, 32, 48})
    for (qreal ratio : {1.0, 2.0}) {
      const QPixmap normal = Render(glyph, size, ratio);
      icon.addPixmap(normal);
      // Disabled: the same colours, faded, rather than the style's flat grey.
      QPixmap faded(normal.size());
      // normal.size() counts real pixels, so the faded copy needs the same ratio for the drawing
      // at (0, 0) to cover it exactly.
      faded.setDevicePixelRatio(ratio);
      faded.fill(Qt::transparent);
      QPainter p(&faded);
      p.setOpacity(0.38);
      p.drawPixmap(0, 0, normal);
      // Painting has to finish before the icon takes its copy of the pixmap.
      p.end();
      icon.addPixmap(faded, QIcon::Disabled);
    }
  return icon;
}

// Leaves the caller's painter as it was, through save and restore. The rounded square is painted
// in the caller's coordinates; only then does the origin move to the corner of r and the scale
// change to 32 units. For r at (40, 42) and 72 wide the scale is 2.25, so the pin's tip at (16,
// 22) lands on (76, 91.5).
void PaintEmblem(QPainter &p, const QRectF &r) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient bg(r.topLeft(), r.bottomRight());
  bg.setColorAt(0, QColor(0x2b, 0x6c, 0xb0));
  bg.setColorAt(1, QColor(0x1a, 0x36, 0x5d));
  p.setPen(Qt::NoPen);
  p.setBrush(bg);
  p.drawRoundedRect(r, r.width() * 0.2, r.width() * 0.2);
  p.translate(r.topLeft());
  p.scale(r.width() / 32.0, r.height() / 32.0);
  QPainterPath road;
  road.moveTo(5, 27);
  road.cubicTo(11, 19, 20, 28, 27, 19);
  p.setPen(QPen(QColor(0xfb, 0xd3, 0x8d), 2.2, Qt::DashLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(road);
  Pin(p, QPointF(16, 22), 6.2, QColor(0xf6, 0x8b, 0x3c));
  p.restore();
}

QIcon AppEmblem() {
  QIcon icon;
  for (int size : {16, 22, 32, 48, 64, 128, 256}) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    PaintEmblem(p, QRectF(0, 0, size, size));
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}

// Paints from back to front: sky, streets, fence, trip, truck, pin, then emblem and text. The
// scenery is placed in fractions of the width and height, while the emblem, fonts and markers have
// fixed sizes and do not shrink with the picture.
QPixmap SplashPicture(const QSize &size) {
  QPixmap pm(size);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const double w = size.width(), h = size.height();
  // Night-blue sky over a stylised city map.
  QLinearGradient sky(0, 0, 0, h);
  sky.setColorAt(0, QColor(0x0f, 0x24, 0x3d));
  sky.setColorAt(1, QColor(0x1f, 0x4e, 0x79));
  p.fillRect(QRectF(0, 0, w, h), sky);

  // Map blocks in perspective-free isometric rows.
  p.setPen(QPen(QColor(255, 255, 255, 22), 1));
  // Each line leans right by 0.6 h as it climbs, so the loop starts left of the picture. With h =
  // 400, a line from x = -240 reaches the left edge at y = 140; starting at 0 would leave that
  // corner empty.
  for (double x = -h; x < w; x += 38) p.drawLine(QPointF(x, h), QPointF(x + h * 0.6, h * 0.35));
  for (double y = h * 0.38; y < h; y += 26) p.drawLine(QPointF(0, y), QPointF(w, y + 18));

  // Geofence.
  QPolygonF fence({QPointF(w * 0.58, h * 0.52), QPointF(w * 0.80, h * 0.46), QPointF(w * 0.92, h * 0.64),
                   QPointF(w * 0.74, h * 0.80), QPointF(w * 0.55, h * 0.70)});
  p.setPen(QPen(QColor(0xf6, 0xad, 0x55), 2, Qt::DashLine));
  p.setBrush(QColor(0xf6, 0xad, 0x55, 40));
  p.drawPolygon(fence);

  // A recorded trip and its stops.
  QPainterPath trip;
  trip.moveTo(w * 0.06, h * 0.90);
  trip.cubicTo(w * 0.25, h * 0.62, w * 0.35, h * 0.95, w * 0.50, h * 0.70);
  trip.cubicTo(w * 0.62, h * 0.50, w * 0.72, h * 0.72, w * 0.86, h * 0.56);
  p.setBrush(Qt::NoBrush);
  // The path is stroked twice: wide and translucent for a glow, then narrow and opaque on top.
  p.setPen(QPen(QColor(0x63, 0xb3, 0xed, 90), 10, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(trip);
  p.setPen(QPen(QColor(0x90, 0xcd, 0xf4), 3.5, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(trip);
  for (double t : {0.0, 0.3, 0.55, 0.8}) {
    // The fraction is measured along the path's length, so the stops, the truck and the pin stay
    // on the trip if its curve is changed.
    const QPointF at = trip.pointAtPercent(t);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(QColor(0x38, 0xa1, 0x69));
    p.drawEllipse(at, 6, 6);
  }
  // Vehicles on the route and a live signal.
  p.save();
  const QPointF car = trip.pointAtPercent(0.68);
  // At scale 1.6 the 30 by 20 box becomes 48 by 32. Moving by 24 centres it on the point, and
  // moving by 36 puts its lower edge 4 above the route.
  p.translate(car.x() - 24, car.y() - 36);
  p.scale(1.6, 1.6);
  Truck(p, QRectF(0, 0, 30, 20), QColor(0xf6, 0x8b, 0x3c));
  p.restore();
  const QPointF dest = trip.pointAtPercent(1.0);
  p.setBrush(Qt::NoBrush);
  // Radii of 24, 38 and 52 with alpha 175, 120 and 65, so the waves fade outwards.
  for (int i = 1; i <= 3; ++i) {
    p.setPen(QPen(QColor(0xfc, 0x81, 0x81, 230 - i * 55), 3));
    const double r = 14.0 * i + 10;
    p.drawArc(QRectF(dest.x() - r, dest.y() - 62 - r, 2 * r, 2 * r), 35 * 16, 110 * 16);
  }
  p.save();
  // These offsets undo the scaled tip position: (16, 44) times 1.4 is (22.4, 61.6), so the tip
  // lands within half a pixel of the trip's end. Change the scale and the offsets together.
  p.translate(dest.x() - 22, dest.y() - 62);
  p.scale(1.4, 1.4);
  Pin(p, QPointF(16, 44), 9, QColor(0xe5, 0x3e, 0x3e));
  p.restore();

  // Emblem and title.
  PaintEmblem(p, QRectF(40, 42, 72, 72));
  QFont title("DejaVu Sans", 26, QFont::Bold);
  p.setFont(title);
  p.setPen(Qt::white);
  // The text starts 16 to the right of the emblem, which ends at 112, and the width of w - 150
  // leaves a margin of 22 on the right.
  p.drawText(QRectF(128, 40, w - 150, 44), Qt::AlignLeft | Qt::AlignVCenter, "Vantrel");
  QFont sub("DejaVu Sans", 15);
  p.setFont(sub);
  p.setPen(QColor(0xbe, 0xe3, 0xf8));
  p.drawText(QRectF(128, 82, w - 150, 30), Qt::AlignLeft | Qt::AlignVCenter, "Fleet Management Reports");
  QFont tag("DejaVu Sans", 10);
  p.setFont(tag);
  p.setPen(QColor(255, 255, 255, 170));
  p.drawText(QRectF(42, 130, w - 84, 40), Qt::AlignLeft | Qt::TextWordWrap,
             "Trips, stops, speed and geofences of your whole fleet,\nfrom your own copy of the tracking data.");

  // Frame.
  p.setPen(QPen(QColor(255, 255, 255, 60), 1));
  p.setBrush(Qt::NoBrush);
  // The half-pixel inset centres the 1-wide pen on the outermost pixels; on whole coordinates it
  // would be smeared over two rows and partly cut off.
  p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
  return pm;
}

}  // namespace vantrel
