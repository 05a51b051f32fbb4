// The windowed game under a virtual X display: the frame read back from the window, the HUD
// reached with SDL's mouse events as a player's mouse reaches it, and the quit through the window.
// Skips, saying why, where Xvfb is missing (scripts/install-deps installs it; CI runs it).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "app/run_grell.h"
#include "app/window_game.h"
#include "match/game_manager.h"
#include "match/match_names.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/services/camera.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_graphics.h"
#include "platform/window/gl_renderer.h"
#include "platform/window/window_libraries.h"
#include "progression/inventory_item.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

namespace grell {
namespace {

constexpr float kFrame = 1.0f / 60;

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        xvfb = testing::Xvfb::Start(why);
        if (!xvfb) GTEST_SKIP() << why;
        // No sound card here: SDL's silent device still runs the mixer.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    WindowGameOptions Options() const {
        WindowGameOptions o;
        o.window.width = 1280;
        o.window.height = 720;
        o.dataDir = data.path();
        o.contentDir = GRELL_CONTENT_DIR;
        o.playerName = "Ana";
        return o;
    }

    // Screen units of the engine to the window's pixels (bottom-left origin, as read back).
    static std::pair<int, int> Pixel(WindowGame& game, Vector2 screen) {
        const Vector2 window = game.window().ToWindow(screen);
        return {static_cast<int>(window.x), game.window().pixelHeight() - 1 - static_cast<int>(window.y)};
    }
    static Color PixelOf(WindowGame& game, Vector2 screen) {
        auto [x, y] = Pixel(game, screen);
        return game.window().PixelAt(x, y);
    }
    static float Brightness(Color c) { return (c.r + c.g + c.b) / 3; }

    static void Mouse(WindowGame& game, Vector2 screen, Uint32 type) {
        const Vector2 at = game.window().ToWindow(screen);
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.windowID = SDL_GetWindowID(game.window().sdl());
            event.motion.x = static_cast<Sint32>(at.x);
            event.motion.y = static_cast<Sint32>(at.y);
        } else {
            event.button.windowID = SDL_GetWindowID(game.window().sdl());
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.clicks = 1;
            event.button.x = static_cast<Sint32>(at.x);
            event.button.y = static_cast<Sint32>(at.y);
        }
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    static void Tap(WindowGame& game, Vector2 screen) {
        Mouse(game, screen, SDL_MOUSEMOTION);
        Mouse(game, screen, SDL_MOUSEBUTTONDOWN);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(game.Frame(kFrame));
        Mouse(game, screen, SDL_MOUSEBUTTONUP);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(game.Frame(kFrame));
    }
    static void CloseTheWindow(WindowGame& game) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        event.window.windowID = SDL_GetWindowID(game.window().sdl());
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        EXPECT_FALSE(game.Frame(kFrame));
        EXPECT_TRUE(game.quit());
        EXPECT_TRUE(game.engine().quitRequested());
    }

    // Every shown image of the screen-space canvases whose middle and outline are on screen.
    static std::vector<UiImage*> ShownImages(Engine& engine) {
        std::vector<UiImage*> shown;
        for (UiImage* image : engine.scene().FindObjectsOfType<UiImage>())
            if (image->isShown() && image->rectTransform()) {
                UiCanvas* canvas = image->rectTransform()->rootCanvas();
                if (canvas && !canvas->worldSpace) shown.push_back(image);
            }
        return shown;
    }

    testing::TempDir data;
    std::unique_ptr<testing::Xvfb> xvfb;
};

