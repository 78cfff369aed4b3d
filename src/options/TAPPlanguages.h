/*
 * Defines the texts of the interface once, as macro lists, and builds from them whatever needs the
 * keys. VANTREL_LANG_SECTIONS applies a macro to each section name, and each section's own list
 * applies a macro K to its keys, passing the section, the key name and the design caption. One set
 * of macros turns this into the nested structs of TAPPlanguages, another into the TLangKey table.
 * The loader walks that table and writes each text through the entry's field function, so a key
 * added to a list is loaded and compared without further code.
 */
#pragma once
// Every caption, hint, column title, status text and message of the user
// interface, one nested record per language-file section, one field per key
// (field names equal the key names letter for letter, typos included).
//
// Each field starts with the English caption the windows are designed with, so
// until a language file is loaded (no "lang" folder, no matching file) every
// Translation puts back the design captions. Loading a file replaces the whole
// record: a key the file lacks takes the English file's text (LoadLanguageFile).
//
// Use: Lang.main.apptitle, Lang.common_labels._apply, Lang.gprs_labels.State ...
//
// The key lists below are the single source of the record, of the loader's key
// table (LanguageKeys()) and of the shipped English file.
#include <QString>
#include <functional>
#include <vector>

// clang-format off
#define VANTREL_LANG_SECTIONS(S) \
  S(main) S(main_pages) S(search_block) S(trackers_block) S(datetime_block) S(speed_block) S(settings_block) \
  S(commands_block) S(tracking_block) S(maptools_block) S(mapsettings_block) S(sync_block) S(userdata_block) \
  S(syncsettings_block) S(synctools_block) S(detailsreports_block) S(detailssettings_block) S(detailstools_block) \
  S(reports_labels) S(gprs_labels) S(common_labels) S(users_labels) S(trackers_labels) S(chart_labels) \
  S(datetime_labels) S(filter_labels) S(pois_labels) S(maps_labels) S(drawing_labels) S(status_labels) \
  S(sync_labels) S(collections_labels) S(settings_labels) S(messages_labels)

// A language file's main section also holds languagefile and direction, which the loader reads by
// name; they are not in this list, so they have no field and do not count among the found texts.
#define VANTREL_LANG_main(K, S) \
  K(S, apptitle, "Vantrel Fleet Management Reports") \
  K(S, settings, "Settings") \
  K(S, checkupdate, "Check for Updates") \
  K(S, about, "About") \
  K(S, website, "Web Site") \
  K(S, trackingsite, "Tracking Site")

// A section must be named both here and in VANTREL_LANG_SECTIONS, spelled alike, because the
// section name is pasted onto VANTREL_LANG_ to find its list.
#define VANTREL_LANG_main_pages(K, S) \
  K(S, search_page, "Search") \
  K(S, map_page, "Map Tools") \
  K(S, sync_page, "Synchronization") \
  K(S, details_page, "Account Details")

// Three keys share the caption Search; each is a key of its own, so a translation can word the
// bar, the button and the hint title differently.
#define VANTREL_LANG_search_block(K, S) \
  K(S, bar, "Search") \
  K(S, search_button, "Search") \
  K(S, search_hint_title, "Search") \
  K(S, search_hint, "Build the selected report for the ticked trackers.")

// userscolls_button occurs again in syncsettings_block with the same caption; a language file has
// to give the text in both sections, since a lookup never crosses from one section to another.
#define VANTREL_LANG_trackers_block(K, S) \
  K(S, bar, "Trackers") \
  K(S, trackers_button, "Trackers") \
  K(S, trackers_header, "Select Trackers") \
  K(S, trackers_hint_title, "Trackers") \
  K(S, trackers_hint, "Choose the vehicles to include in the report.") \
  K(S, geofences_button, "Geofences") \
  K(S, geofences_header, "Select Geofences") \
  K(S, geofences_hint_title, "Geofences") \
  K(S, geofences_hint, "Choose the geofences the geofence report checks.") \
  K(S, userscolls_button, "Users and Collections")

