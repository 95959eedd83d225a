/*
 * Sends records that name no host to the account service.
 */
#include "api/ApiRequestable.h"

#include "api/ApiBaseURLs.h"

namespace cofferix {

QString ApiRequestable::host() const {
    return apiBaseURL();
}

}  // namespace cofferix
