#pragma once
// Naming a new control in one step: its object name (for tests and lookups)
// and its accessible name (for screen readers).
#include <QString>

namespace vantrel {

template <typename W>
W *Named(W *w, const QString &name, const QString &accessible) {
  w->setObjectName(name);
  w->setAccessibleName(accessible);
  return w;
}

}  // namespace vantrel
