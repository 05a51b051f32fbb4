#pragma once
// The committed menu scene on a fresh engine and store, offline, driven through the UI driver.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "data/constants.h"
#include "data/content_assets.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "menu/df_manager.h"
#include "menu/menu_canvas.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/http/http.h"
#include "platform/http/http_backend.h"
#include "platform/services/platform_services.h"
#include "support/ui_driver.h"

namespace grell::testing {

inline std::string Menu(std::string_view path) {
    return "DF2Canvas/" + std::string(path);
}

class MenuTest : public ::testing::Test {
protected:
    // No web service: every request fails at once, as offline. A test that answers the menu's
    // requests puts its own backend in.
    MenuTest() {
        Constants::Reset();
        InstallPlatformServices(engine);
        Http::Of(engine).UseBackend<RecordingHttpBackend>().RefuseAll();
    }
    ~MenuTest() override {
        Helpers::SetShooter(nullptr);
        Helpers::SetDataCont(nullptr);
        GunDefinition::Reset();
        Constants::Reset();
    }
    // The content asset of this game, installed before the menu so a test may change it.
    DataContainer& Content() {
        if (!Helpers::DataCont()) Helpers::SetDataCont(LoadDataContainerAsset(engine.resources()));
        return *Helpers::DataCont();
    }
    // A player who has set a name passes the lobby's name gate.
    void Named(const std::string& name = "Ana") { (void)engine.settings().SetString("playerName", name); }
    // Loads the menu scene (or the given data as scene 0) and runs its first frames.
    DfManager* Enter(const Json* sceneData = nullptr) {
        if (sceneData)
            engine.LoadSceneFromData(*sceneData, 0);
        else
            EXPECT_TRUE(engine.LoadSceneNow(0));
        ui.Frames(2);
        return engine.scene().FindObjectOfType<DfManager>();
    }

    Engine engine{EngineOptions{GRELL_CONTENT_DIR, 7}};
    UiDriver ui{engine};
};

}  // namespace grell::testing
