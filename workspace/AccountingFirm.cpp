// TAccountingFirm is defined in its header.
#include "workspace/AccountingFirm.h"
