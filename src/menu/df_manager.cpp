#include "menu/df_manager.h"

#include "toolkit/menu_audio.h"

namespace grell {

GRELL_REGISTER(DfManager, Component) {
    b.Field("cm", &DfManager::cm);
}

}  // namespace grell
