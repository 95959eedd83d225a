/*
 * Turns a RequestMethod into the verb that is handed to the HTTP client.
 */
#include "api/RequestMethod.h"

namespace cofferix {

QByteArray methodText(RequestMethod method) {
    // There is no default case, so compilers that check enum switches can point out a newly added
    // method.
    switch (method) {
        case RequestMethod::options:
            return QByteArrayLiteral("OPTIONS");
        case RequestMethod::get:
            return QByteArrayLiteral("GET");
        case RequestMethod::head:
            return QByteArrayLiteral("HEAD");
        case RequestMethod::post:
            return QByteArrayLiteral("POST");
        case RequestMethod::put:
            return QByteArrayLiteral("PUT");
        case RequestMethod::patch:
            return QByteArrayLiteral("PATCH");
        // The enumerator has an underscore because delete is a keyword.
        case RequestMethod::delete_:
            return QByteArrayLiteral("DELETE");
        case RequestMethod::trace:
            return QByteArrayLiteral("TRACE");
        case RequestMethod::connect:
            return QByteArrayLiteral("CONNECT");
    }
    // Reached just for a value outside the enumerators.
    return QByteArrayLiteral("GET");
}

}  // namespace cofferix
