#pragma once
// The pictures the map page shows, drawn here and written below the program
// folder's "images/" at start: vehicles per body colour and state
// ("car/icon_<body>_<state>.png"), the alarm badges ("alarmsicons/"), the
// POI pins 0-20 ("pois/<n>.png") and the location pin ("location.png").
#include <QImage>
#include <QString>
#include <QStringList>

namespace vantrel {

// Vehicle bodies ("car1".."car4" and the "default" a page falls back to) and states.
const QStringList &VehicleBodies();
const QStringList &VehicleStates();  // "driver", "alarm", "stop", "idle", "lost"
// Alarm badge file names ("GPSoff.png", "emergency.png", ...).
const QStringList &AlarmBadges();
constexpr int PoiImageCount = 21;

QImage DrawVehicle(const QString &body, const QString &state);
QImage DrawAlarmBadge(const QString &name);
QImage DrawPoi(int number);
QImage DrawLocation();

// Writes every picture below folder + "images/"; false (and why) when one cannot be written.
bool WriteMapImages(const QString &folder, QString *error = nullptr);

}  // namespace vantrel
