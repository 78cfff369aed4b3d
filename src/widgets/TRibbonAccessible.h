#pragma once
// What a screen reader sees of the ribbon's own widgets. Ribbon buttons and the
// System button are buttons whose default action ("Press") does what a click
// does; the menu buttons and the System button say they have a pop-up, whether
// it is open, and take "ShowMenu" as well. A drop-down is a named dialog.

namespace vantrel {

// Installs the accessibility factory for the ribbon's widgets (once per process).
void InstallRibbonAccessibility();

}  // namespace vantrel
