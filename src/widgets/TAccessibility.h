#pragma once
// What a screen reader sees of the program's widgets beyond Qt's own reading:
// - lists, grids and trees expose their cells, check marks as check boxes
//   that tick (TItemViewAccessible.h);
// - a label that shows a value says its caption and its value;
// - a combo box takes a choice made on its list through the accessibility
//   interface as a choice of the user;
// - a plain widget shown as a window of its own is a window.

namespace vantrel {

// Installs the factory (once per process); call after the application exists.
void InstallAccessibility();

}  // namespace vantrel
