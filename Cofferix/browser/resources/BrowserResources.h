#pragma once

namespace cofferix {

// Registers the browser's resource file and adds its string table ("Browser.json") to the
// application's table; once per run, later calls do nothing. Main thread only.
void loadBrowserResources();

}  // namespace cofferix
