// The map page's script. The program calls it only through VantrelPage.call
// (a function name and a JSON array of arguments); text arguments are only
// ever put into the page with textContent. Values the program reads back are
// mirrored to it over the web channel (setField).
'use strict';

let map = null;
let host = null;  // the program's object on the web channel
let clickListeners = [];
let baseLayer = null;
let zoomControl = null;
let infoShown = true;

// --- helpers -------------------------------------------------------------------

// Hidden fields; mirrored ones are those the program reads back.
const mirroredFields = new Set(['poilat', 'poilng', 'geodata', 'Area', 'AreaMeter', 'AreaFeet', 'AreaMile', 'realaddress']);
function field(name) { return document.getElementById(name).value; }
function setField(name, value) {
  document.getElementById(name).value = String(value);
  if (host && mirroredFields.has(name)) host.fieldChanged(name, String(value));
}

function num(value, what) {
  const n = typeof value === 'number' ? value : Number(String(value).trim());
  if (String(value).trim() === '' || !Number.isFinite(n)) throw new Error('not a number: ' + what);
  return n;
}
function latLng(lat, lng) {
  const a = num(lat, 'latitude'), o = num(lng, 'longitude');
  if (a < -90 || a > 90 || o < -180 || o > 180) throw new Error('position out of range');
  return L.latLng(a, o);
}
function colour(value) {
  if (!/^#[0-9a-fA-F]{6}$/.test(String(value))) throw new Error('not a colour: ' + value);
  return String(value);
}

// "(lat,lng),(lat,lng),...": one "(" and one ")" removed at the ends, pieces
// split at "),(" and each at ",", blanks around the numbers tolerated.
function parsePath(text) {
  let s = String(text).trim();
  if (s.startsWith('(')) s = s.substring(1);
  if (s.endsWith(')')) s = s.substring(0, s.length - 1);
  if (s === '') return [];
  return s.split(/\)\s*,\s*\(/).map(function (piece) {
    const parts = piece.split(',');
    if (parts.length !== 2) throw new Error('bad point in path');
    return latLng(parts[0], parts[1]);
  });
}
function pathText(latlngs) {
  return latlngs.map(function (p) { return '(' + p.lat + ', ' + p.lng + ')'; }).join(',');
}

function textElement(tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  e.textContent = String(text);
  return e;
}
// An image that cannot be loaded shows its fallback (data-fallback) or is hidden.
function imageElement(src, className, fallback) {
  const img = document.createElement('img');
  if (className) img.className = className;
  img.alt = '';
  if (fallback) img.dataset.fallback = fallback;
  img.addEventListener('error', function () {
    const other = img.dataset.fallback;
    if (other && img.getAttribute('src') !== other) img.src = other;
    else img.style.visibility = 'hidden';
  });
  img.addEventListener('load', function () { img.style.visibility = ''; });
  if (src) img.src = src;
  return img;
}
// A vehicle body the program drew no picture for is shown with the default body.
function vehicleFallback(src) { return src.replace(/icon_[^/]*?(_[a-z]+\.png)$/, 'icon_default$1'); }
// Page-relative addresses of the program's images (the page sits in the program folder).
function imagePath(folder, name) { return 'images/' + folder + '/' + encodeURIComponent(String(name)); }
// Vehicle pictures are drawn by the program as PNG files; names may still say ".gif".
function vehicleImage(name) { return imagePath('car', String(name).replace(/\.gif$/i, '.png')); }
function poiIcon(image) {
  const n = Number(image);
  const file = Number.isInteger(n) && n >= 0 && n <= 20 ? n : 0;
  return L.icon({ iconUrl: 'images/pois/' + file + '.png', iconSize: [32, 37], iconAnchor: [16, 37] });
}
function fieldIcon(name) {
  const url = field(name);
  return url ? L.icon({ iconUrl: url, iconSize: [32, 37], iconAnchor: [16, 37] }) : new L.Icon.Default();
}
function label(marker, text) {
  marker.bindTooltip(textElement('span', '', text),
                     { permanent: true, direction: 'top', className: 'map-label', offset: [0, -8] });
  return marker;
}
function show(layers) { for (const l of layers) if (!map.hasLayer(l)) l.addTo(map); }
function hide(layers) { for (const l of layers) map.removeLayer(l); }
function remove(layers) { hide(layers); layers.length = 0; }
function onMapClick(fn) { map.on('click', fn); clickListeners.push(fn); }
function fixed6(n) { return n.toFixed(6); }

// Great-circle distance (haversine) in the unit of the radius.
function haversine(a, b, radius) {
  const rad = Math.PI / 180;
  const dLat = (b.lat - a.lat) * rad, dLng = (b.lng - a.lng) * rad;
  const h = Math.sin(dLat / 2) ** 2 + Math.cos(a.lat * rad) * Math.cos(b.lat * rad) * Math.sin(dLng / 2) ** 2;
  return 2 * radius * Math.atan2(Math.sqrt(h), Math.sqrt(1 - h));
}
function rulerText(a, b) {
  const km = haversine(a, b, 6371);
  return km > 1 ? Math.round(km) + 'km' : Math.round(km * 1000) + 'm';
}
// Area on the sphere (sum of signed polar triangles), in the square of the radius' unit.
function sphericalArea(path, radius) {
  if (path.length < 3) return 0;
  const rad = Math.PI / 180;
  let total = 0;
  let prev = path[path.length - 1];
  let prevTan = Math.tan((Math.PI / 2 - prev.lat * rad) / 2), prevLng = prev.lng * rad;
  for (const p of path) {
    const tan = Math.tan((Math.PI / 2 - p.lat * rad) / 2), lng = p.lng * rad;
    const t = tan * prevTan, d = lng - prevLng;
    total += 2 * Math.atan2(t * Math.sin(d), 1 + t * Math.cos(d));
    prevTan = tan;
    prevLng = lng;
  }
  return Math.abs(total * radius * radius);
}

// --- map and its options ---------------------------------------------------------------

// Shown when no tile address is configured: a light grid, so drawing still works.
const NeutralGrid = L.GridLayer.extend({
  createTile: function () {
    const tile = document.createElement('canvas');
    const size = this.getTileSize();
    tile.width = size.x;
    tile.height = size.y;
    const ctx = tile.getContext('2d');
    ctx.fillStyle = '#eef1f4';
    ctx.fillRect(0, 0, size.x, size.y);
    ctx.strokeStyle = '#d3dae1';
    ctx.strokeRect(0.5, 0.5, size.x, size.y);
    return tile;
  }
});

function initialize() {
  L.Icon.Default.imagePath = 'leaflet/images/';
  map = L.map('map', { center: [25.30, 51.49], zoom: 10, preferCanvas: false, zoomControl: false });
  zoomControl = L.control.zoom().addTo(map);
  baseLayer = new NeutralGrid().addTo(map);
  addMarkerPolyStyle();
  addPolyStyle();
  document.getElementById('MapNotice').addEventListener('click', function () { hideMapNotice(); });
  map.on('mousemove', function (e) { setField('LatLong', fixed6(e.latlng.lng) + ', ' + fixed6(e.latlng.lat)); });
}

// Tiles (an address template with {z}, {x}, {y}; empty: the neutral grid) and the start view.
// A tile that fails is told to the program (once until a tile loads again),
// which finds out why and says so over the map; a tile that loads ends that notice.
let tileFailureTold = false;
function configureMap(tileUrl, lat, lng, zoom) {
  if (baseLayer) map.removeLayer(baseLayer);
  tileFailureTold = false;
  hideMapNotice('tiles');
  if (tileUrl) {
    const osm = /(^|\.)openstreetmap\.org$/i.test(new URL(String(tileUrl).replace(/[{}]/g, '')).hostname);
    baseLayer = L.tileLayer(String(tileUrl), { maxZoom: 19, attribution: osm ? '&copy; OpenStreetMap contributors' : '' });
    baseLayer.on('tileerror', function (e) {
      if (tileFailureTold || !host) return;
      tileFailureTold = true;
      host.tilesFailed(String(e.tile.src));
    });
    baseLayer.on('tileload', function () {
      tileFailureTold = false;
      hideMapNotice('tiles');
    });
  } else {
    baseLayer = new NeutralGrid();
  }
  baseLayer.addTo(map);
  map.setView(latLng(lat, lng), num(zoom, 'zoom'), { animate: false });
}

// What failed (kind "tiles" or "address"), over the map until it is clicked,
// the same kind ends, or another notice replaces it.
let noticeKind = '';
function showMapNotice(kind, text) {
  const notice = document.getElementById('MapNotice');
  notice.textContent = String(text);
  notice.style.display = 'block';
  noticeKind = String(kind);
}
function hideMapNotice(kind) {
  if (kind !== undefined && String(kind) !== noticeKind) return;
  document.getElementById('MapNotice').style.display = 'none';
  noticeKind = '';
}

function DisableClick() {
  for (const fn of clickListeners) map.off('click', fn);
  clickListeners = [];
}
function TrafficOn() {}   // no traffic overlay is configured
function TrafficOff() {}
function BicyclingOn() {}
function BicyclingOff() {}
function StreetViewOn() {}  // no street view service is configured
function StreetViewOff() {}
function EnableUI() { if (!zoomControl._map) zoomControl.addTo(map); }
function disableUI() { if (zoomControl._map) zoomControl.remove(); }
function toggle() {
  infoShown = !infoShown;
  document.getElementById('Info').style.display = infoShown ? '' : 'none';
  document.getElementById('map_canvas').style.width = infoShown ? '75%' : '100%';
  map.invalidateSize();
}

// --- markers, markers with line, lines ------------------------------------------------------

const markersOnly = [];
function EnableMarkerOnly() {
  onMapClick(function (e) {
    markersOnly.push(L.marker(e.latlng, { icon: fieldIcon('MarkerImage') }).addTo(map));
    setField('LatLong', fixed6(e.latlng.lng) + ', ' + fixed6(e.latlng.lat));
  });
}
function showMarkersOnly() { show(markersOnly); }
function clearMarkersOnly() { hide(markersOnly); }
function deleteMarkersOnly() { remove(markersOnly); }

const polyMarkers = [], polyLines = [];
let polyLine = null;
function lineStyle(suffix) {
  return { color: field('strokeColor' + suffix), opacity: num(field('strokeOpacity' + suffix), 'opacity'),
           weight: num(field('strokeWeight' + suffix), 'weight') };
}
function addMarkerPolyStyle() {
  polyLine = L.polyline([], lineStyle('')).addTo(map);
  polyLines.push(polyLine);
}
function EnableMarkerPoly() {
  onMapClick(function (e) {
    polyLine.addLatLng(e.latlng);
    const title = '#' + polyLine.getLatLngs().length;
    polyMarkers.push(L.marker(e.latlng, { icon: fieldIcon('PolyImage'), title: title }).addTo(map));
  });
}
function showMarkersPolys() { show(polyMarkers); show(polyLines); }
function showMarkersPolysMarker() { show(polyMarkers); }
function showMarkersPolysPoly() { show(polyLines); }
function clearMarkersPolys() { hide(polyMarkers); hide(polyLines); }
function clearMarkersPolysMarker() { hide(polyMarkers); }
function clearMarkersPolysPoly() { hide(polyLines); }
function deleteMarkersPolys() { remove(polyMarkers); remove(polyLines); }
function deleteMarkersPolysMarker() { remove(polyMarkers); }
function deleteMarkersPolysPoly() { remove(polyLines); }

const onlyLines = [];
let onlyLine = null;
function addPolyStyle() {
  onlyLine = L.polyline([], lineStyle('1')).addTo(map);
  onlyLines.push(onlyLine);
}
function EnablePoly() { onMapClick(function (e) { onlyLine.addLatLng(e.latlng); }); }
function showPolyOnly() { show(onlyLines); }
function clearPolyOnly() { hide(onlyLines); }
function deletePolyOnly() { remove(onlyLines); }

// --- ruler and circles -----------------------------------------------------------------

const rulers = [];  // {a, b, line}
function EnableAddRuler() {
  DisableClick();
  onMapClick(function (e) {
    const a = L.marker(e.latlng, { draggable: true }), b = L.marker(e.latlng, { draggable: true });
    const line = L.polyline([e.latlng, e.latlng], { color: '#FFFF00', opacity: 0.7, weight: 7 });
    const ruler = { a: a, b: b, line: line };
    label(a, '0m');
    label(b, '0m');
    const update = function () {
      line.setLatLngs([a.getLatLng(), b.getLatLng()]);
      const text = rulerText(a.getLatLng(), b.getLatLng());
      a.getTooltip().getContent().textContent = text;
      b.getTooltip().getContent().textContent = text;
    };
    a.on('drag', update);
    b.on('drag', update);
    ruler.update = update;
    rulers.push(ruler);
    show([line, a, b]);
  });
}
function rulerLayers() { return rulers.flatMap(function (r) { return [r.line, r.a, r.b]; }); }
function ShowRuler() { show(rulerLayers()); }
function clearRuler() { hide(rulerLayers()); }
function DeleteRuler() { hide(rulerLayers()); rulers.length = 0; }

const circles = [];  // {centre, edge, circle}
function redrawCircles() {
  for (const c of circles) c.circle.setLatLng(c.centre.getLatLng()).setRadius(haversine(c.centre.getLatLng(), c.edge.getLatLng(), 6371000));
}
function EnablestartMarker() {
  DisableClick();
  let centre = null;
  onMapClick(function (e) {
    const marker = L.marker(e.latlng, { draggable: true }).addTo(map);
    marker.on('drag', redrawCircles);
    if (!centre) { centre = marker; return; }
    const circle = L.circle(centre.getLatLng(), { radius: haversine(centre.getLatLng(), e.latlng, 6371000), color: '#FF0000',
                                                   opacity: 0.8, weight: 2, fillColor: '#0000FF', fillOpacity: 0.6 }).addTo(map);
    circles.push({ centre: centre, edge: marker, circle: circle });
    DisableClick();
  });
}
function circleLayers() { return circles.flatMap(function (c) { return [c.circle, c.centre, c.edge]; }); }
function ShowCircle() { show(circleLayers()); }
function clearCircle() { hide(circleLayers()); }
function DeleteCircle() { hide(circleLayers()); circles.length = 0; }

// Directions: no routing service is configured, so clicks are accepted and nothing is routed.
function EnableDirection() {
  onMapClick(function () {
    document.getElementById('directions_panel').textContent = 'No directions service is configured.';
  });
}
function ShowDirections() {}
function ClearDirections() {}
function DeleteDirections() { document.getElementById('directions_panel').textContent = ''; }

// --- polygons and geofence paths -------------------------------------------------------------

let geoPaths = [];  // shared geofence path list: arrays of LatLng, by reference
const t2Polygons = [], t2Markers = [];
const t1Polygons = [], t1Markers = [], t1Lines = [];

function EnablePolygonType2() {
  const path = [];
  const polygon = L.polygon([], { weight: 3, fillColor: '#5555FF' }).addTo(map);
  t2Polygons.push(polygon);
  const renumber = function () {
    for (let i = 0; i < path.length; ++i) path[i].marker.options.title = '#' + (i + 1);
  };
  const redraw = function () { polygon.setLatLngs(path.map(function (v) { return v.latlng; })); };
  const latlngs = [];  // what the shared list holds: the polygon's live path
  const sync = function () { latlngs.length = 0; for (const v of path) latlngs.push(v.latlng); redraw(); };
  onMapClick(function (e) {
    const marker = L.marker(e.latlng, { draggable: true, title: '#' + (path.length + 1) }).addTo(map);
    const vertex = { latlng: e.latlng, marker: marker };
    path.push(vertex);
    t2Markers.push(marker);
    marker.on('drag', function () { vertex.latlng = marker.getLatLng(); sync(); });
    marker.on('click', function () {
      path.splice(path.indexOf(vertex), 1);
      map.removeLayer(marker);
      renumber();
      sync();
    });
    sync();
    geoPaths.push(latlngs);
  });
}
function T2ShowGeoFence() { show(t2Polygons); show(t2Markers); T1ShowGeoFence(); }
function T2HideGeoFence() { hide(t2Polygons); hide(t2Markers); T1HideGeoFence(); }
function T2deleteGeoFence() { remove(t2Polygons); remove(t2Markers); T1deleteGeoFence(); }

const fenceStyle = { color: '#FF0000', opacity: 0.8, weight: 2, fillColor: '#FF0000', fillOpacity: 0.35 };
function geoFencePolygon() {
  const latlngs = [];
  const line = L.polyline([], { color: '#FF0000', opacity: 1.0, weight: 2 }).addTo(map);
  t1Lines.push(line);
  geoPaths = [latlngs];
  let closed = false;
  let polygon = null;
  onMapClick(function (e) {
    if (closed) return;
    const marker = L.marker(e.latlng, { draggable: true }).addTo(map);
    const index = latlngs.length;
    latlngs.push(e.latlng);
    t1Markers.push(marker);
    line.setLatLngs(latlngs);
    marker.on('drag', function () {
      latlngs[index] = marker.getLatLng();
      line.setLatLngs(latlngs);
      if (closed) polygon.setLatLngs(latlngs);
    });
    marker.on('click', function () {
      if (closed) return;
      closed = true;
      map.removeLayer(line);
      polygon = L.polygon(latlngs, fenceStyle).addTo(map);
      t1Polygons.push(polygon);
    });
  });
}
function T1ShowGeoFence() { show(t1Polygons); show(t1Markers); }
function T1HideGeoFence() { hide(t1Polygons); hide(t1Markers); hide(t1Lines); }
function T1deleteGeoFence() { remove(t1Polygons); remove(t1Markers); remove(t1Lines); geoPaths = []; }

function calcArea() {
  const m2 = geoPaths.length ? sphericalArea(geoPaths[0], 6371000) : 0;
  const km2 = m2 / 1e6;
  setField('AreaMeter', Math.round(m2));
  setField('Area', km2.toFixed(2));
  setField('AreaFeet', (km2 * 10763910.4).toFixed(2));
  setField('AreaMile', (km2 / 1.61 / 1.61).toFixed(2));
}
function GetGeoFenceData() { setField('geodata', geoPaths.length ? pathText(geoPaths[0]) : ''); }
function DeletePolygon() { remove(t2Polygons); remove(t2Markers); setField('Area', 0); }

function create_geoFencePolygon(path, flag) {
  try {
    const latlngs = parsePath(path);
    if (String(flag) === '1') { T1deleteGeoFence(); T2deleteGeoFence(); }
    t1Polygons.push(L.polygon(latlngs, fenceStyle).addTo(map));
  } catch (e) {
    // a stored geofence that cannot be read is left out
  }
}
function ZoomToPolygon(path) {
  const latlngs = parsePath(path);
  // A single point has no extent: the zoom is capped so it stays a street view.
  if (latlngs.length) map.fitBounds(L.latLngBounds(latlngs), { maxZoom: 17 });
}

// --- location -----------------------------------------------------------------------

const addressMarkers = [], codeMarkers = [], gotoMarkers = [];
// A place the program's address search found.
function codeAddress(title, lat, lng) {
  const p = latLng(lat, lng);
  map.setView(p, Math.max(map.getZoom(), 14));
  addressMarkers.push(L.marker(p, { title: String(title) }).addTo(map));
}
function deleteMarkersAddress() { remove(addressMarkers); }
function codeLatLng(lat, lng, content) {
  const p = latLng(lat, lng);
  map.setView(p, 14);
  const marker = L.marker(p).addTo(map);
  marker.bindPopup(textElement('div', '', content));
  codeMarkers.push(marker);
}
function deletecodeLatLng() { remove(codeMarkers); map.closePopup(); }
function GotoLatLng(lat, lng) {
  const p = latLng(lat, lng);
  map.setView(p);
  gotoMarkers.push(L.marker(p, { icon: L.icon({ iconUrl: 'images/location.png', iconSize: [32, 32], iconAnchor: [16, 32] }) }).addTo(map));
}
function deletGotoLatLng() { remove(gotoMarkers); }

// --- points of interest ------------------------------------------------------------------

const MarkerPOI = {
  image: '0',
  name: '',
  placed: [],
  shown: [],
  setPOI: function (image, name) { this.image = String(image); this.name = String(name); },
  google_EnableMarkerPOI: function () {
    const self = this;
    onMapClick(function (e) {
      self.google_DeletePOILocation();
      self.google_deleteMarkersPOI();
      self.placed.push(label(L.marker(e.latlng, { icon: poiIcon(self.image) }), self.name).addTo(map));
      setField('poilat', e.latlng.lat);
      setField('poilng', e.latlng.lng);
    });
  },
  google_deleteMarkersPOI: function () { remove(this.placed); },
  disable_google: function () { DisableClick(); },
  google_getPOILocation: function (lat, lng, name, image) {
    const marker = L.marker(latLng(lat, lng), { icon: poiIcon(image), title: String(lat) + ',' + String(lng) });
    this.shown.push(label(marker, name).addTo(map));
  },
  google_DeletePOILocation: function () { remove(this.shown); }
};

// --- live vehicles ---------------------------------------------------------------------------

const liveMarkers = new Map();  // unit id -> marker

// A live vehicle's picture: its parts are kept so a later position only
// changes what changed (moving 500 vehicles a round stays cheap).
function vehicleParts() {
  const box = document.createElement('div');
  box.className = 'vehicle';
  const alarm = imageElement('', 'vehicle-alarm');
  alarm.style.display = 'none';
  const label = textElement('div', 'vehicle-label', '');
  const body = document.createElement('div');
  body.className = 'vehicle-body';
  const img = imageElement('', '');
  body.appendChild(img);
  box.append(alarm, label, body);
  return { box: box, alarm: alarm, label: label, body: body, img: img, shown: {} };
}
function setVehicle(parts, labelText, image, alarm, direction) {
  const shown = parts.shown;
  const rotation = 'rotate(' + num(direction, 'direction') + 'deg)';
  if (shown.label !== String(labelText)) parts.label.textContent = shown.label = String(labelText);
  if (shown.rotation !== rotation) parts.body.style.transform = shown.rotation = rotation;
  const src = vehicleImage(image);
  if (shown.src !== src) {
    shown.src = src;
    parts.img.dataset.fallback = vehicleFallback(src);
    parts.img.src = src;
  }
  const badge = String(alarm) === 'none' ? '' : imagePath('alarmsicons', alarm);
  if (shown.badge !== badge) {
    shown.badge = badge;
    parts.alarm.style.display = badge ? '' : 'none';
    if (badge) parts.alarm.src = badge;
  }
}
function vehicleIcon(content) {
  return L.divIcon({ html: content, className: 'plain', iconSize: [50, 50], iconAnchor: [25, 25] });
}
// One vehicle: moved and redrawn in place when its unit is already shown.
function get_realtimeTracker(unit, lat, lng, labelText, image, alarm, direction, follow) {
  const p = latLng(lat, lng);
  const key = String(unit);
  let marker = liveMarkers.get(key);
  if (!marker) {
    const parts = vehicleParts();
    marker = L.marker(p, { icon: vehicleIcon(parts.box), keyboard: false });
    marker.parts = parts;
    liveMarkers.set(key, marker);
    setVehicle(parts, labelText, image, alarm, direction);
    marker.addTo(map);
  } else {
    setVehicle(marker.parts, labelText, image, alarm, direction);
    if (!marker.getLatLng().equals(p)) marker.setLatLng(p);
  }
  if (String(follow) === '1') map.panTo(p);
}
// Many vehicles in one call: each item holds get_realtimeTracker's arguments.
function get_realtimeTrackers(items) {
  for (const item of items) {
    try {
      get_realtimeTracker.apply(null, item);
    } catch (e) {
      console.error('vehicle ' + String(item[0]) + ': ' + e.message);
    }
  }
}
function DeleteOneRealTime(unit) {
  const marker = liveMarkers.get(String(unit));
  if (marker) map.removeLayer(marker);
  liveMarkers.delete(String(unit));
}
function DeleteRealTime() {
  for (const marker of liveMarkers.values()) map.removeLayer(marker);
  liveMarkers.clear();
}
function RealTimeSetCenter(lat, lng) { map.panTo(latLng(lat, lng)); }
function RealTimeZoomTo(zoom) { map.setZoom(num(zoom, 'zoom'), { animate: false }); }

// --- tracking replay -------------------------------------------------------------------------

// A replay path: one line through every point on a canvas, with the arrows of
// the segments that moved at a positive speed drawn at their ends (only those
// in view and not crowding the previous one, so a long path stays quick).
const ReplayLine = L.Polyline.extend({
  _updatePath: function () {
    L.Polyline.prototype._updatePath.call(this);
    if (!this.options.arrows || !this._rings.length || !this._renderer._ctx) return;
    const ctx = this._renderer._ctx, points = this._rings[0], flags = this.options.arrowFlags;
    const bounds = this._renderer._bounds;
    let last = null;
    ctx.save();
    ctx.fillStyle = this.options.color;
    for (let i = 1; i < points.length; ++i) {
      if (!flags[i]) continue;
      const p = points[i], q = points[i - 1];
      if (!bounds.contains(p) || (last && last.distanceTo(p) < 14)) continue;
      last = p;
      const angle = Math.atan2(p.y - q.y, p.x - q.x);
      ctx.beginPath();
      ctx.moveTo(p.x, p.y);
      ctx.lineTo(p.x - 9 * Math.cos(angle - 0.45), p.y - 9 * Math.sin(angle - 0.45));
      ctx.lineTo(p.x - 9 * Math.cos(angle + 0.45), p.y - 9 * Math.sin(angle + 0.45));
      ctx.closePath();
      ctx.fill();
    }
    ctx.restore();
  }
});
let replayRenderer = null;
const replays = [];  // index = place in this list; deleted ones keep their place

// A path arrives as numbers: [lat0, lng0, lat1, lng1, ...] and one speed per
// point. A long one comes in parts: the first here (complete false when more
// follow), the rest through appendTrackingReplayArray. The program hears of
// the replay once all its points are in.
function addTrackingReplayArray(path, speedList, lineColour, complete) {
  if (!replayRenderer) replayRenderer = L.canvas({ padding: 0.2 });
  const replay = { points: [], speeds: [], lines: [], markers: [], labels: [], arrowFlags: [], colour: colour(lineColour) };
  replays.push(replay);
  extendReplay(replay, path, speedList, complete !== false);
}
function appendTrackingReplayArray(path, speedList, complete) {
  if (!replays.length) throw new Error('no replay to extend');
  extendReplay(replays[replays.length - 1], path, speedList, complete !== false);
}
function extendReplay(replay, path, speedList, complete) {
  if (!Array.isArray(path) || !Array.isArray(speedList) || path.length !== 2 * speedList.length)
    throw new Error('a replay path is [lat, lng, ...] with one speed per point');
  const count = speedList.length;
  for (let i = 0; i < count; ++i) {
    const p = latLng(path[2 * i], path[2 * i + 1]), speed = num(speedList[i], 'speed');
    const before = replay.points.length ? replay.points[replay.points.length - 1] : null;
    replay.arrowFlags.push(before && speed > 0 && !p.equals(before, 0) ? 1 : 0);
    replay.points.push(p);
    replay.speeds.push(speed);
  }
  if (!complete) return;  // drawn once, when all points are in
  if (replay.points.length > 1)
    replay.lines.push(new ReplayLine(replay.points, { renderer: replayRenderer, color: replay.colour, opacity: 1, weight: 2,
                                                      arrows: true, arrowFlags: replay.arrowFlags, interactive: false }).addTo(map));
  if (host) host.replayAdded(replays.indexOf(replay), replay.points.length);
}
function replayAt(index) {
  const replay = replays[num(index, 'replay index')];
  if (!replay) throw new Error('no replay ' + index);
  return replay;
}
function replayImage(image, speed, limit) {
  const s = Number(speed), l = Number(limit);
  const state = s > 2 ? (s <= l ? '_driver' : '_alarm') : '_stop';
  return 'icon_' + String(image) + state + '.png';
}
function replayMarkerParts() {
  const box = document.createElement('div');
  box.className = 'vehicle';
  const label = textElement('div', 'replay-label', '');
  const body = document.createElement('div');
  body.className = 'replay-body';
  const img = imageElement('', '');
  body.appendChild(img);
  box.append(label, body);
  return { box: box, label: label, body: body, img: img, shown: {} };
}
// The replay's vehicle at a point of its path. A playing replay moves it
// every step, so it is moved and redrawn in place: only what changed is
// touched (position, label, heading, picture), nothing is built anew.
function addMarkerTrackingReplay(pointIndex, replayIndex, labelText, direction, speed, limit, image, follow) {
  const replay = replayAt(replayIndex);
  const p = replay.points[num(pointIndex, 'point index')];
  if (!p) throw new Error('no point ' + pointIndex);
  const rotation = 'rotate(' + num(direction, 'direction') + 'deg)';
  let marker = replay.markers.length ? replay.markers[replay.markers.length - 1] : null;
  if (!marker) {
    const parts = replayMarkerParts();
    marker = L.marker(p, { icon: vehicleIcon(parts.box), keyboard: false });
    marker.parts = parts;
    replay.markers.push(marker);
  } else if (!marker.getLatLng().equals(p)) {
    marker.setLatLng(p);
  }
  const parts = marker.parts, shown = parts.shown;
  if (shown.label !== String(labelText)) parts.label.textContent = shown.label = String(labelText);
  if (shown.rotation !== rotation) parts.body.style.transform = shown.rotation = rotation;
  const src = imagePath('car', replayImage(image, speed, limit));
  if (shown.src !== src) {
    shown.src = src;
    parts.img.dataset.fallback = vehicleFallback(src);
    parts.img.src = src;
  }
  if (!map.hasLayer(marker)) marker.addTo(map);
  if (String(follow) === '1') map.panTo(p);
}
function deleteMarkersTrackingReplay(index) { remove(replayAt(index).markers); }
function clearTrackingReplay(index) { const r = replayAt(index); hide(r.lines); hide(r.markers); }
function showTrackingReplay(index) { const r = replayAt(index); show(r.lines); show(r.markers); }
function deleteTrackingReplay(index) {
  const r = replayAt(index);
  remove(r.lines);
  remove(r.markers);
  r.points = [];
  r.speeds = [];
  r.labels = [];
  r.arrowFlags = [];
}
function removeTrackingReplay() {
  for (const r of replays) { remove(r.lines); remove(r.markers); }
  replays.length = 0;
}
function setReplayArrows(index, on) {
  for (const line of replayAt(index).lines) { line.options.arrows = on; line.redraw(); }
}
function HideTrackingReplayArrow(index) { setReplayArrows(index, false); }
function ShowTrackingReplayArrow(index) { setReplayArrows(index, true); }
function ColoringTrackingReplay(index, lineColour) {
  const c = colour(lineColour);
  for (const line of replayAt(index).lines) line.setStyle({ color: c, opacity: 1, weight: 2 });
}

// --- the one entry point --------------------------------------------------------------------

const pageFunctions = {
  configureMap, showMapNotice, hideMapNotice, DisableClick, EnableMarkerOnly, showMarkersOnly, clearMarkersOnly, deleteMarkersOnly,
  addMarkerPolyStyle, EnableMarkerPoly, showMarkersPolys, showMarkersPolysMarker, showMarkersPolysPoly,
  clearMarkersPolys, clearMarkersPolysMarker, clearMarkersPolysPoly, deleteMarkersPolys, deleteMarkersPolysMarker,
  deleteMarkersPolysPoly, addPolyStyle, EnablePoly, showPolyOnly, clearPolyOnly, deletePolyOnly, EnableAddRuler,
  ShowRuler, clearRuler, DeleteRuler, EnablestartMarker, ShowCircle, clearCircle, DeleteCircle, EnableDirection,
  ShowDirections, ClearDirections, DeleteDirections, EnablePolygonType2, T2ShowGeoFence, T2HideGeoFence,
  T2deleteGeoFence, geoFencePolygon, T1ShowGeoFence, T1HideGeoFence, T1deleteGeoFence, calcArea, GetGeoFenceData,
  DeletePolygon, create_geoFencePolygon, ZoomToPolygon, codeAddress, deleteMarkersAddress, codeLatLng,
  deletecodeLatLng, GotoLatLng, deletGotoLatLng, TrafficOn, TrafficOff, BicyclingOn, BicyclingOff, StreetViewOn,
  StreetViewOff, EnableUI, disableUI, toggle, get_realtimeTracker, get_realtimeTrackers, DeleteOneRealTime,
  DeleteRealTime, RealTimeSetCenter, RealTimeZoomTo, addTrackingReplayArray, addMarkerTrackingReplay,
  appendTrackingReplayArray, deleteMarkersTrackingReplay, clearTrackingReplay, showTrackingReplay, deleteTrackingReplay, removeTrackingReplay,
  HideTrackingReplayArrow, ShowTrackingReplayArrow, ColoringTrackingReplay
};
for (const name of Object.keys(MarkerPOI))
  if (typeof MarkerPOI[name] === 'function') pageFunctions['MarkerPOI.' + name] = MarkerPOI[name].bind(MarkerPOI);

const VantrelPage = {
  call: function (name, args) {
    const fn = Object.prototype.hasOwnProperty.call(pageFunctions, name) ? pageFunctions[name] : null;
    if (!fn) { console.error('unknown page function: ' + name); return; }
    try {
      fn.apply(null, args);
    } catch (e) {
      console.error(name + ': ' + e.message);
    }
  }
};

document.addEventListener('DOMContentLoaded', function () {
  initialize();
  toggle();
  if (typeof QWebChannel === 'undefined' || typeof qt === 'undefined') return;
  new QWebChannel(qt.webChannelTransport, function (channel) {
    host = channel.objects.host;
    host.pageReady();
  });
});
