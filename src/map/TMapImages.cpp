/*
 * Paints the map's marker pictures on transparent canvases and saves them as PNG files. The name
 * lists drive the loops in WriteMapImages, and the same names pick the colours and glyphs and form
 * the file names, so lists and colour tables have to change together. Folders are created first,
 * then the pictures are drawn and saved one by one until the first failure.
 */
#include "map/TMapImages.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

namespace vantrel {

namespace {

QImage Canvas(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels; without the fill they would show around the shapes.
  image.fill(Qt::transparent);
  return image;
}

QColor BodyColour(const QString &body) {
  static const QHash<QString, QColor> colours{{"car1", QColor(0x2f, 0x6f, 0xd6)},
                                              {"car2", QColor(0xe0, 0xe4, 0xea)},
                                              {"car3", QColor(0x33, 0x3a, 0x44)},
                                              {"car4", QColor(0xf2, 0xb8, 0x1c)}};
  // "default" has no entry in the table, so it gets this grey, as does an unknown body.
  return colours.value(body, QColor(0x7a, 0x86, 0x94));
}

QColor StateColour(const QString &state) {
  static const QHash<QString, QColor> colours{{"driver", QColor(0x1e, 0xa0, 0x4a)},
                                              {"alarm", QColor(0xd9, 0x25, 0x25)},
                                              {"stop", QColor(0x35, 0x5f, 0xc8)},
                                              {"idle", QColor(0xee, 0x9b, 0x00)},
                                              {"lost", QColor(0x80, 0x80, 0x80)}};
  return colours.value(state, Qt::black);
}

// The size is in pixels rather than points, so the glyph fits its box whatever the screen's
// resolution. The painter keeps the font and pen set here.
void Glyph(QPainter &p, const QRectF &box, const QString &text, const QColor &colour, double size) {
  QFont font("DejaVu Sans");
  font.setBold(true);
  font.setPixelSize(int(size));
  p.setFont(font);
  p.setPen(colour);
  p.drawText(box, Qt::AlignCenter, text);
}

bool Save(const QImage &image, const QString &file, QString *error) {
  QSaveFile out(file);
  // QSaveFile replaces the target only on commit, so a failed write leaves an earlier picture
  // intact.
  if (out.open(QIODevice::WriteOnly) && image.save(&out, "PNG") && out.commit()) return true;
  if (error) *error = file + ": " + out.errorString();
  return false;
}

}  // namespace

const QStringList &VehicleBodies() {
  static const QStringList bodies{"car1", "car2", "car3", "car4", "default"};
  return bodies;
}
// Each name is also a key in StateColour; one added here without a colour there is drawn with a
// black ring.
const QStringList &VehicleStates() {
  static const QStringList states{"driver", "alarm", "stop", "idle", "lost"};
  return states;
}
// These are whole file names and also the keys in DrawAlarmBadge, extension and case included.
const QStringList &AlarmBadges() {
  static const QStringList badges{"GPSoff.png",    "emergency.png", "PowerOff.png",
                                  "geo-fence.png", "breakdown.png", "speedlimit.png"};
  return badges;
}

// A car seen from above, nose up (north), so the page's rotation is its heading;
// a ring in the state's colour around it.
QImage DrawVehicle(const QString &body, const QString &state) {
  // Ring and body are both centred on (25, 25), so turning the picture about its middle keeps the
  // car in place. The 3-pixel pen reaches from 1.5 to 48.5, inside the canvas.
  QImage image = Canvas(50, 50);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ring = StateColour(state);
  p.setPen(QPen(ring, 3));
  // The low alpha lets the map show through inside the ring.
  p.setBrush(QColor(ring.red(), ring.green(), ring.blue(), 60));
  p.drawEllipse(QRectF(3, 3, 44, 44));
  const QColor paint = BodyColour(body);
  p.setPen(QPen(paint.darker(170), 1.2));
  p.setBrush(paint);
  p.drawRoundedRect(QRectF(17, 9, 16, 32), 6, 6);
  p.setBrush(QColor(0x20, 0x2a, 0x36, 220));  // windscreen and rear window
  p.setPen(Qt::NoPen);
  QPainterPath screen;
  screen.moveTo(19, 18);
  screen.lineTo(31, 18);
  screen.lineTo(29.5, 23);
  screen.lineTo(20.5, 23);
  screen.closeSubpath();
  p.drawPath(screen);
  p.drawRect(QRectF(20.5, 34, 9, 3));
  p.setBrush(QColor(0xff, 0xf2, 0xa8));  // headlights mark the front
  p.drawEllipse(QRectF(18.5, 9.5, 3.5, 2.5));
  p.drawEllipse(QRectF(28, 9.5, 3.5, 2.5));
  // Drawn last so that the stroke lies across the car.
  if (state == "lost") {
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 3));
    p.drawLine(QPointF(10, 40), QPointF(40, 10));
  }
  return image;
}

