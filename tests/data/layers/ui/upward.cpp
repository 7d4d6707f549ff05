#include "jobs/run_guard.h"
#include "pages/info_page.h"