// The names bar and checkbox come back in speed_block without clashing, because each section
// becomes a struct of its own.
#define VANTREL_LANG_datetime_block(K, S) \
  K(S, bar, "Date and Time") \
  K(S, checkbox, "Search by Date and Time") \
  K(S, datetime_header, "Date and Time Range") \
  K(S, datetime_hint_title, "Date and Time") \
  K(S, datetime_hint, "Limit the report to a period of time.")

#define VANTREL_LANG_speed_block(K, S) \
  K(S, bar, "Speed") \
  K(S, checkbox, "Search by Speed") \
  K(S, speed_header, "Speed Range") \
  K(S, speed_hint_title, "Speed") \
  K(S, speed_hint, "Limit the report to records within a speed range.")

// columns_header is Report Columns here and Tracking List Columns in mapsettings_block, so code
// that takes the key from the wrong section shows a wrong title without a compile error.
#define VANTREL_LANG_settings_block(K, S) \
  K(S, bar, "Settings") \
  K(S, columns_button, "Columns") \
  K(S, columns_header, "Report Columns") \
  K(S, columns_hint_title, "Columns") \
  K(S, columns_hint, "Choose the columns the report shows.") \
  K(S, filters_button, "Filters") \
  K(S, filters_header, "Report Filters") \
  K(S, filters_hint_title, "Filters") \
  K(S, filters_hint, "Filter alarms, split periods and highlight values.")

// The commas in captions such as "GPX, All Tabs" do no harm: inside a string literal a comma does
// not separate macro arguments.
#define VANTREL_LANG_commands_block(K, S) \
  K(S, bar, "Commands") \
  K(S, tools_button, "Tools") \
  K(S, tools_header, "Report Tools") \
  K(S, tools_hint_title, "Tools") \
  K(S, tools_hint, "Print, export, save or load the current report.") \
  K(S, printpreview, "Print Preview") \
  K(S, exporttoexcel, "Export to Excel") \
  K(S, exporttracks, "Export Tracks") \
  K(S, gpxalltabs, "GPX, All Tabs") \
  K(S, gpxactivetab, "GPX, Active Tab") \
  K(S, kmlalltabs, "KML, All Tabs") \
  K(S, kmlactivetab, "KML, Active Tab") \
  K(S, save, "Save Report") \
  K(S, load, "Load Report") \
  K(S, trackingreplay_button, "Tracking Replay") \
  K(S, trackingreplay_hint_title, "Tracking Replay") \
  K(S, trackingreplay_hint, "Replay the trips of this report on the map.")

// The three trackingreplay_ keys also stand in commands_block; only the hint differs, this one
// speaking of recorded trips and that one of the trips of the report.
#define VANTREL_LANG_tracking_block(K, S) \
  K(S, bar, "Tracking") \
  K(S, live_button, "Live Tracking") \
  K(S, live_hint_title, "Live Tracking") \
  K(S, live_hint, "Follow the current positions of your vehicles on the map.") \
  K(S, trackingreplay_button, "Tracking Replay") \
  K(S, trackingreplay_hint_title, "Tracking Replay") \
  K(S, trackingreplay_hint, "Replay recorded trips on the map.")

// geofences_button and geofences_header exist in trackers_block as well, where the header is
// Select Geofences: that group picks geofences for a report, this one shows and edits them on the
// map.
#define VANTREL_LANG_maptools_block(K, S) \
  K(S, bar, "Map Elements") \
  K(S, geofences_button, "Geofences") \
  K(S, geofences_header, "Geofences") \
  K(S, geofences_hint_title, "Geofences") \
  K(S, geofences_hint, "Show, add and edit geofences on the map.") \
  K(S, pois_button, "Points of Interest") \
  K(S, pois_header, "Points of Interest") \
  K(S, pois_hint_title, "Points of Interest") \
  K(S, pois_hint, "Show, add and edit points of interest on the map.") \
  K(S, drawing_button, "Drawing") \
  K(S, drawing_header, "Drawing Tools") \
  K(S, drawing_hint_title, "Drawing") \
  K(S, drawing_hint, "Draw markers, lines and shapes, and measure distances.") \
  K(S, location_button, "Location") \
  K(S, location_header, "Find a Location") \
  K(S, location_hint_title, "Location") \
  K(S, location_hint, "Go to coordinates or an address, or look up an address.")

