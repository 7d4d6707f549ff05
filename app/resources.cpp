#include "app/resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the initialiser where it is used, so it must be
// used outside any namespace.
static void InitKorvexproResources() { Q_INIT_RESOURCE(korvexpro); }

namespace kvx {

void InitResources() { InitKorvexproResources(); }

}  // namespace kvx