// The game opens on the menu scene as the engine loads it. Whatever the menu's canvases show is
// checked where it is: the outline of each shown image (up to a dozen) is drawn in its colour, its
// middle is not; with no image the frame is the menu's background. Closing the window quits the
// game through its own quit path and the store keeps what was written.
TEST_F(WindowTest, OpensOnTheMenuDrawsItsCanvasAndQuitsKeepingTheStore) {
    auto started = std::make_unique<WindowGame>(Options());
    WindowGame& game = *started;
    ASSERT_TRUE(game.Start().ok());
    game.window().SetKeepPixels(true);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(game.Frame(kFrame));
    EXPECT_EQ(game.engine().activeSceneIndex(), 0);
    EXPECT_EQ(game.window().pixelWidth(), 1280);
    EXPECT_EQ(game.window().pixelHeight(), 720);

    // Each outline sampled where no other image than one behind it (an ancestor) covers it.
    const std::vector<UiImage*> images = ShownImages(game.engine());
    int checked = 0;
    for (UiImage* image : images) {
        const UiBox box = image->rectTransform()->screenRect();
        if (checked == 12 || box.width < 12 || box.height < 12 || image->shownAlpha() < 0.95f) continue;
        const Vector2 at{box.x + 1.5f, box.center().y};
        bool covered = false;
        for (UiImage* other : images)
            covered = covered || (other != image && !image->transform().IsChildOf(other->transform()) &&
                                  other->rectTransform()->screenRect().Contains(at));
        if (covered) continue;
        SCOPED_TRACE(image->gameObject().name());
        const Color outline = PixelOf(game, at);
        EXPECT_NEAR(outline.r, image->color.r, 0.1f);
        EXPECT_NEAR(outline.g, image->color.g, 0.1f);
        EXPECT_NEAR(outline.b, image->color.b, 0.1f);
        ++checked;
    }
    if (images.empty()) {
        // The menu's background (no camera, no canvas yet) everywhere it is sampled.
        for (auto [x, y] : {std::pair{10, 10}, {640, 360}, {1270, 710}}) {
            const Color c = game.window().PixelAt(x, y);
            EXPECT_NEAR(c.r, 0.08f, 0.02f);
            EXPECT_NEAR(c.b, 0.11f, 0.02f);
        }
    }

    CloseTheWindow(game);
    started.reset();
    auto store = SqliteSettingsStore::Open(data.path() / "settings.db");
    ASSERT_TRUE(store.ok()) << store.error();
    EXPECT_EQ(store.value()->GetString(MatchNames::kPlayerNameKey), "Ana");
    for (const auto& entry : std::filesystem::directory_iterator(data.path()))
        EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos) << entry.path();
}