#define VANTREL_LANG_mapsettings_block(K, S) \
  K(S, bar, "Settings") \
  K(S, columns_button, "Columns") \
  K(S, columns_header, "Tracking List Columns") \
  K(S, columns_hint_title, "Columns") \
  K(S, columns_hint, "Choose the columns of the live tracking list.") \
  K(S, mapoptions_button, "Map Options") \
  K(S, mapoptions_header, "Map Options") \
  K(S, mapoptions_hint_title, "Map Options") \
  K(S, mapoptions_hint, "Map layers, coordinate format and vehicle labels.")

#define VANTREL_LANG_sync_block(K, S) \
  K(S, bar, "Synchronization") \
  K(S, sync_button, "Synchronize") \
  K(S, sync_hint_title, "Synchronization") \
  K(S, sync_hint, "Download the account data and the new records of the ticked trackers.")

#define VANTREL_LANG_userdata_block(K, S) \
  K(S, bar, "User Database") \
  K(S, userdata_button, "Data Folder") \
  K(S, userdata_hint_title, "Data Folder") \
  K(S, userdata_hint, "Manage accounts and the folders that hold their data.")

// The check box key is autocheckbox, not checkbox as in the date and speed blocks. The filters_
// keys reuse the names of settings_block, with texts about trackers instead of reports.
#define VANTREL_LANG_syncsettings_block(K, S) \
  K(S, bar, "Settings") \
  K(S, autocheckbox, "Auto Synchronization") \
  K(S, userscolls_button, "Users and Collections") \
  K(S, filters_button, "Filters") \
  K(S, filters_header, "Tracker Filters") \
  K(S, filters_hint_title, "Filters") \
  K(S, filters_hint, "Show all trackers, or only those that need attention.") \
  K(S, showalltrackers, "Show all trackers") \
  K(S, showneverupdated, "Show trackers never updated") \
  K(S, showlostupdated, "Show trackers no longer updating")

#define VANTREL_LANG_synctools_block(K, S) \
  K(S, bar, "Tools") \
  K(S, tools_button, "Tools") \
  K(S, tools_header, "Synchronization Tools") \
  K(S, tools_hint_title, "Tools") \
  K(S, tools_hint, "Print or export the synchronization list.") \
  K(S, printpreview, "Print Preview") \
  K(S, exporttoexcel, "Export to Excel")

#define VANTREL_LANG_detailsreports_block(K, S) \
  K(S, bar, "Reports") \
  K(S, trackers_button, "Trackers") \
  K(S, trackers_hint_title, "Trackers") \
  K(S, trackers_hint, "List the trackers of the account with their expiry dates.") \
  K(S, users_button, "Users") \
  K(S, users_hint_title, "Users") \
  K(S, users_hint, "List the users of the account with their expiry dates.")

// The keys say settings_ but the captions say Highlight; look texts up by key, since caption and
// key name need not agree.
#define VANTREL_LANG_detailssettings_block(K, S) \
  K(S, bar, "Settings") \
  K(S, settings_button, "Highlight") \
  K(S, settings_header, "Highlight Settings") \
  K(S, settings_hint_title, "Highlight") \
  K(S, settings_hint, "Highlight entries that expire soon.")

#define VANTREL_LANG_detailstools_block(K, S) \
  K(S, bar, "Tools") \
  K(S, tools_button, "Tools") \
  K(S, tools_header, "Details Tools") \
  K(S, tools_hint_title, "Tools") \
  K(S, tools_hint, "Print or export the details list.")

