// The trophy room of hunter mode through the main panel's button: the cards from the stored
// trophies in the creature list's order, their live views and offsets, the details and the ways
// back, and the stored text that cannot be read.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/binary_records.h"
#include "data/content_assets.h"
#include "menu/menu_components.h"
#include "menu/menu_fixture.h"
#include "menu/menu_names.h"
#include "platform/base/log.h"
#include "platform/core/settings.h"
#include "platform/core/transform.h"
#include "platform/services/camera.h"
#include "platform/services/render.h"
#include "world/world_names.h"

namespace grell {
namespace {

using testing::Menu;
namespace N = MenuNames;

const std::string kRoom = Menu("pnlTrophyRoom");
const std::string kCards = Menu("pnlTrophyRoom/Panel/Panel");
// Copies of the card template; the first of the list is the first creature's.
const std::string kFirstCard = kCards + "/DinoModel(Clone)";
const std::string kDetails = Menu("pnlTrophyDetails");

class TrophyRoomTest : public testing::MenuTest {
protected:
    // The creature list the menu reads (the engine's one shared asset record).
    std::vector<CharacterPtr>& Creatures() { return LoadCharactersAsset(engine.resources())->allMonstersAvailable; }
    // A creature of the list under another id and name, with its own view offsets.
    CharacterPtr Creature(int id, const std::string& name, std::string offset = "", float cameraSize = 0) {
        auto made = std::make_shared<CharacterData>(*Creatures().front());
        made->SetID(id);
        made->SetName(name);
        made->SetDescription(name + " lives in the test.");
        made->hasTrophyOffsets = !offset.empty();
        made->offsetPosition = std::move(offset);
        made->cameraSize = cameraSize;
        return made;
    }
    void Store(const TrophyCounts& counts) {
        (void)Prefs::SetString(WorldNames::kHunterTrophyKey, SerializeBinaryDataToString(counts));
    }
    // The menu entered, the room opened from the main panel.
    DfManager* OpenRoom() {
        DfManager* menu = Enter();
        EXPECT_NE(menu, nullptr);
        EXPECT_TRUE(ui.Click(Menu("pnlMainMenu/btnTrophyRoom")));
        EXPECT_TRUE(ui.Visible(kRoom));
        EXPECT_FALSE(ui.Visible(Menu("pnlMainMenu")));
        return menu;
    }
    static std::vector<GameObject*> ActiveCards(const DfManager& menu) {
        std::vector<GameObject*> out;
        for (const auto& card : menu.trophyRoomPool)
            if (card && card->activeSelf()) out.push_back(card.Get());
        return out;
    }
};

// Nothing stored, an empty text or a text that is no trophy record: the empty room, and a text that
// cannot be read stays in the store for the hunting loot, with a logged error.
TEST_F(TrophyRoomTest, WithoutReadableTrophiesTheRoomSaysItIsEmpty) {
    for (const char* stored : {"(none)", "", "bm90IGEgcmVjb3Jk", "not Base64 at all!"}) {
        SCOPED_TRACE(stored);
        (void)Prefs::DeleteAll();
        const bool garbage = std::string(stored).size() > 6;
        if (std::string(stored) != "(none)") (void)Prefs::SetString(WorldNames::kHunterTrophyKey, stored);
        LogRecorder log;
        DfManager* menu = OpenRoom();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(ui.Text(Menu("pnlTrophyRoom/txtTrophyRoomInfo")), N::kEmptyTrophyRoom);
        EXPECT_TRUE(ui.Visible(Menu("pnlTrophyRoom/txtTrophyRoomInfo")));
        EXPECT_FALSE(ui.Visible(Menu("pnlTrophyRoom/Panel"))) << "the card list is hidden";
        EXPECT_TRUE(ActiveCards(*menu).empty());
        EXPECT_EQ(menu->trophyRoomPool.size(), 10u) << "the pool is made in hunter mode all the same";
        EXPECT_EQ(log.Contains("The stored \"HunterTrophy\" is unreadable", LogType::Error), garbage);
        if (garbage) {
            EXPECT_EQ(Prefs::GetString(WorldNames::kHunterTrophyKey, ""), stored);
        }

        ASSERT_TRUE(ui.Click(Menu("pnlTrophyRoom/btnBack")));
        EXPECT_FALSE(ui.Visible(kRoom));
        EXPECT_TRUE(ui.Visible(Menu("pnlMainMenu")));
        EXPECT_TRUE(ui.Visible(Menu("ImgGameName")));
        EXPECT_FALSE(ui.Visible(Menu("BackgroundFront"))) << "the game variant has no front background";
    }
}

// One card per hunted creature in the list's order, whatever the counts; ids of no listed creature
// are passed over. Ten cards are made up front and more as they are needed.
TEST_F(TrophyRoomTest, CardsFollowTheCreatureListAndThePoolGrowsPastTen) {
    struct Case {
        int creatures;  // 0: creature 7 listed before creature 3
        std::size_t pool;
    };
    for (const Case& c : {Case{0, 10}, Case{12, 12}}) {
        SCOPED_TRACE(c.creatures);
        (void)Prefs::DeleteAll();
        std::vector<std::string> expected;
        TrophyCounts stored;
        if (c.creatures == 0) {
            CharacterPtr triceratops = LoadCharactersAsset(engine.resources())->GetMonsterForID(3);
            ASSERT_NE(triceratops, nullptr);
            Creatures() = {Creatures()[0], Creature(7, "Stegosaurus"), Creatures()[1], triceratops};
            stored.InsertOrAssign(3, 1);
            stored.InsertOrAssign(7, 5);
            stored.InsertOrAssign(99, 2);
            expected = {"Stegosaurus", "Triceratops"};
        } else {
            std::vector<CharacterPtr> list;
            for (int i = 0; i < c.creatures; ++i) {
                list.push_back(Creature(100 + i, "Creature " + std::to_string(i)));
                stored.InsertOrAssign(100 + c.creatures - 1 - i, i + 1);
                expected.push_back("Creature " + std::to_string(i));
            }
            Creatures() = list;
        }
        Store(stored);
        DfManager* menu = OpenRoom();
        ASSERT_NE(menu, nullptr);
        EXPECT_FALSE(ui.Visible(Menu("pnlTrophyRoom/txtTrophyRoomInfo")));
        EXPECT_TRUE(ui.Visible(Menu("pnlTrophyRoom/Panel")));
        EXPECT_EQ(menu->trophyRoomPool.size(), c.pool);
        std::vector<std::string> shown;
        for (GameObject* card : ActiveCards(*menu))
            if (Transform* name = card->transform().Find("imageDinoInfo/txtDinoName"))
                shown.push_back(name->gameObject().GetComponent<UiText>()->text);
        EXPECT_EQ(shown, expected);
        // The names are all the cards say: no count is shown.
        std::vector<std::string> texts = ui.Texts(kCards);
        EXPECT_EQ(texts, expected);
    }
}

// A card's live view: the creature's model on the turned mount, seen by the card's camera through
// a 1024 x 1024 texture with a depth buffer, which the card shows. The view offsets place the mount
// and size the camera; offsets that are not three numbers leave the mount where it is.
TEST_F(TrophyRoomTest, TheViewOffsetsPlaceTheMountAndSizeTheCamera) {
    struct Case {
        std::string offset;
        Vector3 mount;
        bool readable;
    };
    for (const Case& c : {Case{"0;-1.5;4", {0, -1.5f, 4}, true}, Case{" 2.25 ; 0 ;-7;9", {2.25f, 0, -7}, true},
                          Case{"1;2", {0, 0, 0}, false}, Case{"1,5;2;3", {0, 0, 0}, false},
                          Case{"x;y;z", {0, 0, 0}, false}, Case{"1;nan;3", {0, 0, 0}, false}}) {
        SCOPED_TRACE(c.offset);
        (void)Prefs::DeleteAll();
        Creatures() = {Creature(40, "Ankylosaurus", c.offset, 7.5f)};
        Store([] {
            TrophyCounts t;
            t.InsertOrAssign(40, 1);
            return t;
        }());
        LogRecorder log;
        DfManager* menu = OpenRoom();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(ActiveCards(*menu).size(), 1u);
        GameObject* card = ActiveCards(*menu).front();
        Transform* mount = card->transform().Find("imgModel/CameraAndModel/PlaceForModel");
        Camera* camera = card->transform().Find("imgModel/CameraAndModel/Camera")->gameObject().GetComponent<Camera>();
        ASSERT_NE(mount, nullptr);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(mount->localPosition(), c.mount);
        EXPECT_NEAR(mount->localEulerAngles().y, 164.3f, 1e-3f);
        EXPECT_TRUE(camera->orthographic);
        EXPECT_FLOAT_EQ(camera->orthographicSize, 7.5f);
        EXPECT_EQ(log.ContainsTagged("menu", "the model stays at its mount"), !c.readable);
        // The creature's model, put on the mount as it is.
        ASSERT_EQ(mount->childCount(), 1);
        EXPECT_EQ(mount->GetChild(0)->gameObject().name(), Creatures().front()->PrefabPath() + "(Clone)");
        EXPECT_EQ(mount->GetChild(0)->localPosition(), (Vector3{0, 0, 0}));
        // The live view.
        auto* image = ui.Get<UiRawImage>(kFirstCard + "/imgModel");
        ASSERT_NE(image, nullptr);
        ASSERT_NE(camera->targetTexture, nullptr);
        EXPECT_EQ(image->texture, camera->targetTexture);
        EXPECT_EQ(camera->targetTexture->width, 1024);
        EXPECT_EQ(camera->targetTexture->height, 1024);
        EXPECT_EQ(camera->targetTexture->depthBits, 24);
    }
}

// A card's info button opens the details with the card's own live view, the name and the
// description; its way back returns to the room with the main panel still hidden. Held, a card
// that carries the hold-to-show button shows the details only while the finger is down.
TEST_F(TrophyRoomTest, TheDetailsShowTheCardsViewAndLeadBackToTheRoom) {
    Creatures() = {Creature(11, "Stegosaurus"), Creature(12, "Diplodocus")};
    Store([] {
        TrophyCounts t;
        t.InsertOrAssign(12, 1);
        t.InsertOrAssign(11, 3);
        return t;
    }());
    DfManager* menu = OpenRoom();
    ASSERT_NE(menu, nullptr);
    auto* cardView = ui.Get<UiRawImage>(kFirstCard + "/imgModel");
    ASSERT_NE(cardView, nullptr);
    ASSERT_TRUE(ui.Click(kFirstCard + "/imageDinoInfo"));
    EXPECT_TRUE(ui.Visible(kDetails));
    EXPECT_FALSE(ui.Visible(kRoom));
    auto* detailsView = ui.Get<UiRawImage>(kDetails + "/pnlTrophyInfo/Image");
    ASSERT_NE(detailsView, nullptr);
    ASSERT_NE(cardView->texture, nullptr);
    EXPECT_EQ(detailsView->texture, cardView->texture) << "the same live picture";
    EXPECT_EQ(ui.Text(kDetails + "/pnlTrophyInfo/Name"), "Stegosaurus");
    EXPECT_EQ(ui.Text(kDetails + "/pnlTrophyInfo/Desc"), "Stegosaurus lives in the test.");

    ASSERT_TRUE(ui.Click(kDetails + "/btnBack"));
    EXPECT_FALSE(ui.Visible(kDetails));
    EXPECT_TRUE(ui.Visible(kRoom));
    EXPECT_FALSE(ui.Visible(Menu("pnlMainMenu")));
    EXPECT_FALSE(ui.Visible(Menu("ImgGameName")));

    // The hold-to-show button on the card itself.
    auto* hold = ui.Find(kFirstCard)->AddComponent<DetailsButtonTrophyRoom>();
    ASSERT_NE(hold, nullptr);
    hold->Name = "Held";
    hold->Description = "Shown while held.";
    ui.Frames(1);
    ASSERT_TRUE(ui.Press(kFirstCard));
    EXPECT_TRUE(ui.Visible(kDetails));
    EXPECT_EQ(ui.Text(kDetails + "/pnlTrophyInfo/Name"), "Held");
    EXPECT_EQ(ui.Text(kDetails + "/pnlTrophyInfo/Desc"), "Shown while held.");
    ui.Lift();
    EXPECT_FALSE(ui.Visible(kDetails));
    EXPECT_TRUE(ui.Visible(kRoom));
}

// Content with monsters whose available list is empty: no hunter mode, no trophy room button and
// no pool, whatever is stored.
TEST_F(TrophyRoomTest, AnEmptyCreatureListMeansNoHunterMode) {
    Creatures().clear();
    Store([] {
        TrophyCounts t;
        t.InsertOrAssign(3, 1);
        return t;
    }());
    ASSERT_TRUE(Content().hasMonsters);
    LogRecorder log;
    DfManager* menu = Enter();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(Constants::HUNTER);
    EXPECT_TRUE(log.ContainsTagged("menu", "Hunter = false. Count: 0"));
    EXPECT_FALSE(ui.Visible(Menu("pnlMainMenu/btnTrophyRoom")));
    EXPECT_TRUE(menu->trophyRoomPool.empty());
}

// The trophy pictures by creature and state, and the first letter in upper case.
TEST_F(TrophyRoomTest, TrophySpritesByNameAndStateAndTheFirstLetterInUpperCase) {
    DfManager* menu = Enter();
    ASSERT_NE(menu, nullptr);
    auto caught = menu->GetTrophyImageSprite("Trex", "uhvacen");
    ASSERT_NE(caught, nullptr);
    EXPECT_EQ(caught->name(), "Trex_uhvacen");
    EXPECT_EQ(menu->GetTrophyImageSprite("Trex", "nothing"), nullptr);
    EXPECT_EQ(menu->GetTrophyImageSprite("", ""), nullptr);

    EXPECT_EQ(DfManager::FirstCharUpperCase("trex"), "Trex");
    EXPECT_EQ(DfManager::FirstCharUpperCase("Raptor"), "Raptor");
    EXPECT_EQ(DfManager::FirstCharUpperCase(""), "");
    EXPECT_EQ(DfManager::FirstCharUpperCase("\xc5\xa1uma"), "\xc5\xa1uma") << "a first letter beyond ASCII stays";
}

}  // namespace
}  // namespace grell
