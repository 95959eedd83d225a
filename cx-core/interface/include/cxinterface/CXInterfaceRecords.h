#pragma once

// Every record that crosses the core interface. Records are plain values: each holder has its
// own copy, filled by the constructor that takes every field in order. description() is meant
// for logs; secret fields show their length, never their content.

#include "cxinterface/CXB2bData.h"
#include "cxinterface/CXErrorInfo.h"
#include "cxinterface/CXLockerItem.h"
#include "cxinterface/CXLockerRecords.h"
#include "cxinterface/CXProgressReport.h"
#include "cxinterface/CXSyncRecords.h"
#include "cxinterface/CXVexoId.h"