// idlling is spelled with a double l here, while gprs_labels has idling. Changing the spelling
// changes the key that is looked for, so the text in a language file with the old spelling would
// be passed over for the English one.
#define VANTREL_LANG_reports_labels(K, S) \
  K(S, reports, "Reports") \
  K(S, historical, "Historical Report") \
  K(S, running_parking, "Running and Parking") \
  K(S, idlling, "Idling") \
  K(S, overspeed, "Overspeed") \
  K(S, geofence, "Geofence") \
  K(S, externalpower, "External Power") \
  K(S, input1, "Input 1") \
  K(S, input2, "Input 2") \
  K(S, input3, "Input 3") \
  K(S, input4, "Input 4") \
  K(S, input5, "Input 5") \
  K(S, output1, "Output 1") \
  K(S, output2, "Output 2") \
  K(S, output3, "Output 3") \
  K(S, output4, "Output 4") \
  K(S, output5, "Output 5") \
  K(S, fleet, "Fleet Summary") \
  K(S, fleetday, "Day") \
  K(S, firststart, "First Start") \
  K(S, laststop, "Last Stop")

// State is the one key with a capital. TLanguageIni folds case, so "state=" in a file fills it,
// but the field name and the lookup made by LanguageTextsOf need the capital. Two keys of a
// section that differ only in case would receive the same file text.
#define VANTREL_LANG_gprs_labels(K, S) \
  K(S, time, "Time") \
  K(S, lat, "Latitude") \
  K(S, lng, "Longitude") \
  K(S, speed, "Speed") \
  K(S, direction, "Direction") \
  K(S, signal, "Signal") \
  K(S, State, "State") \
  K(S, power, "Power") \
  K(S, overspeed, "Overspeed") \
  K(S, normalspeed, "Normal Speed") \
  K(S, address, "Address") \
  K(S, geofence, "Geofence") \
  K(S, area, "Area") \
  K(S, maxspeed, "Maximum Speed") \
  K(S, avgspeed, "Average Speed") \
  K(S, cost, "Cost") \
  K(S, mileage, "Mileage") \
  K(S, timeinterval, "Duration") \
  K(S, gpsqsignal, "GPS Signal") \
  K(S, gsmqsignal, "GSM Signal") \
  K(S, speedlimit, "Speed Limit") \
  K(S, running, "Running") \
  K(S, parking, "Parking") \
  K(S, idling, "Idling") \
  K(S, valid, "Valid") \
  K(S, invalid, "Invalid") \
  K(S, externalpower, "External Power") \
  K(S, ad1, "Analog 1") \
  K(S, ad2, "Analog 2") \
  K(S, input1, "Input 1") \
  K(S, input2, "Input 2") \
  K(S, input3, "Input 3") \
  K(S, input4, "Input 4") \
  K(S, input5, "Input 5") \
  K(S, output1, "Output 1") \
  K(S, output2, "Output 2") \
  K(S, output3, "Output 3") \
  K(S, output4, "Output 4") \
  K(S, output5, "Output 5")

// The underscore is part of the key, so a file has to say "_yes=". As the names become C++ fields,
// it also keeps _new, _delete, _continue and _short from being the keywords new, delete, continue
// and short, which would not compile.
#define VANTREL_LANG_common_labels(K, S) \
  K(S, _yes, "Yes") \
  K(S, _no, "No") \
  K(S, _on, "On") \
  K(S, _off, "Off") \
  K(S, _in, "In") \
  K(S, _out, "Out") \
  K(S, _from, "From") \
  K(S, _to, "To") \
  K(S, _high, "High") \
  K(S, _short, "Short") \
  K(S, _normal, "Normal") \
  K(S, _error, "Error") \
  K(S, _low, "Low") \
  K(S, _apply, "Apply") \
  K(S, _records, "Records") \
  K(S, _ok, "OK") \
  K(S, _close, "Close") \
  K(S, _cancel, "Cancel") \
  K(S, _save, "Save") \
  K(S, _add, "Add") \
  K(S, _edit, "Edit") \
  K(S, _delete, "Delete") \
  K(S, _view, "View") \
  K(S, _show, "Show") \
  K(S, _searchhere, "Search here") \
  K(S, _hide, "Hide") \
  K(S, _play, "Play") \
  K(S, _stop, "Stop") \
  K(S, _continue, "Continue") \
  K(S, _pause, "Pause") \
  K(S, _first, "First") \
  K(S, _next, "Next") \
  K(S, _prev, "Previous") \
  K(S, _last, "Last") \
  K(S, _new, "New") \
  K(S, _clear, "Clear") \
  K(S, _medium, "Medium") \
  K(S, _highest, "Highest") \
  K(S, _page, "Page") \
  K(S, _of, "of") \
  K(S, _total, "Total") \
  K(S, _times, "Times") \
  K(S, _orderby, "Order By") \
  K(S, _refresh, "Refresh") \
  K(S, _never, "Never") \
  K(S, _copy, "Copy") \
  K(S, _create, "Create") \
  K(S, _login, "Sign In") \
  K(S, _update, "Update") \
  K(S, _download, "Download") \
  K(S, _object, "Object") \
  K(S, _arrow, "Arrow") \
  K(S, _lastupdate, "Last Update") \
  K(S, _controls, "Controls") \
  K(S, _drive, "Drive") \
  K(S, _exit, "Exit") \
  K(S, _system, "System") \
  K(S, _online, "Online") \
  K(S, _offline, "Offline") \
  K(S, _operationalreportsonly, "Operational reports only") \
  K(S, _historicalreportsonly, "Historical reports only") \
  K(S, _downloadspeed, "Download Speed") \
  K(S, _sizereceived, "Size Received")

