// TConvertedFileInfo is defined in its header.
#include "workspace/ConvertedFileInfo.h"
