#pragma once
// The name of the platform the program runs on, as the game reports it to its score service:
// "Linux", "Windows", "macOS" on the desktop, "Web" in a browser.
namespace eng {

const char* platform_name();

}  // namespace eng