// normal has the caption Standard here; _normal in common_labels says Normal, so the two are not
// interchangeable.
#define VANTREL_LANG_users_labels(K, S) \
  K(S, username, "User Name") \
  K(S, password, "Password") \
  K(S, company, "Company") \
  K(S, email, "E-mail") \
  K(S, privilege, "Privilege") \
  K(S, expiry, "Expiry Date") \
  K(S, expirydays, "Days to Expiry") \
  K(S, active, "Active") \
  K(S, users, "Users") \
  K(S, master, "Master") \
  K(S, admin, "Administrator") \
  K(S, normal, "Standard") \
  K(S, limited, "Limited")

// expiry and regexpiry are separate dates, each with a caption for the date and one for the days
// left to it.
#define VANTREL_LANG_trackers_labels(K, S) \
  K(S, vehicle, "Vehicle") \
  K(S, driver, "Driver") \
  K(S, owner, "Owner") \
  K(S, model, "Model") \
  K(S, simno, "SIM Number") \
  K(S, unitid, "Unit ID") \
  K(S, trackertype, "Tracker Type") \
  K(S, expiry, "Expiry Date") \
  K(S, regexpiry, "Registration Expiry") \
  K(S, expirydays, "Days to Expiry") \
  K(S, regexpirydays, "Days to Registration Expiry") \
  K(S, trackers, "Trackers")

// d3 holds the caption 3D: a key has to be a valid C++ field name, and those cannot begin with a
// digit.
#define VANTREL_LANG_chart_labels(K, S) \
  K(S, chart, "Chart") \
  K(S, zoom, "Zoom") \
  K(S, d3, "3D") \
  K(S, lineseries, "Line") \
  K(S, pointseries, "Points") \
  K(S, areaseries, "Area") \
  K(S, horizareaseries, "Horizontal Area") \
  K(S, barseries, "Bar") \
  K(S, horizbarseries, "Horizontal Bar") \
  K(S, pieseries, "Pie") \
  K(S, fastlineseries, "Fast Line")

#define VANTREL_LANG_datetime_labels(K, S) \
  K(S, startdatetime, "Start") \
  K(S, enddatetime, "End") \
  K(S, today, "Today") \
  K(S, yesterday, "Yesterday") \
  K(S, startofthisweek, "This Week") \
  K(S, lastweek, "Last Week") \
  K(S, startofthismonth, "This Month") \
  K(S, lastmonth, "Last Month") \
  K(S, custom, "Custom") \
  K(S, hour, "Hour") \
  K(S, minute, "Minute") \
  K(S, second, "Second")

#define VANTREL_LANG_filter_labels(K, S) \
  K(S, alarms, "Alarms") \
  K(S, alarmsonly, "Alarms only") \
  K(S, rawdata, "Raw data") \
  K(S, datasplit, "Split periods") \
  K(S, continues, "Continuous") \
  K(S, daily, "Daily") \
  K(S, monthly, "Monthly") \
  K(S, minminute, "Minimum duration") \
  K(S, griddata, "Grid data") \
  K(S, mileage, "Mileage") \
  K(S, time, "Time") \
  K(S, onoff, "On/Off") \
  K(S, highlight, "Highlight")

