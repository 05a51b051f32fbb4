// The menu scene as content and the menu manager's start-up: the committed scene, a fresh store,
// a second entry into the menu, every binding of the canvas, the content switches and the layout
// on a 16:9 and a 4:3 screen.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/content_generator.h"
#include "data/map_scenes.h"
#include "menu/menu_fixture.h"
#include "menu/menu_names.h"
#include "net/server_control.h"
#include "platform/base/log.h"
#include "platform/core/document_file.h"
#include "platform/core/settings.h"
#include "platform/core/transform.h"
#include "platform/http/http.h"
#include "platform/http/http_backend.h"
#include "platform/services/device.h"
#include "platform/ui/ui_graphics.h"
#include "progression/achievements.h"
#include "progression/guns_module.h"
#include "progression/shop.h"

namespace grell {
namespace {

using testing::Menu;
using testing::MenuTest;
namespace N = MenuNames;

// Reads in binary so the comparison is byte for byte, line endings included. A file that cannot be
// opened raises nothing here: no characters are copied and the result is an empty string, so a
// missing file shows up as a failed comparison in the content test.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Climbs from the object to its root and puts each parent's name in front, so the result starts
// with the root and has no leading slash. AvatarPos under zombie becomes "zombie/AvatarPos" after
// one step and ends as "DF2Canvas/pnlProfile/pnlLookAvatar/zombie/AvatarPos". That is the form the
// binding table's paths have, so the two can be compared directly.
std::string PathOf(const GameObject& object) {
    std::string path = object.name();
    for (const Transform* t = object.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

// Compares what is on disk with what the generator makes now, so a change to the generator without
// regenerated content fails here. The texts are compared inside EXPECT_TRUE, which keeps a failure
// to the short hint; EXPECT_EQ would print both whole files.
TEST(MenuContentTest, CommittedSceneAndRowTemplatesAreWhatTheGeneratorMakes) {
    const std::filesystem::path content = GRELL_CONTENT_DIR;
    EXPECT_TRUE(ReadText(content / "scenes/Menu.scene.json") == SceneText(MakeMenuScene()))
        << "content/scenes/Menu.scene.json is out of date: run grell content";
    const Status copy = CheckBinaryCopy(content / "scenes" / kMenuSceneFile);
    // The error text is asked for only when the status is a failure; on success an empty string
    // takes its place.
    EXPECT_TRUE(copy) << (copy ? "" : copy.error()) << ": run grell content";
    EXPECT_TRUE(ReadText(content / "resources" / kOurGamesMediaFile) == AssetText(OurGamesMedia()))
        << kOurGamesMediaFile << " is out of date: run grell content";
    // The template paths carry no extension and are relative to the resources folder, so the file
    // name is built here. This goes one way only: a template file on disk that the generator no
    // longer makes is not noticed.
    for (const auto& [path, made] : MenuTemplates()) {
        const auto file = content / "resources" / (std::string(path) + ".template.json");
        EXPECT_TRUE(ReadText(file) == AssetText(made)) << file << " is out of date";
    }
}

// A first start: the keys the menu writes, the panels it shows and hides.
TEST_F(MenuTest, AFreshStoreStartsOnTheMainPanelWithItsKeysWritten) {
    // Has to exist before Enter(), because the last check of this test looks for a message logged
    // while the menu starts.
    LogRecorder log;
    // The recording backend must be in place before the menu is entered, so that the requests made
    // at start wait here until the test fails them by hand.
    auto& http = Http::Of(engine).UseBackend<RecordingHttpBackend>();
    DfManager* menu = Enter();
    ASSERT_NE(menu, nullptr);
    // The chests ask for the server's time; this machine has no connection.
    ASSERT_GE(http.pending(), 1u);
    // Drains however many requests are waiting, since the check above only asks for at least one.
    // The loop ends when no URL is next, so it counts on each Fail() taking a request off the
    // queue. A request for anything but the time is reported.
    while (!http.nextUrl().empty()) {
        EXPECT_EQ(http.nextUrl(), Constants::URL_GET_TIME_DATE);
        http.Fail(HttpFailure::Connection, "no connection");
    }
    ui.Frames(1);
    EXPECT_TRUE(menu->missingBindings.empty()) << ::testing::PrintToString(menu->missingBindings);

    struct Key {
        std::string_view key;
        bool present;
        // Compared only in rows where present is true; the 0 in the other rows is a filler.
        int value;
    };
    for (const Key& k :
         {Key{N::kAllEnemiesKillsKey, true, 0}, Key{N::kAvatarSkinKey, true, 0}, Key{N::kThermalVisionKey, true, 0},
          Key{N::kNightVisionKey, true, 0}, Key{N::kCurrentSessionKey, true, 1}, Key{N::kEnableAdsKey, false, 0},
          Key{N::kTeamDeathKey, false, 0}, Key{N::kLoggedInKey, false, 0}}) {
        SCOPED_TRACE(std::string(k.key));
        EXPECT_EQ(Prefs::HasKey(k.key), k.present);
        if (k.present) {
            // The default of -5 matches no row, so a read that falls back to it cannot pass for a
            // stored 0 or 1.
            EXPECT_EQ(Prefs::GetInt(k.key, -5), k.value);
        }
    }
    // Neither of these two keys was written, as the table above shows, yet both settings read as
    // 1: an absent key means on. Writing 0 as a default for them would change a first start.
    EXPECT_EQ(menu->EnableAds(), 1);
    EXPECT_EQ(menu->TeamDeath(), 1);
    EXPECT_TRUE(Constants::SPLASH_VIDEO_PLAYED);
    EXPECT_TRUE(Constants::HUNTER) << "the game has creatures to hunt";

    struct Shown {
        std::string path;
        bool visible;
    };
    // A true row needs every parent to be active too, because the check goes by the hierarchy. A
    // false row is also met when only a parent is hidden, so it does not prove that the object
    // itself is switched off.
    for (const Shown& s : std::initializer_list<Shown>{{Menu("pnlMainMenu"), true},
                                                       {Menu("pnlMainMenu/btnPlay"), true},
                                                       {Menu("pnlMainMenu/btnMultiplayer"), true},
                                                       {Menu("pnlMainMenu/btnShop"), true},
                                                       {Menu("pnlMainMenu/btnOptions"), true},
                                                       {Menu("pnlMainMenu/btnProfile"), true},
                                                       {Menu("pnlMainMenu/btnLeaderboard"), true},
                                                       {Menu("pnlMainMenu/btnTrophyRoom"), true},
                                                       {Menu("pnlMainMenu/pnlChest"), true},
                                                       {Menu("pnlMainMenu/lblCoins"), true},
                                                       {Menu("pnlMainMenu/btnSurvival"), false},
                                                       {Menu("pnlMainMenu/btnOurGames"), true},
                                                       {Menu("pnlMainMenu/btnFBProfile"), false},
                                                       {Menu("pnlMainMenu/pnlChest/pnlChestPrize"), false},
                                                       {Menu("pnlMainMenu/pnlOpenChestBeforeTimer"), false},
                                                       {Menu("pnlOptions/pnlAds/CheckboxAds"), false},
                                                       {Menu("pnlOptions/pnlAds/btnAdsControl"), true},
                                                       {"SplashScreen", false},
                                                       {Menu("pnlLeaderboard"), false},
                                                       {Menu("pnlShop"), false},
                                                       {Menu("pnlLocalRooms"), false},
                                                       {Menu("pnlMultiplayer"), false},
                                                       {Menu("pnlOptions"), false},
                                                       {Menu("pnlTeam"), false},
                                                       {Menu("pnlGlobalRooms"), false},
                                                       {Menu("pnlProfile"), false},
                                                       // The server's time did not come.
                                                       {Menu("pnlGNotification"), true},
                                                       {Menu("pnlSurvival"), false},
                                                       {Menu("pnlAchievements"), false},
                                                       {Menu("pnlOurGames"), false},
                                                       {Menu("pnlGamePreview"), false},
                                                       {Menu("pnlMainMenu/pnlReward"), false},
                                                       {Menu("pnlTrophyRoom"), false},
                                                       {Menu("pnlTrophyDetails"), false}}) {
        SCOPED_TRACE(s.path);
        GameObject* object = ui.Find(s.path);
        // Stops the test at a path that does not exist, which would otherwise be dereferenced just
        // below.
        ASSERT_NE(object, nullptr);
        // Inside the closed options panel, the control's own state.
        const bool inOptions = s.path.find("pnlOptions/") != std::string::npos;
        // The options panel is closed at start, so activeInHierarchy() would be false for both of
        // its controls and could not tell them apart. The trailing slash in the search matters:
        // the row for pnlOptions itself does not match it and is still judged by the hierarchy.
        EXPECT_EQ(inOptions ? object->activeSelf() : object->activeInHierarchy(), s.visible);
    }
    EXPECT_EQ(ui.Text(Menu("pnlGNotification/lblGNotificationText")), "There is no internet connection!");
    EXPECT_EQ(ui.Text(Menu("pnlMainMenu/lblCoins")), "50") << "a first start's coins";
    // With nothing played yet the kills read as a number but the score as dashes, so the two
    // labels must not be given the same empty form.
    EXPECT_EQ(ui.Text(Menu("pnlProfile/pnlRankingSurvival/lblKillsSurvivalValue")), "0");
    EXPECT_EQ(ui.Text(Menu("pnlProfile/pnlRankingSurvival/lblScoreValue")), "---");
    EXPECT_TRUE(log.ContainsTagged("menu", "chest treba da je ukljucen"));
}

// Every field of the binding table is bound to the object at its path; the templates are loaded.
TEST_F(MenuTest, EveryBindingOfTheTableFindsItsObject) {
    DfManager* menu = Enter();
    ASSERT_NE(menu, nullptr);
    int objects = 0, templates = 0;
    // Each row goes one of three ways: a template is looked up by field name among the loaded
    // templates, a field without an object path is passed over uncounted, and any other field must
    // be bound to an object.
    for (const MenuEntry& e : MenuBindingTable()) {
        SCOPED_TRACE(std::string(e.field));
        if (e.kind == MenuKind::Template) {
            EXPECT_NE(menu->menuTemplates[std::string(e.field)], nullptr);
            ++templates;
            continue;
        }
        const std::string path = MenuObjectPath(e.field);
        if (path.empty()) continue;
        GameObject* bound = menu->MenuObject(e.field);
        ASSERT_NE(bound, nullptr) << path;
        // The path is rebuilt from the bound object's parents instead of being looked up again, so
        // a field bound to an object of the same name elsewhere in the canvas fails here.
        EXPECT_EQ(PathOf(*bound), path);
        // A row may name a second field for the same object; both names must then lead to one and
        // the same pointer.
        if (!e.field2.empty()) {
            EXPECT_EQ(menu->MenuObject(e.field2), bound);
        }
        ++objects;
    }
    // A lower bound, so new bindings need no change here, while a table that came back empty or
    // with most of its paths missing cannot pass unnoticed. The template count below is exact and
    // has to follow the table.
    EXPECT_GE(objects, 125);
    EXPECT_EQ(templates, 6);
    // A few by hand, as the table spells them.
    EXPECT_EQ(PathOf(*menu->MenuObject("avatarPosition")), "DF2Canvas/pnlProfile/pnlLookAvatar/zombie/AvatarPos");
    EXPECT_EQ(PathOf(*menu->MenuObject("imgTrophyDetails")), "DF2Canvas/pnlTrophyDetails/pnlTrophyInfo/Image");
    EXPECT_EQ(PathOf(menu->splash->gameObject()), "SplashScreen/Backgroundtexture");
    EXPECT_NE(menu->shop.Get(), nullptr);
    EXPECT_NE(menu->serverCtrl.Get(), nullptr);
    EXPECT_EQ(menu->achivementsPool.size(), 10u);
    EXPECT_EQ(menu->leaderboardPool.size(), 10u);
    EXPECT_EQ(menu->allCoinsFromMain.size(), 2u);
}

// Every button label a player reads is words, never a button's own name run together (as a
// label made from "btnMasterNotifications" read "MasterNotifications").
TEST_F(MenuTest, EveryButtonLabelReadsAsWords) {
    ASSERT_NE(Enter(), nullptr);
    int labels = 0;
    std::vector<UiText*> texts;
    for (GameObject* root : engine.scene().RootObjects())
        for (UiText* text : root->GetComponentsInChildren<UiText>(true)) texts.push_back(text);
    for (UiText* text : texts) {
        const GameObject& label = text->gameObject();
        const Transform* button = label.transform().parent();
        // Only a text named exactly "Label" directly under an object whose name starts with "btn"
        // counts as a button label. Texts with other names or nested deeper are left out. A text
        // at the root has no parent, which is why the pointer is tested before the name is read.
        if (label.name() != "Label" || !button || !button->gameObject().name().starts_with("btn")) continue;
        ++labels;
        SCOPED_TRACE(PathOf(button->gameObject()));
        const std::string& words = text->text;
        // A small letter directly followed by a capital marks words run together:
        // "MasterNotifications" fails at the pair r and N, while "Master Notifications" passes
        // because a space lies between them. Starting at 1 leaves empty and one-letter labels
        // without a pair to test. The casts are needed because the character functions are
        // undefined for negative char values.
        for (std::size_t i = 1; i < words.size(); ++i)
            EXPECT_FALSE(std::islower(static_cast<unsigned char>(words[i - 1])) &&
                         std::isupper(static_cast<unsigned char>(words[i])))
                << '"' << words << '"';
    }
    // Keeps the test from passing on nothing: if the labels were renamed, the filter would skip
    // them all and no word would be checked.
    EXPECT_GE(labels, 50);
}

// A child missing from the canvas is logged with its path; the rest binds and the menu starts.
TEST_F(MenuTest, AMissingChildIsLoggedWithItsPathAndTheMenuGoesOn) {
    Json scene = MakeMenuScene();
    // The loops take references, so the new name is written into the scene handed to Enter()
    // below. With copies the menu would start on the complete scene and nothing would be missing.
    for (Json& object : scene["objects"])
        if (object["name"] == "DF2Canvas")
            for (Json& panel : object["children"])
                if (panel["name"] == "pnlSurvival") panel["name"] = "pnlSurvivalGone";
    LogRecorder log;
    DfManager* menu = Enter(&scene);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(log.ContainsTagged("menu", "Menu: \"DF2Canvas/pnlSurvival\" not found for pnlSurvival"));
    // The list holds field names, not paths, and a field other than the panel's own is in it as
    // well: one lost panel can leave several fields unbound.
    EXPECT_NE(std::find(menu->missingBindings.begin(), menu->missingBindings.end(), "maxEnemiesTexBox"),
              menu->missingBindings.end());
    EXPECT_NE(menu->MenuObject("pnlMain"), nullptr);
    EXPECT_TRUE(ui.Visible(Menu("pnlMainMenu")));
}

// A second entry in one run: the same tracker, and the granted event has the new menu's toast only.
TEST_F(MenuTest, ASecondEntryMakesNoSecondTrackerAndOneToastListener) {
    Enter();
    // The address is kept to show that the second entry finds the same tracker and does not build
    // another.
    Achivements* tracker = &Achivements::Of(engine);
    EXPECT_EQ(tracker->onAchievementGranted.ListenerCount(), 1u);
    Enter();
    EXPECT_EQ(&Achivements::Of(engine), tracker);
    // The tracker outlives the first menu, so a listener that the first menu left behind would
    // make this 2.
    EXPECT_EQ(tracker->onAchievementGranted.ListenerCount(), 1u);
    LogRecorder log;
    // No frame is run between this call and the count, so the toast has to be logged while the
    // event is being raised. The recorder is created just before it and therefore holds nothing
    // from the two entries.
    tracker->onAchievementGranted.Raise("A", "B", "", 5);
    std::size_t toasts = 0;
    for (const LogRecord& r : log.Records())
        if (r.tag == "menu" && r.message.starts_with("Achievement: ")) ++toasts;
    EXPECT_EQ(toasts, 1u);
}

// The content switches: hunter mode, the cross-promotion button and the master notifications.
TEST_F(MenuTest, ContentSwitchesShowOrHideTheirPartsOfTheMenu) {
    struct Case {
        bool monsters;
        bool notifications;
        bool popupsShown;
        int promotedGames;
        bool trophyRoom, notificationButton;
        // The launch count expected in the store; -1 means that the key must not be there at all.
        int session;
    };
    // Only the first row counts the launch: the store is empty, notifications are on and the
    // pop-ups have not been shown, so the key becomes 1. The second row has notifications off and
    // the third has its pop-ups marked as shown, and neither writes the key.
    for (const Case& c : {Case{true, true, false, 0, true, true, 1}, Case{false, false, false, 2, false, false, -1},
                          Case{true, true, true, 1, true, true, -1}}) {
        SCOPED_TRACE(::testing::Message() << "monsters " << c.monsters << " notifications " << c.notifications);
        (void)Prefs::DeleteAll();
        // Comes before the assignments that follow, so that each row starts from the same state
        // and still keeps its own values.
        Constants::Reset();
        // Set to false beforehand so that the true expected in the rows with monsters can only
        // come from the menu's start.
        Constants::HUNTER = false;
        Constants::POPUPS_FOR_THIS_SESSION_SHOWN = c.popupsShown;
        Content().hasMonsters = c.monsters;
        Content().useMasterNotifications = c.notifications;
        Json scene = MakeMenuScene();
        // Walks down by name to the list of promoted games. A name that no longer matches raises
        // no error and leaves the scene as it was; only the check of the button further down could
        // then show it.
        for (Json& object : scene["objects"])
            if (object["name"] == "DF2Canvas")
                for (Json& panel : object["children"])
                    if (panel["name"] == "pnlOurGames")
                        for (Json& container : panel["children"])
                            if (container["name"] == "GamesScrollerContainer")
                                for (Json& child : container["children"])
                                    if (child["name"] == "GamesScroller") {
                                        // The generated games are thrown away and replaced by bare
                                        // objects with nothing but a name. The button depends on
                                        // how many children there are: 0 hides it, 1 and 2 show
                                        // it.
                                        child["children"] = Json::array();
                                        for (int i = 0; i < c.promotedGames; ++i)
                                            child["children"].push_back(Json{{"name", "Game" + std::to_string(i)}});
                                    }
        DfManager* menu = Enter(&scene);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Constants::HUNTER, c.monsters);
        EXPECT_EQ(ui.Visible(Menu("pnlMainMenu/btnTrophyRoom")), c.trophyRoom);
        EXPECT_EQ(menu->MenuObject("imgTrophyDetails") != nullptr, c.trophyRoom) << "bound in hunter mode only";
        EXPECT_NE(menu->MenuObject("trophyRoomParent"), nullptr) << "bound in every mode";
        EXPECT_EQ(ui.Find(Menu("pnlMainMenu/btnOurGames"))->activeSelf(), c.promotedGames > 0);
        EXPECT_EQ(ui.Visible(Menu("pnlMainMenu/pnlBtnMasterNotificationsContainer")), c.notificationButton);
        if (c.session < 0) {
            // A stored 0 would fail here; the key itself must be absent.
            EXPECT_FALSE(Prefs::HasKey(N::kCurrentSessionKey));
        } else {
            EXPECT_EQ(Prefs::GetInt(N::kCurrentSessionKey, -1), c.session);
        }
    }
}

// The canvas follows the screen: on a 16:9 and a 4:3 screen the main panel's buttons lie inside
// the screen, apart, clear of the chests, and each takes its own tap.
TEST_F(MenuTest, TheMainPanelFitsA16By9AndA4By3Screen) {
    // Two sizes for each shape: 1280 x 720 and 1920 x 1080 are 16:9, 1024 x 768 and 1440 x 1080
    // are 4:3. The two that are 1080 high also run the chest checks.
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1024, 768}, std::pair{1920, 1080}, std::pair{1440, 1080}}) {
        SCOPED_TRACE(::testing::Message() << w << " x " << h);
        // The display and the UI are told the size separately, and both before the menu is
        // entered, so that they agree on the screen from the menu's start.
        Display::Of(engine).SetSize(w, h);
        ui.ui().SetScreenSize({static_cast<float>(w), static_cast<float>(h)});
        Enter();
        // Holds the buttons already checked on this screen. Each new one is compared with those
        // before it, so every pair is tested once; the chests and the message band are later held
        // against the full list.
        std::vector<UiBox> boxes;
        for (std::string_view name :
             {"btnPlay", "btnMultiplayer", "btnShop", "btnOptions", "btnProfile", "btnLeaderboard", "btnTrophyRoom"}) {
            const std::string path = Menu("pnlMainMenu/" + std::string(name));
            ASSERT_TRUE(ui.Visible(path)) << name;
            const UiBox box = ui.Find(path)->GetComponent<UiRect>()->screenRect();
            EXPECT_GE(box.x, 0);
            EXPECT_GE(box.y, 0);
            EXPECT_LE(box.xMax(), static_cast<float>(w));
            EXPECT_LE(box.yMax(), static_cast<float>(h));
            EXPECT_GE(box.width, 120) << name;
            EXPECT_GE(box.height, 50) << name;
            // Two boxes overlap only if each starts before the other ends on both axes. The
            // comparison is strict, so boxes that share an edge pass: with x from 0 to 100 and
            // from 100 to 200, the test 100 < 100 is false.
            for (const UiBox& other : boxes)
                EXPECT_FALSE(box.x < other.xMax() && other.x < box.xMax() && box.y < other.yMax() &&
                             other.y < box.yMax())
                    << name << " overlaps another button";
            boxes.push_back(box);
            // The hit must be the button object itself. A panel lying over its centre, or a child
            // that took the tap, would come back as a different object.
            EXPECT_EQ(ui.ui().HitTest(box.center()), ui.Find(path)) << name << " takes its own tap";
        }
        // The chest strip below keeps clear of them on the window's screens, which are 1080 units
        // high whatever the window's pixels.
        for (std::string_view part : {"Chest/ChestLeft", "Chest/ChestRight", "btnLeftChest", "btnRightChest"}) {
            // Leaves only the chest loop; the checks of the message band after it run on every
            // screen.
            if (h != 1080) break;
            const std::string path = Menu("pnlMainMenu/pnlChest/" + std::string(part));
            ASSERT_TRUE(ui.Visible(path)) << part;
            const UiBox box = ui.Find(path)->GetComponent<UiRect>()->screenRect();
            for (const UiBox& other : boxes)
                EXPECT_FALSE(box.x < other.xMax() && other.x < box.xMax() && box.y < other.yMax() &&
                             other.y < box.yMax())
                    << part << " covers a button of the main panel";
        }
        // The message band (offline, it tells so at start) lies below the title and clear of the
        // buttons.
        ASSERT_TRUE(ui.Visible(Menu("pnlGNotification")));
        const UiBox band = ui.Find(Menu("pnlGNotification"))->GetComponent<UiRect>()->screenRect();
        const UiBox title = ui.Find(Menu("ImgGameName"))->GetComponent<UiRect>()->screenRect();
        // Added only after the chest loop, so the title is compared with the band but not with the
        // chests.
        boxes.push_back(title);
        for (const UiBox& other : boxes)
            EXPECT_FALSE(band.x < other.xMax() && other.x < band.xMax() && band.y < other.yMax() &&
                         other.y < band.yMax())
                << "the message band covers the title or a button";
        // Done last because it opens another panel and so changes what is visible; the next screen
        // size begins with a fresh Enter().
        ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnOptions")));
        EXPECT_TRUE(ui.Visible(Menu("pnlOptions")));
    }
}

