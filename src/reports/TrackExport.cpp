#include "reports/TrackExport.h"

#include <QSaveFile>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <string>

#include "Units/FunctionsUnit.h"

namespace vantrel {

namespace {

// Columns of an on/off main grid the period marks read.
constexpr int PeriodState = 1, PeriodStart = 2, PeriodEnd = 3, PeriodDuration = 4, PeriodLat = 12, PeriodLng = 13,
              PeriodKind = 21;

// Rows between two progress reports.
constexpr int64_t ProgressRows = 8192;

// A stored number read as XML Schema's decimal: optional sign, digits with an
// optional point, no exponent. Written back as stored (a "+" dropped), so the
// file holds the program's own figures digit for digit.
struct TDecimal {
  std::string_view text;
  int64_t whole = 0;      // the integer part, capped
  bool fraction = false;  // a non-zero digit after the point
  bool zero = true;       // every digit is zero
};

bool ReadDecimal(std::string_view s, TDecimal &d) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  d = TDecimal{s};
  bool digits = false, point = false;
  for (size_t i = !s.empty() && s.front() == '-' ? 1 : 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return false;
    digits = true;
    if (c != '0') {
      d.zero = false;
      d.fraction = d.fraction || point;
    }
    if (!point && d.whole < 1000000) d.whole = d.whole * 10 + (c - '0');
  }
  return digits;
}

bool Within(const TDecimal &d, int64_t limit) {
  return d.whole < limit || (d.whole == limit && !d.fraction);
}

// A position fix: both numbers in range and not the 0, 0 trackers report without one.
struct TPosition {
  TDecimal lat, lng;
  bool Read(std::string_view latText, std::string_view lngText) {
    return ReadDecimal(latText, lat) && ReadDecimal(lngText, lng) && Within(lat, 90) && Within(lng, 180) &&
           !(lat.zero && lng.zero);
  }
};

// Unix seconds of the years 1 to 9999 (what ISO 8601 writes in four digits).
bool ReadTime(std::string_view s, int64_t &t) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), t);
  return !s.empty() && ec == std::errc() && end == s.data() + s.size() && t >= -62135596800 && t <= 253402300799;
}

void Put2(char *p, int64_t v) {
  p[0] = static_cast<char>('0' + v / 10);
  p[1] = static_cast<char>('0' + v % 10);
}

// Writes "2026-01-01T08:00:00Z" at p (20 bytes), the civil date of the day
// count (proleptic Gregorian); returns the end.
constexpr size_t UtcSize = 20;
char *PutUtc(char *p, int64_t t) {
  int64_t days = t / 86400, secs = t % 86400;
  if (secs < 0) {
    secs += 86400;
    --days;
  }
  days += 719468;  // counted from 0000-03-01
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1, month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = yoe + era * 400 + (month <= 2);
  Put2(p, year / 100);
  Put2(p + 2, year % 100);
  p[4] = p[7] = '-';
  Put2(p + 5, month);
  Put2(p + 8, day);
  p[10] = 'T';
  Put2(p + 11, secs / 3600);
  p[13] = p[16] = ':';
  Put2(p + 14, secs / 60 % 60);
  Put2(p + 17, secs % 60);
  p[19] = 'Z';
  return p + UtcSize;
}

void AppendUtc(std::string &out, int64_t t) {
  char b[UtcSize];
  PutUtc(b, t);
  out.append(b, UtcSize);
}

// Pieces of a point written straight into the output: a million points make
// a dozen million pieces, too many for one append call each.
template <size_t N>
char *Put(char *p, const char (&text)[N]) {
  std::memcpy(p, text, N - 1);
  return p + N - 1;
}
char *Put(char *p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}
// Room for every fixed piece of a GPX point (132 bytes) besides its four numbers.
constexpr size_t PointMarkup = 160;