// A one-key list ends without a backslash, as the last line of every list does: a backslash there
// would pull the following line into the macro.
#define VANTREL_LANG_pois_labels(K, S) \
  K(S, poiname, "Point Name")

// servicestatus holds %s, the place for the status. The loader copies texts unchecked, so a
// translation that drops the %s still loads and counts as found.
#define VANTREL_LANG_maps_labels(K, S) \
  K(S, decimal, "Decimal") \
  K(S, dms, "Degrees, Minutes, Seconds") \
  K(S, dm, "Degrees, Minutes") \
  K(S, degrees, "Degrees") \
  K(S, minutes, "Minutes") \
  K(S, seconds, "Seconds") \
  K(S, geocoding, "Address Lookup") \
  K(S, gotoaddress, "Go to Address") \
  K(S, mapservicefailed, "The map could not be loaded from the map service.") \
  K(S, geocodingfailed, "The address lookup failed.") \
  K(S, servicetimeout, "It did not answer in time.") \
  K(S, servicestatus, "It answered with status %s.") \
  K(S, streetview, "Street View") \
  K(S, ui, "Map Controls") \
  K(S, traffic, "Traffic") \
  K(S, bicycling, "Bicycling") \
  K(S, getarea, "Measure Area") \
  K(S, directions, "Directions") \
  K(S, getlocation, "Get Location")

// shaps is the key as files must spell it, for the caption Shapes. directions has a namesake in
// maps_labels.
#define VANTREL_LANG_drawing_labels(K, S) \
  K(S, none, "None") \
  K(S, markers, "Markers") \
  K(S, markerswithline, "Markers with Line") \
  K(S, lines, "Lines") \
  K(S, rulers, "Ruler") \
  K(S, circles, "Circles") \
  K(S, directions, "Directions") \
  K(S, shaps, "Shapes") \
  K(S, freehand, "Freehand")

#define VANTREL_LANG_status_labels(K, S) \
  K(S, status, "Status") \
  K(S, downloading, "Downloading") \
  K(S, starting, "Starting") \
  K(S, connecting, "Connecting") \
  K(S, finished, "Finished") \
  K(S, repaired, "Repaired") \
  K(S, stopped, "Stopped") \
  K(S, started, "Started") \
  K(S, scheduled, "Scheduled") \
  K(S, saving, "Saving")

// The current pair differs from the plain pair only by its prefix: datafolder and
// currentdatafolder, datafoldersize and currentdatafoldersize. A mix-up compiles and shows the
// wrong caption.
#define VANTREL_LANG_sync_labels(K, S) \
  K(S, createaccount, "Add Account") \
  K(S, activeuser, "Active Account") \
  K(S, datafolder, "Data Folder") \
  K(S, datafoldersize, "Data Folder Size") \
  K(S, currentdatafolder, "Current Data Folder") \
  K(S, currentdatafoldersize, "Current Data Folder Size") \
  K(S, diskfree, "Free Disk Space")

#define VANTREL_LANG_collections_labels(K, S) \
  K(S, collectionname, "Collection Name") \
  K(S, collections, "Collections")

// The units are part of the captions: MB for databasealarm and minutes for syncevery. A
// translation that leaves them out hides how the number is to be read.
#define VANTREL_LANG_settings_labels(K, S) \
  K(S, general, "General") \
  K(S, languages, "Language") \
  K(S, defaulttype, "Default Tracker Type") \
  K(S, timezone, "Time Zone") \
  K(S, fuelconsumption, "Fuel Consumption") \
  K(S, literprice, "Price per Litre") \
  K(S, runonstartup, "Start when I log in") \
  K(S, databasealarm, "Data Folder Size Limit (MB)") \
  K(S, autoupdate, "Check for updates automatically") \
  K(S, syncevery, "Synchronize Every (minutes)")

