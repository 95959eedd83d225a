#pragma once

namespace cofferix {

// The business screens' owner: the main view model. Implementers are QObjects, held weakly.
class B2BAlertScreenViewModelDelegate {
public:
    virtual ~B2BAlertScreenViewModelDelegate() = default;
    virtual void logOut() = 0;
};

class OrganizationOwnerSignupViewModelDelegate {
public:
    virtual ~OrganizationOwnerSignupViewModelDelegate() = default;
    virtual void logOut() = 0;
};

}  // namespace cofferix
