/*
 * Maps a getter kind to the name used in reports; a value outside the enumerators leaves the
 * switch and reads as "Get".
 */
#include "game/state/RemoteKeysRead.h"

namespace game {

std::string_view GetterName(RemoteGetter getter) {
    switch (getter) {
        case RemoteGetter::Get:
            return "Get";
        case RemoteGetter::GetInt:
            return "GetInt";
        case RemoteGetter::GetFloat:
            return "GetFloat";
        case RemoteGetter::GetBool:
            return "GetBool";
    }
    return "Get";
}

}  // namespace game
