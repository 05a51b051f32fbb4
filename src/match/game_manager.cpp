#include "match/game_manager.h"

#include "toolkit/camera_audio.h"

namespace grell {

GRELL_REGISTER(GameManager, Component) {
    b.Field("cAudio", &GameManager::cAudio);
}

}  // namespace grell