// %s marks where a value goes and has to survive translation. Quotes inside a text are kept by the
// loader, which removes only a matching pair around the whole value: the quotes at the start of
// folderlisted stay, because that text ends in a full stop. freespace begins in lower case,
// without a subject, so it reads only after other text.
#define VANTREL_LANG_messages_labels(K, S) \
  K(S, currentversion, "Current version") \
  K(S, newversionavailable, "A new version is available") \
  K(S, noupdatesavailable, "You have the latest version.") \
  K(S, columnslimit, "Please choose at least %s columns.") \
  K(S, loginfailed, "Sign-in failed. Check the user name and password.") \
  K(S, logined, "Signed in successfully.") \
  K(S, freespace, "has too little free space left; synchronization stopped.") \
  K(S, databasesize, "The data folder has reached its size limit; synchronization stopped.") \
  K(S, folderempty, "Choose a folder first: a data folder cannot be empty.") \
  K(S, folderlisted, "\"%s\" is already a data folder.") \
  K(S, foldermissing, "The folder \"%s\" does not exist. Create it?") \
  K(S, foldernotcreated, "The folder \"%s\" could not be created:") \
  K(S, downlaod, "Download") \
  K(S, syncfaild, "Synchronization failed.") \
  K(S, accountnotvalid, "The account is not valid (unknown, inactive or expired); synchronization was refused.") \
  K(S, syncbusy, "Another synchronization of this account is already running; this one was not started.") \
  K(S, novehicles, "Please tick at least one vehicle.") \
  K(S, backupsaved, "Backup saved.") \
  K(S, exportcompleted, "Export completed.") \
  K(S, withoutposition, "%s records or periods without a valid position or time were left out.") \
  K(S, fleetleftout, "These vehicles were left out of the fleet summary:") \
  K(S, fleetnobackup, "A backup file cannot hold the fleet summary (older versions would fail to open the file); export it as a workbook, PDF, CSV or JSON instead.")
// clang-format on

namespace vantrel {

// Becomes one field, for example QString settings = QStringLiteral("Settings"). The text has to be
// a string literal; its data is built at compile time, so making a record copies no characters.
#define VANTREL_LANG_FIELD(S, name, text) QString name = QStringLiteral(text);
#define VANTREL_LANG_STRUCT(S)                              \
  struct TLang_##S {                                        \
    VANTREL_LANG_##S(VANTREL_LANG_FIELD, S)                 \
    bool operator==(const TLang_##S &) const = default;     \
  };                                                        \
  TLang_##S S;

// A default-constructed record is the set of design captions; LoadLanguageFile makes one as its
// last fallback.
struct TAPPlanguages {
  // The two helper macros are undefined after the struct; the lists stay defined, since
  // LanguageKeys() and LanguageSections() are built from them.
  VANTREL_LANG_SECTIONS(VANTREL_LANG_STRUCT)
  bool operator==(const TAPPlanguages &) const = default;
};

#undef VANTREL_LANG_STRUCT
#undef VANTREL_LANG_FIELD

// The process-wide language record; changed only on the user-interface thread.
extern TAPPlanguages Lang;

// One key of the record: its section and key name as written in language files,
// and the field that holds its text.
struct TLangKey {
  // Points to a string literal made from the list's token, so it lives as long as the program and
  // needs no freeing.
  const char *section;
  // Keeps the spelling of the list; TLanguageIni folds it when looking it up.
  const char *key;
  // A function rather than a pointer to member, which cannot reach a field nested inside a member
  // struct. The reference returned belongs to the record passed in and ends with it.
  QString &(*field)(TAPPlanguages &);
  // The cast is needed because field takes a non-const record. The functions in the key table
  // write nothing, and the result is const again.
  const QString &text(const TAPPlanguages &lang) const { return field(const_cast<TAPPlanguages &>(lang)); }
};

// Every key of the record, section by section in record order.
const std::vector<TLangKey> &LanguageKeys();
// The section names in record order.
const std::vector<const char *> &LanguageSections();

// The current texts of Lang as a lookup for the widget-free code (a copy: ask
// again after a language change).
std::function<QString(QStringView section, QStringView key)> CurrentLanguageTexts();
// The same over any record.
std::function<QString(QStringView section, QStringView key)> LanguageTextsOf(const TAPPlanguages &lang);

}  // namespace vantrel
