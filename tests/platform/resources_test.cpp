// Resources by path, scene list and scene switching.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/base/log.h"
#include "platform/core/document_file.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "support/temp_dir.h"

namespace grell {
namespace {

class Marker : public Component {
    GRELL_COMPONENT(Marker)
public:
    void OnSceneLoaded(int index) override { loads.push_back(index); }
    std::vector<int> loads;
};
GRELL_REGISTER(Marker, Component) {}

class ContentTest : public ::testing::Test {
protected:
    ContentTest() {
        dir.Write("scenes.json",
                  R"(["scenes/Menu.scene.json", "scenes/Forest.scene.json", "scenes/Broken.scene.json"])");
        dir.Write("scenes/Menu.scene.json", R"({"name": "Menu", "objects": [{"name": "MenuRoot"}]})");
        dir.Write("scenes/Forest.scene.json",
                  R"({"name": "Forest", "objects": [{"template": "Prefabs/Crate", "name": "Crate1"}]})");
        dir.Write("scenes/Broken.scene.json", "{not json");
        dir.Write("resources/Prefabs/Crate.template.json", R"({"name": "Crate", "children": [{"name": "Lid"}]})");
        dir.Write("resources/charactersData.asset.json", R"({"characters": [1, 2]})");
        dir.Write("resources/Texts/Welcome.txt", "Dobrodošli");
        dir.Write(
            "resources/media.json",
            R"({"textures": {"Table/Forest": {"width": 512, "height": 256}}, "audio": {"Audio/Shot": {"length": 0.4}}})");
    }
    testing::TempDir dir;
};

// A template or data asset read ahead loads as its file says, and the document read ahead is taken
// once; a broken one is refused at its load as without the read ahead, and a path with no such
// file reads nothing.
TEST_F(ContentTest, AResourceReadAheadLoadsAsItsFileSaidOnce) {
    dir.Write("resources/Broken.asset.json", "{not json");
    Engine engine({dir.path()});
    auto& resources = engine.resources();
    resources.Prefetch("CHARACTERSDATA");
    resources.Prefetch("Prefabs/Crate");
    resources.Prefetch("Broken");
    resources.Prefetch("Texts/Welcome");  // a text asset: nothing to parse
    resources.Prefetch("nothing/here");
    resources.Prefetch("charactersData");  // already being read
    auto data = resources.Load<DataAsset>("charactersData");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data()["characters"], Json::parse("[1, 2]"));
    EXPECT_EQ(resources.Load<DataAsset>("CharactersData"), data);  // one shared instance, as ever
    auto crate = resources.Load<Template>("Prefabs/Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->data()["name"], "Crate");
    EXPECT_EQ(resources.Load<TextAsset>("Texts/Welcome")->text(), "Dobrodošli");
    LogRecorder log;
    EXPECT_EQ(resources.Load<DataAsset>("Broken"), nullptr);
    EXPECT_TRUE(log.Contains("Resource Broken is unreadable", LogType::Error));
    // The document read ahead is taken once: a later load after an unload reads the file as it is.
    dir.Write("resources/charactersData.asset.json", R"({"characters": [3]})");
    resources.Unload("charactersData");
    EXPECT_EQ(resources.Load<DataAsset>("charactersData")->data()["characters"], Json::parse("[3]"));
    // Already loaded: nothing is read ahead again.
    resources.Prefetch("charactersData");
    dir.Write("resources/charactersData.asset.json", R"({"characters": [4]})");
    resources.Unload("charactersData");
    EXPECT_EQ(resources.Load<DataAsset>("charactersData")->data()["characters"], Json::parse("[4]"));
}

// A document read ahead with a binary copy expected comes from the copy when the copy was made from
// the file's text as it is; otherwise (missing, made from an older text, damaged) the text is
// parsed and the reason is logged. The scene's read ahead and a data asset's behave alike.
TEST_F(ContentTest, ADocumentReadAheadComesFromItsBinaryCopyOrElseFromItsText) {
    const std::string sceneText = R"({"name": "Menu", "objects": [{"name": "MenuRoot"}]})";
    const std::string assetText = R"({"characters": [1, 2]})";
    const std::filesystem::path scene = dir.path() / "scenes/Menu.scene.json";
    const std::filesystem::path asset = dir.path() / "resources/charactersData.asset.json";
    enum class Copy { InStep, Made, Missing, Older, Damaged };
    const struct {
        Copy copy;
        const char* problem;  // what the log says, or nothing
    } cases[] = {
        {Copy::InStep, nullptr},
        {Copy::Made, nullptr},
        {Copy::Missing, "is missing; "},
        {Copy::Older, "is unusable (made from another text); "},
        {Copy::Damaged, "is unusable (damaged); "},
    };
    for (const auto& [copy, problem] : cases) {
        SCOPED_TRACE(static_cast<int>(copy));
        for (const std::filesystem::path& file : {scene, asset}) {
            const std::string& text = file == scene ? sceneText : assetText;
            std::filesystem::remove(BinaryCopyPath(file));
            if (copy == Copy::InStep) {
                ASSERT_TRUE(WriteBinaryCopy(file));
            }
            // Made from this very text, holding another document: shows the copy is what is read.
            if (copy == Copy::Made)
                dir.Write(BinaryCopyPath(file).lexically_relative(dir.path()).string(),
                          MakeBinaryDocument(text, file == scene ? Json::parse(R"({"name": "Menu", "objects": [
                              {"name": "FromCopy"}]})")
                                                                 : Json::parse(R"({"characters": [9]})")));
            if (copy == Copy::Older) {
                dir.Write(file.lexically_relative(dir.path()).string(), text + " ");
                ASSERT_TRUE(WriteBinaryCopy(file));
                dir.Write(file.lexically_relative(dir.path()).string(), text);
            }
            if (copy == Copy::Damaged) {
                ASSERT_TRUE(WriteBinaryCopy(file));
                std::string bytes = testing::ReadFile(BinaryCopyPath(file));
                bytes.back() ^= 0x01;
                dir.Write(BinaryCopyPath(file).lexically_relative(dir.path()).string(), bytes);
            }
            EXPECT_EQ(CheckBinaryCopy(file).ok(), copy == Copy::InStep);
        }
        LogRecorder log;
        Engine engine({dir.path()});
        engine.PrefetchScene(0, BinaryCopy::Expected);
        engine.resources().Prefetch("charactersData", BinaryCopy::Expected);
        ASSERT_TRUE(engine.LoadSceneNow(0));
        auto data = engine.resources().Load<DataAsset>("charactersData");
        ASSERT_NE(data, nullptr);
        const bool fromCopy = copy == Copy::Made;
        EXPECT_EQ(engine.scene().Find("FromCopy") != nullptr, fromCopy);
        EXPECT_EQ(engine.scene().Find("MenuRoot") != nullptr, !fromCopy);
        EXPECT_EQ(data->data()["characters"], Json::parse(fromCopy ? "[9]" : "[1, 2]"));
        if (problem) {
            EXPECT_TRUE(log.ContainsTagged("scene", "Binary copy " + BinaryCopyPath(scene).string() + " " + problem +
                                                        "Menu.scene.json is parsed instead"));
            EXPECT_TRUE(log.Contains("Binary copy " + BinaryCopyPath(asset).string() + " " + problem +
                                         "charactersData.asset.json is parsed instead",
                                     LogType::Error));
        } else {
            EXPECT_TRUE(log.Records().empty());
        }
    }
    // Without a copy expected, none is looked for: nothing is logged.
    std::filesystem::remove(BinaryCopyPath(scene));
    LogRecorder log;
    Engine engine({dir.path()});
    engine.PrefetchScene(0);
    ASSERT_TRUE(engine.LoadSceneNow(0));
    EXPECT_NE(engine.scene().Find("MenuRoot"), nullptr);
    EXPECT_TRUE(log.Records().empty());
}

