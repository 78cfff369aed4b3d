// Sanitizer defaults of this program, which hosts the map page in Qt WebEngine
// (Chromium, not built with the sanitizers):
// - it frees some of its own objects through a type of another size, which
//   AddressSanitizer reports as a type mismatch when a page is destroyed: that
//   one check is off here;
// - it keeps process-lifetime objects that it never frees: leaks allocated
//   inside its library are not reported here.
// ASAN_OPTIONS and LSAN_OPTIONS still override these; without the sanitizers nothing reads them.
extern "C" const char *__asan_default_options() {
  return "new_delete_type_mismatch=0";
}
extern "C" const char *__lsan_default_suppressions() {
  return "leak:libQt6WebEngineCore.so\n";
}
