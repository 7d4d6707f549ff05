#include "platform/disk_handle.h"
#include "text/gbk_text.h"