TEST_F(ContentTest, ResourcesAreCaseInsensitiveAndShared) {
    Engine engine({dir.path()});
    auto& resources = engine.resources();
    auto a = resources.Load<DataAsset>("charactersData");
    auto b = resources.Load<DataAsset>("CharactersData");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);  // one shared, mutable instance
    a->data()["changed"] = true;
    EXPECT_TRUE(resources.Load<DataAsset>("CHARACTERSDATA")->data()["changed"].get<bool>());

    LogRecorder log;
    EXPECT_EQ(resources.Load<DataAsset>("nothing/here"), nullptr);
    EXPECT_EQ(resources.Load<Template>("charactersData"), nullptr);  // wrong kind is a miss too
    EXPECT_TRUE(log.Records().empty());

    EXPECT_EQ(resources.Load<TextAsset>("texts/welcome")->text(), "Dobrodošli");
    auto texture = resources.Load<Texture>("table/forest");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 512);
    EXPECT_EQ(texture->name(), "Forest");
    EXPECT_FLOAT_EQ(resources.Load<AudioClip>("Audio/Shot")->length, 0.4f);
    EXPECT_EQ(resources.LoadAll<Template>("prefabs").size(), 1u);
}

// A load asked again answers as the first one did, also once resources were added or unloaded; a
// file that could not be read is read (and its error logged) again.
TEST_F(ContentTest, RepeatedLoadsFollowAddsAndUnloads) {
    dir.Write("resources/Deep.asset.json", std::string(300, '[') + std::string(300, ']'));
    Engine engine({dir.path()});
    auto& resources = engine.resources();
    for (int again = 0; again < 2; ++again) EXPECT_EQ(resources.Load<Texture>("Ranks/Gold"), nullptr);
    auto gold = std::make_shared<Texture>();
    resources.Add("Ranks/Gold", gold);
    EXPECT_EQ(resources.Load<Texture>("Ranks/Gold"), gold);
    EXPECT_EQ(resources.Load<Resource>("ranks/gold"), gold);
    resources.Unload("ranks/GOLD");
    EXPECT_EQ(resources.Load<Texture>("Ranks/Gold"), nullptr);

    auto data = resources.Load<DataAsset>("charactersData");
    EXPECT_EQ(resources.Load<DataAsset>("charactersData"), data);
    resources.UnloadAll();
    EXPECT_NE(resources.Load<DataAsset>("charactersData"), data);  // made afresh

    LogRecorder log;
    for (int again = 0; again < 2; ++again) EXPECT_EQ(resources.Load<DataAsset>("Deep"), nullptr);
    const auto& records = log.Records();
    EXPECT_EQ(std::count_if(records.begin(), records.end(),
                            [](const LogRecord& r) { return r.message.find("Resource Deep is unreadable") == 0; }),
              2);
}

