// TQynRefList is a template defined in its header; this unit holds no code of its own.
#include "workspace/qynRefList.h"
