#include "data/helpers.h"

#include "data/content_assets.h"
#include "platform/engine.h"

namespace grell {

std::shared_ptr<DataContainer> Helpers::DataCont() {
    if (!dataCont_) {
        if (Engine* engine = Engine::CurrentOrNull()) dataCont_ = LoadDataContainerAsset(engine->resources());
    }
    return dataCont_;
}

Status Helpers::CheckDataCont() {
    if (DataCont()) return {};
    Engine* engine = Engine::CurrentOrNull();
    const std::string folder = engine ? engine->resources().root().string() : std::string("(no engine)");
    return Error{std::string(kMissingDataContainer) + " Looked in: " + folder};
}

}  // namespace grell