// Damaged content: a meta member of another type gives its default with an error naming the
// resource, an asset nested too deep is unreadable, and a template that holds itself stops.
TEST_F(ContentTest, DamagedContentGivesErrorsAndDefaults) {
    dir.Write("resources/media.json",
              R"({"textures": {"T": {"width": "wide", "height": 2}},
                  "audio": {"A": {"length": [1]}, "B": 3, "Out": {"length": 1, "file": "../../etc/passwd"},
                            "Abs": {"length": 1, "file": "/etc/passwd"}, "In": {"length": 1, "file": "Audio/In.wav"}},
                  "materials": {"M": {"shader": 7}, "Red": {"color": [1, 0, 0]}, "Odd": {"color": "red"}},
                  "sprites": ["S"]})");
    dir.Write("scenes.json", R"(["scenes/Menu.scene.json", 7, "scenes/Forest.scene.json"])");
    dir.Write("resources/Deep.asset.json", std::string(300, '[') + std::string(300, ']'));
    dir.Write("resources/Prefabs/Loop.template.json",
              R"({"name": "Loop", "children": [{"template": "Prefabs/Loop"}]})");
    LogRecorder log;
    Engine engine({dir.path()});
    EXPECT_TRUE(log.Contains("audio \"B\" is not an object", LogType::Error));
    EXPECT_TRUE(log.Contains("Resource list media.json: \"sprites\" is not an object; it is left out", LogType::Error));
    EXPECT_TRUE(log.Contains("scenes.json: entry 1 is not a text; it is left out", LogType::Error));
    EXPECT_EQ(engine.sceneCount(), 2);
    EXPECT_EQ(engine.SceneName(1), "Forest");
    auto& resources = engine.resources();
    auto texture = resources.Load<Texture>("T");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 0);
    EXPECT_EQ(texture->height, 2);
    EXPECT_TRUE(log.Contains("Resource T: \"width\" has the wrong type", LogType::Error));
    EXPECT_FLOAT_EQ(resources.Load<AudioClip>("A")->length, 0.0f);
    EXPECT_EQ(resources.Load<Material>("M")->shader, "");
    EXPECT_EQ(resources.Load<AudioClip>("B"), nullptr);
    // A material's colour; a clip's sound file, which stays inside the resource folder.
    EXPECT_EQ(resources.Load<Material>("Red")->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(resources.Load<Material>("Odd")->color, Color::White);
    EXPECT_TRUE(log.Contains("Resource Odd: \"color\" is not three or four numbers", LogType::Error));
    EXPECT_TRUE(resources.Load<AudioClip>("Out")->file.empty());
    EXPECT_TRUE(resources.Load<AudioClip>("Abs")->file.empty());
    EXPECT_TRUE(
        log.Contains("Resource Out: the file \"../../etc/passwd\" is outside the resource folder", LogType::Error));
    EXPECT_FLOAT_EQ(resources.Load<AudioClip>("Out")->length, 1.0f);
    EXPECT_EQ(resources.Load<AudioClip>("In")->file, dir.path() / "resources" / "Audio/In.wav");

    EXPECT_EQ(resources.Load<DataAsset>("Deep"), nullptr);
    EXPECT_TRUE(log.Contains("Resource Deep is unreadable", LogType::Error));

    auto loop = resources.Load<Template>("Prefabs/Loop");
    ASSERT_NE(loop, nullptr);
    GameObject* made = Instantiate(*loop, Vector3(0, 0, 0), Quaternion(1, 0, 0, 0), nullptr, {});
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(log.Contains("nested deeper than", LogType::Error));
}