QImage DrawAlarmBadge(const QString &name) {
  struct TLook {
    QColor fill;
    QString glyph;
  };
  static const QHash<QString, TLook> looks{{"GPSoff.png", {QColor(0x6b, 0x6b, 0x6b), "\u2205"}},
                                           {"emergency.png", {QColor(0xd9, 0x25, 0x25), "!"}},
                                           {"PowerOff.png", {QColor(0xe6, 0x7e, 0x00), "\u26A1"}},
                                           {"geo-fence.png", {QColor(0x7b, 0x3f, 0xc4), "\u2B1F"}},
                                           {"breakdown.png", {QColor(0xb8, 0x5c, 0x00), "\u2692"}},
                                           {"speedlimit.png", {QColor(0xc4, 0x12, 0x12), "\u00BB"}}};
  // A name without an entry still gives a badge, a "?" on dark grey.
  const TLook look = looks.value(name, {Qt::darkGray, "?"});
  QImage image = Canvas(30, 30);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::white, 2));
  p.setBrush(look.fill);
  // Half of the 2-pixel pen falls outside the ellipse, so the white rim spans 0.5 to 29.5 of the
  // 30 pixels.
  p.drawEllipse(QRectF(1.5, 1.5, 27, 27));
  Glyph(p, QRectF(0, 0, 30, 30), look.glyph, Qt::white, 17);
  return image;
}

// A map pin; its hue and number tell the POI kinds apart.
QImage DrawPoi(int number) {
  QImage image = Canvas(32, 37);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Spreads the hues around the colour circle, starting at 200: number 1 gives 17 + 200 = 217,
  // number 10 gives 171 + 200 = 371, which wraps to 11.
  const QColor fill = QColor::fromHsv((number * 360 / PoiImageCount + 200) % 360, 190, 210);
  QPainterPath pin;
  pin.moveTo(16, 36);
  pin.cubicTo(11, 27, 2, 22, 2, 14);
  // Starts at the left end of the circle; the negative sweep runs clockwise over the top to (30,
  // 14), where the last curve leads back to the tip at (16, 36). A positive sweep would pass
  // through the bottom.
  pin.arcTo(QRectF(2, 0, 28, 28), 180, -180);
  pin.cubicTo(30, 22, 21, 27, 16, 36);
  p.setPen(QPen(fill.darker(160), 1.5));
  p.setBrush(fill);
  p.drawPath(pin);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(7, 5, 18, 18));
  // Two digits get a smaller font to fit the white disc.
  Glyph(p, QRectF(7, 5, 18, 18), QString::number(number), fill.darker(150), number >= 10 ? 10 : 12);
  return image;
}

QImage DrawLocation() {
  QImage image = Canvas(32, 32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x1a, 0x73, 0xe8), 3));
  p.setBrush(QColor(0x1a, 0x73, 0xe8, 50));
  p.drawEllipse(QRectF(4, 4, 24, 24));
  p.setBrush(QColor(0x1a, 0x73, 0xe8));
  p.drawEllipse(QRectF(12, 12, 8, 8));
  return image;
}

bool WriteMapImages(const QString &folder, QString *error) {
  const QDir images(QDir(folder).filePath("images"));
  // The folders must exist before the saves, since QSaveFile does not create them; mkpath also
  // makes "images" itself and succeeds when a folder is already there.
  for (const char *sub : {"car", "alarmsicons", "pois"})
    if (!images.mkpath(sub)) {
      if (error) *error = images.filePath(sub) + ": cannot be created";
      return false;
    }
  // Once false, ok stays false and the && skips further drawing and saving, so the error text is
  // that of the first failure.
  bool ok = true;
  for (const QString &body : VehicleBodies())
    for (const QString &state : VehicleStates())
      ok = ok && Save(DrawVehicle(body, state), images.filePath("car/icon_" + body + "_" + state + ".png"), error);
  for (const QString &badge : AlarmBadges())
    ok = ok && Save(DrawAlarmBadge(badge), images.filePath("alarmsicons/" + badge), error);
  for (int n = 0; n < PoiImageCount; ++n)
    ok = ok && Save(DrawPoi(n), images.filePath("pois/" + QString::number(n) + ".png"), error);
  return ok && Save(DrawLocation(), images.filePath("location.png"), error);
}

}  // namespace vantrel
