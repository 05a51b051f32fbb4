// Fuzzes what the game reads from its content folder: the input is the text of one file, read as
// the content asset, the characters asset and a scene. Any text must be refused with an error or
// read; none may crash the game or exhaust its stack.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/character.h"
#include "data/data_container.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace grell;
    Log::SetStderrLevel(LogType::Error, true);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Result<Json> parsed = ParseJson(text);
    if (!parsed) return 0;
    const Json& json = parsed.value();

    DataContainer asset;
    (void)FromJson(json, asset);
    (void)ToJson(asset);
    Characters characters;
    (void)FromJson(json, characters);
    (void)ToJson(characters);

    if (json.is_object()) {
        Engine engine;
        engine.LoadSceneFromData(json, 1);
        engine.StepFrames(1);
    }
    return 0;
}