TEST_F(ContentTest, ScenesLoadByIndexAndTheLastRequestWins) {
    Engine engine({dir.path()});
    EXPECT_EQ(engine.sceneCount(), 3);
    ASSERT_TRUE(engine.LoadSceneNow(0));
    EXPECT_EQ(engine.activeSceneName(), "Menu");
    GameObject* kept = engine.scene().CreateObject("Kept");
    auto* marker = kept->AddComponent<Marker>();
    engine.scene().KeepAcrossLoads(*kept);

    engine.LoadScene(0);
    engine.LoadScene(1);  // same frame: this one wins
    EXPECT_EQ(engine.activeSceneIndex(), 0);
    engine.Step();
    EXPECT_EQ(engine.activeSceneIndex(), 1);
    EXPECT_EQ(marker->loads, (std::vector<int>{1}));
    EXPECT_EQ(engine.scene().Find("MenuRoot"), nullptr);
    GameObject* crate = engine.scene().Find("Crate1");
    ASSERT_NE(crate, nullptr);
    EXPECT_NE(crate->transform().Find("Lid"), nullptr);
    EXPECT_EQ(engine.scene().Find("Kept"), kept);
}

TEST_F(ContentTest, AsyncLoadReportsProgressAndCanBeAwaited) {
    Engine engine({dir.path()});
    engine.LoadSceneNow(0);
    auto op = engine.LoadSceneAsync(1);
    EXPECT_FALSE(op->isDone);
    // The progress rises frame by frame up to 0.9 while the old scene runs on.
    float last = 0;
    for (int frame = 0; frame < engine.asyncLoadFrames(); ++frame) {
        engine.Step();
        EXPECT_GT(op->progress, last);
        EXPECT_LE(op->progress, 0.9f + 1e-6f);
        EXPECT_FALSE(op->isDone);
        EXPECT_EQ(engine.activeSceneName(), "Menu");
        last = op->progress;
    }
    EXPECT_FLOAT_EQ(last, 0.9f);
    engine.Step();
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(engine.activeSceneName(), "Forest");
}

TEST_F(ContentTest, MissingOrBrokenScenesAreErrors) {
    Engine engine({dir.path()});
    engine.LoadSceneNow(0);
    LogRecorder log;
    EXPECT_FALSE(engine.LoadSceneNow(7));
    EXPECT_FALSE(engine.LoadSceneNow(2));
    EXPECT_EQ(engine.activeSceneName(), "Menu");
    EXPECT_EQ(log.Count(LogType::Error), 2u);
}

}  // namespace
}  // namespace grell