// Character mode on a 480 x 320 screen: the stored character is found by its id, every avatar is
// at half scale and the avatar's place rises once for the row, not once per character.
TEST_F(MenuTest, CharacterModeFindsTheStoredCharacterByIdAndRaisesTheAvatarOnce) {
    struct Case {
        int storedPlace;  // the stored id is the id of the character at this place; -1: an unknown id,
                          // -2: none stored (a first start)
        int skinId;
    };
    for (const Case& c : {Case{2, 2}, Case{-1, 0}, Case{-2, 0}}) {
        SCOPED_TRACE(c.storedPlace);
        (void)Prefs::DeleteAll();
        Constants::MORE_CHARACTERS = true;
        Display::Of(engine).SetSize(480, 320);
        auto characters = LoadCharactersAsset(engine.resources());
        // The first row uses place 2, so the list needs three characters at least.
        ASSERT_GE(characters->allCharactersAvailable.size(), 3u);
        // The menu's avatar models (placeholders: the content has none of its own yet).
        for (const auto& character : characters->allCharactersAvailable)
            engine.resources().Add("Characters/" + character->PrefabPath(),
                                   std::make_shared<Template>(Json{{"name", character->Name()}}));
        // A place of -2 writes nothing and leaves the key absent, while -1 stores 9999 as an id
        // that belongs to no character. The two cases end on the same character but differ in the
        // warning checked below.
        if (c.storedPlace > -2)
            (void)Prefs::SetInt(N::kAvatarSkinKey,
                                c.storedPlace < 0 ? 9999 : characters->allCharactersAvailable[c.storedPlace]->ID());
        Json scene = MakeMenuScene();
        // The scene is loaded directly instead of through Enter(), so that the avatar's place can
        // be measured before the frames run in which the menu raises it.
        engine.LoadSceneFromData(scene, 0);
        GameObject* place = ui.Find(Menu("pnlProfile/pnlLookAvatar/zombie/AvatarPos"));
        ASSERT_NE(place, nullptr);
        const float before = place->transform().position().y;
        LogRecorder log;
        ui.Frames(2);
        DfManager* menu = engine.scene().FindObjectOfType<DfManager>();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->skinId, c.skinId);
        EXPECT_EQ(menu->avatars.size(), characters->allCharactersAvailable.size());
        for (const auto& avatar : menu->avatars) EXPECT_FLOAT_EQ(avatar->transform().localScale().x, 0.5f);
        // The whole rise is 0.15. Raised once per character it would come to 0.45 or more, as
        // there are at least three. The measure is a difference, so the place's own height in the
        // scene does not matter.
        EXPECT_NEAR(place->transform().position().y - before, 0.15f, 1e-4f);
        // Works in both directions: the warning must appear for the unknown id and must stay away
        // for a known id and for a first start.
        EXPECT_EQ(log.ContainsTagged("menu", "The stored avatar 9999 is no character of this game; the first is shown"),
                  c.storedPlace == -1);
        if (c.storedPlace == -2) {
            // A first start stores the first character and fills the shop with its weapons.
            ASSERT_NE(menu->characterData, nullptr);
            EXPECT_EQ(Prefs::GetInt(N::kAvatarSkinKey, -1), menu->characterData->ID());
            std::size_t weapons = 0;
            // A character's weapon list may hold empty places, so only the filled ones are
            // counted; the shop must have one entry for each of those.
            for (const auto& gun : menu->characterData->weapons) weapons += gun ? 1 : 0;
            EXPECT_GT(weapons, 0u);
            ASSERT_NE(menu->scrollerGuns.Get(), nullptr);
            EXPECT_EQ(menu->scrollerGuns->gunChildren.size(), weapons);
        }
    }
}

// At quit the last-played time is stored at once, and one pending offer key at most is dropped.
TEST_F(MenuTest, QuittingStoresTheLastPlayedTimeAndDropsOnePendingOfferKey) {
    Enter();
    (void)Prefs::SetString(N::kGunWithMostKillsKey, "12;75");
    (void)Prefs::SetInt(N::kCollectedCoinsKey, 7);
    engine.Quit();
    // Both offer keys are pending, and each quit removes one of them in a fixed order: the gun key
    // goes at the first quit, the coins key survives it and goes at the second.
    EXPECT_FALSE(Prefs::HasKey(N::kGunWithMostKillsKey));
    EXPECT_TRUE(Prefs::HasKey(N::kCollectedCoinsKey));
    // The stored text depends on when the test runs, so only its presence is checked.
    EXPECT_FALSE(Prefs::GetString(N::kLastPlayedDateTimeKey).empty());
    engine.Quit();
    EXPECT_FALSE(Prefs::HasKey(N::kCollectedCoinsKey));
}

}  // namespace
}  // namespace grell
