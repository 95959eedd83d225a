#pragma once

namespace cofferix {

class DependencySet;

// The services of the share-recipient list, each made with the one stored before it: the
// no-share items component over the API service; the folder items, user list and fetch view
// model follow with the sharing screens. Needs "APIServiceProtocol".
class ShareRecipientsDependencies {
public:
    ShareRecipientsDependencies() = delete;

    static void resolve(DependencySet& set);
};

}  // namespace cofferix
