/*
 * Creates the shared hooks object on the first call to Instance().
 */
#include "options/TOptionsHooks.h"

namespace vantrel {

TOptionsHooks &TOptionsHooks::Instance() {
  static TOptionsHooks hooks;
  return hooks;
}

}  // namespace vantrel
