// The table of screens and the order in which their key blocks see a key. Adding a screen is
// one row here and one file under screens/.
#pragma once

#include <string>
#include <vector>

#include "core/screen.h"

namespace brumvik {

// In the order SetScene matches the root it is given.
extern const TScreen kScreens[8];

// The order in which the screens' blocks see a key event. A block that switches screens
// changes what the later blocks of the same event see: the title lists the records screen
// before itself, so the key that leaves the records table does not act on the title too, and
// the settings panel stands before the title, so F2 opening it is not read by it too.
inline constexpr TMyGameMode kKeyDownOrder[] = {_gmSettings,  _gmTitle, _gmSelect,   _gmPlay,
                                                _gmEnterName, _gmAsk,   _gmTalmoren, _gmRecords};
inline constexpr TMyGameMode kKeyPressOrder[] = {_gmRecords,   _gmAsk,  _gmSelect,   _gmTitle,
                                                 _gmEnterName, _gmPlay, _gmTalmoren, _gmSettings};
inline constexpr TMyGameMode kKeyUpOrder[] = {_gmTitle,    _gmEnterName, _gmAsk,     _gmSelect,
                                              _gmTalmoren, _gmPlay,      _gmRecords, _gmSettings};

// The pictures in the order the screens first show them (platform::Assets::DecodeFirst): the
// background's tiles and the splash first (kFirstScreenPictures names), then each screen's, the
// clouds with the title. The race's own pictures follow in the description's order.
extern const std::vector<std::string> kPictureOrder;
inline constexpr size_t kFirstScreenPictures = 3;

}  // namespace brumvik
