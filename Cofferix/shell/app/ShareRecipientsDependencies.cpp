#include "shell/app/ShareRecipientsDependencies.h"

#include "api/components/CofferixAPIDependencyModule.h"
#include "api/components/ItemsApiComponent.h"
#include "foundation/DependencySet.h"

namespace cofferix {

void ShareRecipientsDependencies::resolve(DependencySet& set) {
    set.store<NoShareItemsApiComponentProtocol>(
        std::make_shared<NoShareItemsApiComponent>(set.require<APIServiceProtocol>()));
}

}  // namespace cofferix
