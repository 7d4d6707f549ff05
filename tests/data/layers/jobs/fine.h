#include "disk/drive_record.h"
#include <vector>