// Text as XML character data or attribute value: the five markup characters
// escaped, control characters XML cannot hold dropped.
void AppendXml(std::string &out, std::string_view s) {
  size_t run = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    const char *with;
    switch (c) {
      case '&': with = "&amp;"; break;
      case '<': with = "&lt;"; break;
      case '>': with = "&gt;"; break;
      case '"': with = "&quot;"; break;
      case '\'': with = "&apos;"; break;
      default:
        if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') continue;
        with = "";
    }
    out.append(s.data() + run, i - run);
    out += with;
    run = i + 1;
  }
  out.append(s.data() + run, s.size() - run);
}

void AppendXml(std::string &out, const QString &s) {
  const QByteArray utf8 = s.toUtf8();
  AppendXml(out, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

void Element(std::string &out, const char *name, const QString &text) {
  out += '<';
  out += name;
  out += '>';
  AppendXml(out, text);
  out += "</";
  out += name;
  out += '>';
}

// What a track or a set of marks is called: the vehicle and driver of the tab's
// information grid, else its caption.
QString TrackName(const TReportTab &tab) {
  const QString vehicle = tab.Info.size() > 3 ? tab.Info[3].value(1) : QString();
  const QString driver = tab.Info.size() > 4 ? tab.Info[4].value(1) : QString();
  if (vehicle.isEmpty()) return driver.isEmpty() ? tab.Caption : driver;
  return driver.isEmpty() ? vehicle : vehicle + QStringLiteral(" | ") + driver;
}

bool IsTrack(const TReportTab &tab) {
  return tab.ReportIndex == 0;
}

// The record-grid columns a track point reads (-1: the model has none).
struct TPointColumns {
  int time, lat, lng, speed, course, signal, last;
  explicit TPointColumns(TTrackerModel model) {
    const TColumnDefs defs = BuildColumnDefs(model, {});
    time = defs.Col(TField::time);
    lat = defs.Col(TField::lat);
    lng = defs.Col(TField::lng);
    speed = defs.Col(TField::speed);
    course = defs.Col(TField::direction);
    signal = defs.Col(TField::signal);
    last = std::max({time, lat, lng, speed, course, signal});
  }
};

// One record as a track point: read from the stored row bytes in one pass.
class TPointReader {
 public:
  explicit TPointReader(const TReportTab &tab) : FCols(tab.Model), FCells(static_cast<size_t>(FCols.last + 1)) {}

  // False: the record has no valid position fix or time.
  bool Read(const TTextTable &rows, int row) {
    std::string_view bytes = rows.RowBytes(row);
    for (std::string_view &cell : FCells) {
      const size_t at = bytes.find('\0');
      cell = bytes.substr(0, at);
      bytes = at == std::string_view::npos ? std::string_view() : bytes.substr(at + 1);
    }
    if (FCols.signal >= 0 && Cell(FCols.signal) != "1") return false;
    if (!ReadTime(Cell(FCols.time), Time) || !Position.Read(Cell(FCols.lat), Cell(FCols.lng))) return false;
    HasSpeed = ReadDecimal(Cell(FCols.speed), Speed);
    HasCourse = ReadDecimal(Cell(FCols.course), Course);
    return true;
  }

  int64_t Time = 0;
  TPosition Position;
  TDecimal Speed, Course;
  bool HasSpeed = false, HasCourse = false;

 private:
  std::string_view Cell(int col) const { return col >= 0 ? FCells[static_cast<size_t>(col)] : std::string_view(); }
  TPointColumns FCols;
  std::vector<std::string_view> FCells;
};

// One period of an on/off tab as a mark.
struct TPeriodMark {
  int64_t Start = 0, End = 0;
  bool HasEnd = false, On = false;
  TPosition Position;
  QString Name, State;

  // False: the period has no valid start position or time.
  bool Read(const TTextTable &rows, int row) {
    const auto cell = [&](int c) { return rows.CellBytes(c, row); };
    if (!ReadTime(cell(PeriodStart), Start) || !Position.Read(cell(PeriodLat), cell(PeriodLng))) return false;
    HasEnd = ReadTime(cell(PeriodEnd), End);
    On = cell(PeriodKind) == "1";
    State = rows.Cell(PeriodState, row);
    double seconds = 0;
    const std::string_view duration = cell(PeriodDuration);
    const bool timed = !duration.empty() && std::from_chars(duration.data(), duration.data() + duration.size(),
                                                            seconds).ec == std::errc();
    Name = timed ? State + ' ' + SecondsToHMS(seconds) : State;
    return true;
  }
};

class TTrackWriter {
 public:
  TTrackWriter(const std::vector<TTrackTab> &tabs, const TLangText &lang, const TByteSink &sink,
               const TJobProgress &progress)
      : FTabs(tabs), FLang(lang), FBuffer(sink), FOut(FBuffer.Text()), FProgress(progress) {}

  TTrackCounts Gpx() {
    for (const TTrackTab &t : FTabs) FTotal += RowsOf(t).VisibleCount();
    FOut +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx version=\"1.1\" creator=\"Vantrel Fleet Management Reports\" "
        "xmlns=\"http://www.topografix.com/GPX/1/1\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:vt=\"";
    FOut += TrackExtensionsNs;
    FOut +=
        "\" xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd\">\n";
    // GPX puts every waypoint before the first track.
    for (const TTrackTab &t : FTabs)
      if (!IsTrack(*t.Tab)) GpxWaypoints(t);
    for (const TTrackTab &t : FTabs)
      if (IsTrack(*t.Tab)) GpxTrack(t);
    FOut += "</gpx>\n";
    return Finish();
  }

  TTrackCounts Kml() {
    // A track is read four times: its times, positions, speeds and courses each form one list.
    for (const TTrackTab &t : FTabs) FTotal += RowsOf(t).VisibleCount() * (IsTrack(*t.Tab) ? 4 : 1);
    const auto text = [&](const char16_t *key, const char *fallback) {
      const QString t = FLang ? FLang(u"gprs_labels", key) : QString();
      return t.isEmpty() ? QString::fromLatin1(fallback) : t;
    };
    FOut +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\">\n"
        "<Document>\n"
        // The grids' state colours (on green, off red); KML writes them alpha, blue, green, red.
        "<Style id=\"track\"><LineStyle><color>ffd66f2f</color><width>3</width></LineStyle></Style>\n"
        "<Style id=\"on\"><IconStyle><color>ff008000</color></IconStyle>"
        "<LabelStyle><color>ff008000</color></LabelStyle></Style>\n"
        "<Style id=\"off\"><IconStyle><color>ff0000ff</color></IconStyle>"
        "<LabelStyle><color>ff0000ff</color></LabelStyle></Style>\n"
        "<Schema id=\"motion\"><gx:SimpleArrayField name=\"speed\" type=\"float\">";
    Element(FOut, "displayName", text(u"speed", "Speed"));
    FOut += "</gx:SimpleArrayField><gx:SimpleArrayField name=\"course\" type=\"float\">";
    Element(FOut, "displayName", text(u"direction", "Direction"));
    FOut += "</gx:SimpleArrayField></Schema>\n";
    for (const TTrackTab &t : FTabs) {
      FOut += "<Folder>";
      Element(FOut, "name", TrackName(*t.Tab));
      FOut += '\n';
      if (IsTrack(*t.Tab))
        KmlTrack(t);
      else
        KmlPlacemarks(t);
      FOut += "</Folder>\n";
    }
    FOut += "</Document>\n</kml>\n";
    return Finish();
  }

 private:
  static const TTextTable &RowsOf(const TTrackTab &t) {
    if (IsTrack(*t.Tab)) {
      static const TTextTable none;
      return t.Tab->Records ? t.Tab->Records->Rows : none;
    }
    return t.Rows ? *t.Rows : t.Tab->Main.Rows;
  }

  // One row read: spills the buffer and tells the progress now and then.
  void Step() {
    FBuffer.Spill();
    if (++FDone % ProgressRows == 0) StepProgress(FProgress, FDone, FTotal);
  }

  TTrackCounts Finish() {
    FBuffer.Flush();
    StepProgress(FProgress, FTotal, FTotal);
    return FCounts;
  }

  // Calls each(row) for the visible rows of a track whose point is valid,
  // counting the others when count is set.
  template <typename Each>
  void EachPoint(const TTrackTab &t, bool count, Each &&each) {
    const TTextTable &rows = RowsOf(t);
    TPointReader point(*t.Tab);
    for (int i = 0; i < rows.VisibleCount(); ++i) {
      if (point.Read(rows, rows.VisibleRow(i))) {
        each(point);
        if (count) ++FCounts.Written;
      } else if (count) {
        ++FCounts.LeftOut;
      }
      Step();
    }
  }

  template <typename Each>
  void EachPeriod(const TTrackTab &t, Each &&each) {
    const TTextTable &rows = RowsOf(t);
    TPeriodMark mark;
    for (int i = 0; i < rows.VisibleCount(); ++i) {
      if (mark.Read(rows, rows.VisibleRow(i))) {
        each(mark);
        ++FCounts.Written;
      } else {
        ++FCounts.LeftOut;
      }
      Step();
    }
  }

  void GpxTrack(const TTrackTab &t) {
    bool open = false;  // a track without a single valid point is left out whole
    EachPoint(t, true, [&](const TPointReader &p) {
      if (!open) {
        FOut += "<trk>";
        Element(FOut, "name", TrackName(*t.Tab));
        FOut += "<trkseg>\n";
        open = true;
      }
      const std::string_view speed = p.HasSpeed ? p.Speed.text : std::string_view(),
                             course = p.HasCourse ? p.Course.text : std::string_view();
      const size_t start = FOut.size();
      FOut.resize(start + PointMarkup + p.Position.lat.text.size() + p.Position.lng.text.size() + speed.size() +
                  course.size());
      char *o = Put(FOut.data() + start, "<trkpt lat=\"");
      o = Put(o, p.Position.lat.text);
      o = Put(o, "\" lon=\"");
      o = Put(o, p.Position.lng.text);
      o = PutUtc(Put(o, "\"><time>"), p.Time);
      o = Put(o, "</time>");
      if (p.HasSpeed || p.HasCourse) {
        o = Put(o, "<extensions>");
        if (p.HasSpeed) o = Put(Put(Put(o, "<vt:speed>"), speed), "</vt:speed>");
        if (p.HasCourse) o = Put(Put(Put(o, "<vt:course>"), course), "</vt:course>");
        o = Put(o, "</extensions>");
      }
      o = Put(o, "</trkpt>\n");
      FOut.resize(static_cast<size_t>(o - FOut.data()));
    });
    if (open) FOut += "</trkseg></trk>\n";
  }

  void GpxWaypoints(const TTrackTab &t) {
    const QString name = TrackName(*t.Tab);
    EachPeriod(t, [&](const TPeriodMark &m) {
      FOut += "<wpt lat=\"";
      FOut += m.Position.lat.text;
      FOut += "\" lon=\"";
      FOut += m.Position.lng.text;
      FOut += "\"><time>";
      AppendUtc(FOut, m.Start);
      FOut += "</time>";
      Element(FOut, "name", m.Name);
      Element(FOut, "desc", name);
      Element(FOut, "type", m.State);
      if (m.HasEnd) {
        FOut += "<extensions><vt:end>";
        AppendUtc(FOut, m.End);
        FOut += "</vt:end></extensions>";
      }
      FOut += "</wpt>\n";
    });
  }

  void KmlTrack(const TTrackTab &t) {
    bool open = false;
    EachPoint(t, true, [&](const TPointReader &p) {
      if (!open) {
        FOut += "<Placemark>";
        Element(FOut, "name", TrackName(*t.Tab));
        FOut += "<styleUrl>#track</styleUrl>\n<gx:Track><altitudeMode>clampToGround</altitudeMode>\n";
        open = true;
      }
      FOut += "<when>";
      AppendUtc(FOut, p.Time);
      FOut += "</when>\n";
    });
    if (!open) return;
    EachPoint(t, false, [&](const TPointReader &p) {
      FOut.append("<gx:coord>").append(p.Position.lng.text).append(" ").append(p.Position.lat.text);
      FOut += " 0</gx:coord>\n";
    });
    FOut += "<ExtendedData><SchemaData schemaUrl=\"#motion\">\n<gx:SimpleArrayData name=\"speed\">\n";
    EachPoint(t, false, [&](const TPointReader &p) {
      FOut.append("<gx:value>").append(p.HasSpeed ? p.Speed.text : std::string_view()).append("</gx:value>\n");
    });
    FOut += "</gx:SimpleArrayData>\n<gx:SimpleArrayData name=\"course\">\n";
    EachPoint(t, false, [&](const TPointReader &p) {
      FOut.append("<gx:value>").append(p.HasCourse ? p.Course.text : std::string_view()).append("</gx:value>\n");
    });
    FOut += "</gx:SimpleArrayData>\n</SchemaData></ExtendedData>\n</gx:Track></Placemark>\n";
  }

  void KmlPlacemarks(const TTrackTab &t) {
    const QString name = TrackName(*t.Tab);
    EachPeriod(t, [&](const TPeriodMark &m) {
      FOut += "<Placemark>";
      Element(FOut, "name", m.Name);
      Element(FOut, "description", name);
      FOut += "<TimeSpan><begin>";
      AppendUtc(FOut, m.Start);
      FOut += "</begin>";
      if (m.HasEnd) {
        FOut += "<end>";
        AppendUtc(FOut, m.End);
        FOut += "</end>";
      }
      FOut += m.On ? "</TimeSpan><styleUrl>#on</styleUrl>" : "</TimeSpan><styleUrl>#off</styleUrl>";
      FOut.append("<Point><coordinates>").append(m.Position.lng.text).append(",").append(m.Position.lat.text);
      FOut += ",0</coordinates></Point></Placemark>\n";
    });
  }

  const std::vector<TTrackTab> &FTabs;
  const TLangText &FLang;
  TOutBuffer FBuffer;
  std::string &FOut;
  const TJobProgress &FProgress;
  int64_t FDone = 0, FTotal = 0;
  TTrackCounts FCounts;
};

}  // namespace

std::optional<TTrackFormat> TrackFormatOf(const QString &name) {
  if (name.compare(QLatin1String("gpx"), Qt::CaseInsensitive) == 0) return TTrackFormat::Gpx;
  if (name.compare(QLatin1String("kml"), Qt::CaseInsensitive) == 0) return TTrackFormat::Kml;
  return std::nullopt;
}

QString TrackFormatSuffix(TTrackFormat format) {
  return format == TTrackFormat::Gpx ? QStringLiteral("gpx") : QStringLiteral("kml");
}

TTrackCounts WriteTracks(TTrackFormat format, const std::vector<TTrackTab> &tabs, const TLangText &lang,
                         const TByteSink &sink, const TJobProgress &progress) {
  TTrackWriter writer(tabs, lang, sink, progress);
  return format == TTrackFormat::Gpx ? writer.Gpx() : writer.Kml();
}

TTrackCounts WriteTrackFile(TTrackFormat format, const std::vector<TTrackTab> &tabs, const TLangText &lang,
                            const QString &path, const TJobProgress &progress) {
  QSaveFile file(path);
  const auto failed = [&] {
    return std::runtime_error(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()).toStdString());
  };
  if (!file.open(QIODevice::WriteOnly)) throw failed();
  const TTrackCounts counts = WriteTracks(
      format, tabs, lang,
      [&](std::string_view bytes) {
        if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
          throw failed();
      },
      progress);
  if (!file.commit()) throw failed();
  return counts;
}

}  // namespace vantrel
