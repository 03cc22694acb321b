#pragma once
// The per-user data folder, where an application keeps its profile.
#include <string>
#include <string_view>

namespace eng {

// $XDG_DATA_HOME/<app> when XDG_DATA_HOME is an absolute path, else ~/.local/share/<app>.
// Empty when no home folder is known or app is not a plain folder name (empty, ".", "..", or
// holding "/"). The folder is not created here.
std::string user_data_dir(std::string_view app);

}  // namespace eng
