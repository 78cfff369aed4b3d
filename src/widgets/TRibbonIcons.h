#pragma once
// The program's own pictures: ribbon glyphs, the application emblem and the
// splash artwork, all painted with QPainter so nothing is loaded from disk.
#include <QIcon>
#include <QPixmap>

namespace vantrel {

enum class TRibbonGlyph {
  Search, Trackers, GeoFence, DateTime, Speed, Columns, Filters, Tools, Replay, Live, Pois, Drawing,
  Location, MapOptions, Sync, DataFolder, Users, Highlight, Map, Settings, About, Exit, Update, Web
};

// A glyph at 16, 24, 32 and 48 pixels (and twice that for high-density screens).
QIcon RibbonIcon(TRibbonGlyph glyph);

// The application emblem: a route pin on a rounded square.
QIcon AppEmblem();
void PaintEmblem(class QPainter &p, const QRectF &rect);

// The splash and about picture at the given size.
QPixmap SplashPicture(const QSize &size);

}  // namespace vantrel
