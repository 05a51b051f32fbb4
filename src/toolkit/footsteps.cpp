/*
 * Turns each walking surface into the word under which the footstep code exchanges it, and
 * registers the default surface's field.
 */
#include "toolkit/footsteps.h"

namespace grell {

std::string_view SurfaceName(WalkingSurface surface) {
    switch (surface) {
        case WalkingSurface::metal: return "metal";
        case WalkingSurface::zemlja: return "zemlja";
        case WalkingSurface::drvo: return "drvo";
        case WalkingSurface::beton: return "beton";
        case WalkingSurface::pesak: return "pesak";
        case WalkingSurface::sneg: return "sneg";
        case WalkingSurface::trava: return "trava";
        case WalkingSurface::voda: return "voda";
    }
    // Reached only by a value outside the eight cases, such as a cast 8.
    return "";
}

GRELL_REGISTER(DefaultSoundEffect, Component) {
    b.Field("defaultSoundEffect", &DefaultSoundEffect::defaultSoundEffect);
}

}  // namespace grell