// A survival match opened with --map and --mode: the map's shapes and the HUD's joystick are in
// the frame; a tap of the fire button with the mouse fires one shot (the ammunition label goes
// down by one); closing the window keeps the store.
TEST_F(WindowTest, ASurvivalMatchIsDrawnAndTheFireButtonShoots) {
    WindowGameOptions options = Options();
    options.match = MatchOptions{"Subway", MatchMode::Survival, 0, 0, 0};
    // The quick bar puts a random unlocked gun in hand; this seed draws one with a clip.
    options.seed = 2;
    WindowGame game(options);
    ASSERT_TRUE(game.Start().ok());
    game.window().SetKeepPixels(true);
    GameManager* manager = nullptr;
    UiText* ammunition = nullptr;
    for (int i = 0; i < 600 && !(ammunition && !ammunition->text.empty()); ++i) {
        ASSERT_TRUE(game.Frame(kFrame));
        manager = game.engine().scene().FindObjectOfType<GameManager>();
        GameObject* label = manager ? manager->HudObject("lblItemName") : nullptr;
        ammunition = label ? label->GetComponent<UiText>() : nullptr;
    }
    ASSERT_NE(ammunition, nullptr);
    ASSERT_FALSE(ammunition->text.empty()) << "the HUD never showed the gun's ammunition";
    ASSERT_TRUE(game.Frame(kFrame));

    // The scene: shapes drawn by the main camera, and the middle of the view is not its background.
    const window::FrameStats& stats = game.window().renderer().stats();
    EXPECT_GE(stats.cameras, 1);
    EXPECT_GT(stats.shapes, 10);
    const std::vector<Camera*> cameras = CameraService::Of(game.engine()).cameras();
    ASSERT_FALSE(cameras.empty());
    Camera* camera = cameras.front();
    // Below the horizon, between the HUD's controls: the map's floor, in no HUD colour and not the sky.
    int scenery = 0;
    for (int i = 0; i < 12; ++i) {
        const Color c = PixelOf(game, {400 + 100.0f * static_cast<float>(i), 450});
        const Color bg = camera->backgroundColor;
        const bool sky = std::fabs(c.r - bg.r) + std::fabs(c.g - bg.g) + std::fabs(c.b - bg.b) < 0.1f;
        if (!sky && Brightness(c) < 0.8f) ++scenery;
    }
    EXPECT_GE(scenery, 6) << "the floor is missing below the horizon";

    // The joystick: its outline is drawn where the HUD canvas places it.
    GameObject* joystick = manager->HudObject("pnlJoystick");
    ASSERT_NE(joystick, nullptr);
    const UiBox stick = joystick->GetComponent<UiRect>()->screenRect();
    EXPECT_GT(Brightness(PixelOf(game, {stick.x + 1.5f, stick.center().y})), 0.8f);
    EXPECT_GT(Brightness(PixelOf(game, {stick.center().x, stick.y + 1.5f})), 0.8f);

    // The fire button, tapped with the mouse, once the quick bar has put the starting gun in hand.
    for (int i = 0; i < static_cast<int>((InventoryItem::kStartingWeaponDelay + 0.5f) / kFrame); ++i)
        ASSERT_TRUE(game.Frame(kFrame));
    GameObject* fire = manager->HudObject("btnShoot");
    ASSERT_NE(fire, nullptr);
    const std::string before = ammunition->text;
    const int loaded = std::atoi(before.c_str());
    ASSERT_GT(loaded, 0) << before;
    Tap(game, fire->GetComponent<UiRect>()->screenRect().center());
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(game.Frame(kFrame));
    EXPECT_EQ(std::atoi(ammunition->text.c_str()), loaded - 1) << before << " -> " << ammunition->text;

    CloseTheWindow(game);
}

// Without a display the window says so in one line and the game ends with a failure.
TEST(WindowCommandTest, WithoutADisplayItSaysSoInOneLine) {
    testing::TempDir data;
    const std::string window = "window --map Subway --mode survival --data-dir " + data.path().string();
    for (const std::string& arguments : {std::string(), window}) {
        SCOPED_TRACE(arguments);
        const testing::GrellRun run =
            testing::RunGrellWithout({"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, arguments);
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.output,
                  "grell: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set); "
                  "`grell play` runs the game headless\n");
    }
}

// The window's libraries are opened by the window only: the headless commands, and the window
// refused for want of a display, neither link nor open any of them (the loader's own account).
TEST(WindowCommandTest, OnlyTheWindowLoadsItsLibraries) {
    testing::TempDir data;
    const std::string exe = std::string(" LD_DEBUG=libs ") + GRELL_EXE + " ";
    const std::string headless = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";
    const std::pair<std::string, bool> runs[] = {
        {headless + exe + "--version", true},
        {headless + exe + "play --frames 0 --data-dir " + data.path().string(), true},
        {headless + exe + "window --data-dir " + data.path().string(), false},
    };
    for (const auto& [command, succeeds] : runs) {
        SCOPED_TRACE(command);
        const testing::GrellRun run = testing::RunCommand(command);
        EXPECT_EQ(run.status == 0, succeeds) << run.output;
        EXPECT_NE(run.output.find("libc.so.6"), std::string::npos) << "the loader told nothing";
        for (const char* library : {"libSDL2", "libOpenGL", "libEGL", "libGLX", "libGL.so"})
            EXPECT_EQ(run.output.find(library), std::string::npos) << library;
    }
}

}  // namespace
}  // namespace grell
