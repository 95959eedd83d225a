#pragma once

namespace uikit {

// The windows that close together with the main window (or when its view model asks): a marker
// without operations of its own.
class Closable {
public:
    virtual ~Closable() = default;
};

}  // namespace uikit
