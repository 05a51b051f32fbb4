#pragma once
// Content for tests. ContentTest: a small content asset made in code, installed as the game's
// content for one test. CommittedContentTest: an engine on the committed content folder
// (content/), whose assets load through its resources. Both put the process-wide content, gun
// lists and settings back afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/constants.h"
#include "data/data_container.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "platform/base/random.h"
#include "platform/core/engine.h"

namespace grell::testing {

// A gun with `levels` rows; row n costs 10 + n, deals 10 + n, holds 5 + n in the clip and 20 + 2n spare.
inline GunPtr MakeGun(int id, std::string name, int type, bool unlocked, bool available, int levels = 11) {
    auto gun = std::make_shared<GunClass>(id, name, name, 10, unlocked, 0, type, 5, 20, 5, 20, 0.3f, 10, 0, "",
                                          "Weapons/" + name, "Guns/" + name, "Achivements/" + name,
                                          "Achivements/" + name + "Locked", "Audio/muzika/" + name, false, 20);
    for (int n = 1; n < levels; ++n) gun->AddGunLevel(n, 10 + n, 10 + n, 5 + n, 20 + 2 * n);
    gun->isAvailableInThisGame = available;
    return gun;
}

inline Map MakeMap(int id, std::string name, mapSize size, bool unlocked = true) {
    Map map(id, 20, name, "Table/" + name, "", "", "", "", "", "", "", "", 2, "Audio/a", size, mapEnvironment::Nature);
    map.unlocked = unlocked;
    return map;
}

class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        Random::Seed(7);
        content = std::make_shared<DataContainer>();
        // Catalogue: guns 1 (melee), 2 (pistol), 3 (rifle, locked), 4 (sniper), 9 (not in this game).
        content->allGuns = {MakeGun(1, "Knife", 10, true, true), MakeGun(2, "Glock", 1, true, true),
                            MakeGun(3, "AK47", 3, false, true), MakeGun(4, "AWP", 4, true, true),
                            MakeGun(9, "Old", 3, true, false)};
        content->allMapsEver = {MakeMap(10, "Alpha", mapSize::Small), MakeMap(11, "Beta", mapSize::Large),
                                MakeMap(12, "Gamma", mapSize::ExtraLarge), MakeMap(13, "Alpha", mapSize::Medium)};
        content->allMapsForGame.mapsForGame = {content->allMapsEver[0], content->allMapsEver[1]};
        content->allMapsForGame.mapsForGame[1].unlocked = false;
        content->SetAchivments();
        Helpers::SetDataCont(content);
    }
    void TearDown() override {
        Helpers::SetDataCont(nullptr);
        GunDefinition::Reset();
        Constants::Reset();
    }

    GunPtr Catalogue(int id) const { return content->GetGunDataForIDPlayerPrefs(id); }

    Engine engine;
    std::shared_ptr<DataContainer> content;
};

class CommittedContentTest : public ::testing::Test {
protected:
    void TearDown() override {
        Helpers::SetDataCont(nullptr);
        GunDefinition::Reset();
    }
    Engine engine{EngineOptions{GRELL_CONTENT_DIR}};
};

}  // namespace grell::testing
