#pragma once

#include "common/analytics/StringEnum.h"

namespace cofferix {

// X(case, raw value when it differs from the case name)
#define CX_EVENT_CATEGORIES(X)          \
    X(manageSettings, )                 \
    X(lockerShare, )                    \
    X(fileManagement, )                 \
    X(userOnboarding, )                 \
    X(cloudFileManagement, )            \
    X(feedback, )                       \
    X(keychainIdentityItemsMigration, ) \
    X(forceUpdate, )                    \
    X(lockersMigration, )               \
    X(businessInvite, )

CX_STRING_ENUM(EventCategory, CX_EVENT_CATEGORIES)

}  // namespace cofferix
