/*
 * Builds the shop's UI trees as JSON in memory, writes them to disk and adds shop parts to
 * existing canvases. The helpers stack up: components come from Comp, objects from Obj, and
 * labels, buttons, sliders and rows combine the two before the Make functions assemble whole
 * templates. Behaviour enters only as component class names and as click calls or references given
 * by path from the template's root, so renaming or moving an object means changing its paths too.
 * MakeShopContent pairs the results with file names and WriteShopContent saves them, while the two
 * Add functions edit the caller's canvas in place and write no file.
 */
#include "progression/shop_content.h"

#include "data/content_generator.h"
#include "progression/progression_names.h"

namespace grell {

namespace Names = ProgressionNames;

namespace {

// The "fields" key is left out when there is nothing to set, so Comp("UiImage") gives just
// {"class": "UiImage"}.
Json Comp(std::string_view className, Json fields = Json::object()) {
    Json c{{"class", className}};
    if (!fields.empty()) c["fields"] = std::move(fields);
    return c;
}

// A rectangle anchored at one point of its parent.
Json Rect(float ax, float ay, float x, float y, float w, float h) {
    // Both anchors are the same point, so sizeDelta is the full size and (x, y) the offset from
    // that point. Rect(0.5f, 1, 0, -40, 400, 50) is a 400 x 50 box hung 40 below the middle of the
    // parent's top edge.
    return Comp(
        "UiRect",
        Json{{"anchorMin", {ax, ay}}, {"anchorMax", {ax, ay}}, {"anchoredPosition", {x, y}}, {"sizeDelta", {w, h}}});
}

// A rectangle that covers its parent.
Json Cover() {
    // With the anchors on opposite corners, sizeDelta is added to the parent's size, so 0 x 0
    // means exactly as large as the parent.
    return Comp("UiRect", Json{{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}});
}

// A leaf object gets no "children" key at all, so code that adds children later must not assume
// that the array exists; NodeAt looks it up with find for this reason.
Json Obj(std::string_view name, Json components, Json children = Json::array()) {
    Json o{{"name", name}, {"components", std::move(components)}};
    if (!children.empty()) o["children"] = std::move(children);
    return o;
}

// richText is written only when asked for; in this code the boost description is the one label
// that turns it on.
Json Text(std::string_view text, int fontSize, bool rich = false) {
    Json fields{{"text", text}, {"fontSize", fontSize}};
    if (rich) fields["richText"] = true;
    return Comp("UiText", std::move(fields));
}

// The rectangle goes first and the text second, and the label has no children.
Json Label(std::string_view name, Json rect, std::string_view text, int fontSize, bool rich = false) {
    return Obj(name, Json::array({std::move(rect), Text(text, fontSize, rich)}));
}

// A call made by a click: `method` of `component` on the object at `target` (a path from the
// template's root, "." the root).
Json Call(std::string_view target, std::string_view component, std::string_view method) {
    // The target is written as a {"ref": path} object, the same form the component fields below
    // use for their references. With an empty component name the key is dropped, which is the
    // shape HideCall writes for SetActive, a method of the object itself.
    Json call{{"target", {{"ref", target}}}, {"method", method}};
    if (!component.empty()) call["component"] = component;
    return call;
}

// Hides the object at `target`.
Json HideCall(std::string_view target) {
    // The argument list holds the single value false, so the click switches the target off.
    return Json{{"target", {{"ref", target}}}, {"method", "SetActive"}, {"args", Json::array({false})}};
}

// Makes a clickable image whose caption is a child object named kBtnBuyText, whatever the button
// is for. Empty `calls` leave out onClick, for buttons that are bound at run time, such as the
// prize panel's "Next". `extra` components are appended after the rectangle, image and button,
// which lets a button carry the component its own click calls.
Json Button(std::string_view name, Json rect, Json calls, std::string_view caption, Json extra = Json::array()) {
    Json click = calls.empty() ? Comp("UiButton") : Comp("UiButton", Json{{"onClick", std::move(calls)}});
    Json components = Json::array({std::move(rect), Comp("UiImage"), std::move(click)});
    // The elements are moved out of the by-value parameter, so the caller's array is untouched.
    for (auto& c : extra) components.push_back(std::move(c));
    return Obj(name, std::move(components),
               Json::array({Obj(Names::kBtnBuyText, Json::array({Cover(), Text(caption, 28)}))}));
}

// Not interactable: the slider serves as a progress bar that the player cannot drag.
Json Slider(std::string_view name, Json rect) {
    return Obj(name, Json::array({std::move(rect), Comp("UiImage"), Comp("UiSlider", Json{{"interactable", false}})}));
}

// A panel holding one label that covers it.
Json Row(std::string_view panel, std::string_view label, float y) {
    // The label starts empty and fills a 400 x 32 panel hung from the parent's top. The gun card
    // places its rows 35 apart (-340, -375, -410), which leaves a gap of 3 between them.
    return Obj(panel, Json::array({Rect(0.5f, 1, 0, y, 400, 32)}), Json::array({Label(label, Cover(), "", 24)}));
}

// The node at a path of names below `root`; none when a name is missing.
Json* NodeAt(Json& root, std::string_view path) {
    // Takes one name off the path per turn: "pnlShop/ScrollerGunsContainer/ScrollerGuns" is
    // matched in three steps, each among the direct children of the node found before. An empty
    // path gives `root` itself. If siblings share a name, the last one wins, because the scan does
    // not stop at a match. The returned pointer goes into the tree, so adding to a children array
    // on the way to it can leave it dangling.
    Json* at = &root;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        Json* next = nullptr;
        if (auto children = at->find("children"); children != at->end())
            for (Json& child : *children)
                if (child.value("name", "") == name) next = &child;
        if (!next) return nullptr;
        at = next;
    }
    return at;
}

// Returns the first component of that class, where NodeAt takes the last match. The pointer is
// good only until the node's component array grows.
Json* ComponentOf(Json& node, std::string_view className) {
    for (Json& c : node["components"])
        if (c.value("class", "") == className) return &c;
    return nullptr;
}

}  // namespace

// A canvas lacking one of these nodes is accepted: the part concerned is skipped without an error.
// The function only appends, so a second call on the same canvas would add the layout, the module
// and the scroll view again.
void AddGunListToCanvas(Json& canvas) {
    constexpr std::string_view kList = "pnlShop/ScrollerGunsContainer/ScrollerGuns";
    if (Json* list = NodeAt(canvas, kList)) {
        // Must come before the push_backs below, which may reallocate the array that `rect` points
        // into. The fields are replaced as a whole, so nothing the canvas had set on this
        // rectangle survives. The new anchors pin it to the container's left edge at full height,
        // starting one card wide.
        if (Json* rect = ComponentOf(*list, "UiRect"))
            (*rect)["fields"] = Json{{"anchorMin", {0, 0}},
                                     {"anchorMax", {0, 1}},
                                     {"pivot", {0, 0.5f}},
                                     {"anchoredPosition", {0, 0}},
                                     {"sizeDelta", {kGunCardWidth, 0}}};
        list->at("components")
            .push_back(Comp("UiGridLayout", Json{{"cellSize", {kGunCardWidth, kGunCardHeight}},
                                                 {"spacing", {kGunCardSpacing, 0}},
                                                 {"padding", {kGunCardSpacing, kGunCardSpacing, 30, 30}},
                                                 {"constraint", 2},
                                                 {"constraintCount", 1}}));
        list->at("components").push_back(Comp(Names::kSetGunsModuleClass));
    }
    // The list's own component hands its rectangle to the scroll list (the canvas carries no
    // references, so it also works as a scene's own objects).
    if (Json* container = NodeAt(canvas, "pnlShop/ScrollerGunsContainer"))
        container->at("components").push_back(Comp("UiScrollView", Json{{"horizontal", true}, {"vertical", false}}));
}

// When the canvas has a "pnlShop", it must already hold a children array, since `at` does not
// create one.
void AddShopToHudCanvas(Json& canvas) {
    AddGunListToCanvas(canvas);
    // The shop binds the buttons of its purchases itself (Shop::BindMatchButtons).
    if (Json* shop = NodeAt(canvas, "pnlShop"))
        shop->at("children")
            .push_back(Button(Names::kBtnFullAmmoAll, Rect(0.5f, 0, -500, 60, 300, 90), Json::array(), "Full ammo"));
}

// The Gun component sits on the root, which is why the buttons here call ".". The Gun finds its
// parts by name, so the child names are part of its contract.
Json MakeGunCardTemplate() {
    const std::string root = "ModelGun";
    Json boost = Obj(Names::kPnlBoost, Json::array({Cover(), Comp("UiImage")}),
                     Json::array({Label(Names::kLblDescription, Rect(0.5f, 1, 0, -170, 400, 300), "", 26, true),
                                  Button(Names::kBtnYes, Rect(0.5f, 0, -100, 70, 170, 70),
                                         Json::array({Call(".", Names::kGunClass, "clickBoostYes")}), "Yes"),
                                  Button(Names::kBtnNo, Rect(0.5f, 0, 100, 70, 170, 70),
                                         Json::array({Call(".", Names::kGunClass, "clickBoostNo")}), "No")}));
    // The boost offer covers the whole card, so it starts switched off until it is wanted.
    boost["active"] = false;
    // Both bars share one rectangle and therefore lie exactly on top of each other, with the label
    // below them in the 50 high panel.
    Json experience = Obj(Names::kPnlExperience, Json::array({Rect(0.5f, 1, 0, -495, 400, 50)}),
                          Json::array({Slider("slExperience", Rect(0.5f, 1, 0, -12, 380, 20)),
                                       Slider("slExperienceMax", Rect(0.5f, 1, 0, -12, 380, 20)),
                                       Label("lblExperience", Rect(0.5f, 0, 0, 12, 380, 24), "", 22)}));
    Json children = Json::array({
        Label(Names::kLblName, Rect(0.5f, 1, 0, -40, 400, 50), "", 34),
        Label(Names::kLblLevel, Rect(0.5f, 1, 0, -85, 400, 36), "", 26),
        Obj(Names::kModelSprite, Json::array({Rect(0.5f, 1, 0, -190, 300, 150), Comp("UiRawImage")})),
        Obj(Names::kModelParent, Json::array({Rect(0.5f, 1, 0, -190, 10, 10)})),
        Label(Names::kLblDesc, Rect(0.5f, 1, 0, -290, 400, 50), "", 22),
        Row("pnlFireRate", "lblFirerate", -340),
        Row("pnlBullets", "lblBullets", -375),
        Row("pnlDamage", "lblDamage", -410),
        Slider(Names::kSpnlUpgrades, Rect(0.5f, 1, 0, -450, 380, 24)),
        experience,
        Label(Names::kTxtBoostTime, Rect(0.5f, 1, -100, -550, 200, 36), "", 24),
        Button(Names::kBtnBoost, Rect(0.5f, 1, 110, -550, 170, 50),
               Json::array({Call(".", Names::kGunClass, "clickBoost")}), "Boost"),
        Label(Names::kLblPrice, Rect(0.5f, 0, 0, 110, 200, 36), "", 28),
        Button(Names::kBtnBuy, Rect(0.5f, 0, 0, 50, 260, 70), Json::array({Call(".", Names::kGunClass, "OnClick")}),
               "Buy"),
        boost,
    });
    return Obj(
        root,
        Json::array({Rect(0.5f, 0.5f, 0, 0, kGunCardWidth, kGunCardHeight), Comp("UiImage"), Comp(Names::kGunClass)}),
        std::move(children));
}

// The chest buttons are direct children of the root, so a button's name is also its path, and each
// button calls the chest component it carries itself. The prize card's references are spelled out
// as "pnlChestPrize/GunCard/..." while the objects are named through constants; the two must stay
// in step.
Json MakeChestStripTemplate() {
    auto chest = [](std::string_view button, float x) {
        return Button(button, Rect(0.5f, 0.5f, x, -60, 260, 90),
                      Json::array({Call(button, Names::kChestItemClass, "btnClicked")}), "",
                      Json::array({Comp(Names::kChestItemClass)}));
    };
    // Nests side, position and "Model" objects, with the animation on the innermost one. Nothing
    // plays on load, because playAutomatically is off.
    auto model = [](std::string_view side, std::string_view pos, float x) {
        Json animation =
            Comp("Animation", Json{{"clips", Names::kChestClips}, {"clip", ""}, {"playAutomatically", false}});
        return Obj(side, Json::array({Rect(0.5f, 0.5f, x, 60, 200, 140)}),
                   Json::array({Obj(pos, Json::array({Cover()}),
                                    Json::array({Obj("Model", Json::array({Cover(), Comp("UiImage"), animation}))}))}));
    };
    // The prize card stands on the panel's foot, rising above the strip so that the whole card is on
    // the screen; its click closes it.
    Json card = Obj(
        Names::kPrizeCard,
        Json::array(
            {Rect(0.5f, 0, 0, 340, 500, 640), Comp("UiImage"),
             Comp("UiButton", Json{{"onClick", Json::array({Call("pnlChestPrize/GunCard", Names::kGunCardClass,
                                                                 "AddExpOnClick")})}}),
             Comp(Names::kGunCardClass, Json{{"ctrl", {{"ref", Names::kChestPrizePanel}}},
                                             {"lblCardName", {{"ref", "pnlChestPrize/GunCard/lblCardName"}}},
                                             {"sprCardImage", {{"ref", "pnlChestPrize/GunCard/sprCardImage"}}},
                                             {"lblRandomXP", {{"ref", "pnlChestPrize/GunCard/lblRandomXP"}}}})}),
        Json::array({Label(Names::kLblCardName, Rect(0.5f, 1, 0, -50, 460, 60), "", 36),
                     Obj(Names::kSprCardImage, Json::array({Rect(0.5f, 0.5f, 0, 20, 360, 300), Comp("UiRawImage")})),
                     Label(Names::kLblRandomXP, Rect(0.5f, 0, 0, 70, 460, 60), "", 32)}));
    // The next card (the menu binds it to its prize sequence).
    Json next = Button(Names::kPrizeNextButton, Rect(1, 0, -130, 60, 220, 80), Json::array(), "Next");
    // The panel covers the strip and stays inactive until there is a prize to show.
    Json prizes = Obj(Names::kChestPrizePanel, Json::array({Cover(), Comp("UiImage")}), Json::array({card, next}));
    prizes["active"] = false;
    Json models = Obj("Chest", Json::array({Cover()}),
                      Json::array({model("ChestLeft", "ChestPos1", -160), model("ChestRight", "ChestPos2", 160)}));
    return Obj(
        Names::kChestStrip, Json::array({Rect(0.5f, 0, 0, 170, 700, 300)}),
        Json::array({models, chest(Names::kSilverChestButton, -160), chest(Names::kGoldChestButton, 160), prizes}));
}

// Both buttons make the same two calls, first ModalDialogShop's OnClick and then hiding the root;
// only the `yes` flag tells them apart. panelShop is not set here, and ConfirmDialogShop::SetGun
// copes with that by skipping an unset panel.
Json MakeConfirmDialogTemplate() {
    auto answer = [](std::string_view name, bool yes, float x) {
        return Button(name, Rect(0.5f, 0, x, 80, 220, 80),
                      Json::array({Call(name, "ModalDialogShop", "OnClick"), HideCall(".")}), yes ? "Yes" : "No",
                      Json::array({Comp("ModalDialogShop", Json{{"yes", yes}, {"confirm", {{"ref", "."}}}})}));
    };
    return Obj("pnlConfirmShop",
               Json::array({Rect(0.5f, 0.5f, 0, 0, 800, 420), Comp("UiImage"),
                            Comp("ConfirmDialogShop", Json{{"label", {{"ref", Names::kConfirmLabel}}}})}),
               Json::array({Label(Names::kConfirmLabel, Rect(0.5f, 1, 0, -120, 740, 180), "", 32),
                            answer(Names::kBtnYes, true, -140), answer(Names::kBtnNo, false, 140)}));
}

// Both clips play once and do not loop, Locked for 0.5 and Open for 1.0.
Json MakeChestClips() {
    return Json{{"clips", Json::array({Json{{"name", Names::kLockedClip}, {"length", 0.5}, {"wrap", "once"}},
                                       Json{{"name", Names::kOpenClip}, {"length", 1.0}, {"wrap", "once"}}})}};
}

// kChestClips names the file here and is also what the chest models' Animation refers to, so
// sharing the constant keeps the two matched.
std::vector<std::pair<std::string, Json>> MakeShopContent() {
    return {
        {std::string(Names::kGunCardTemplate) + ".template.json", MakeGunCardTemplate()},
        {std::string(Names::kChestStripTemplate) + ".template.json", MakeChestStripTemplate()},
        {std::string(Names::kConfirmDialogTemplate) + ".template.json", MakeConfirmDialogTemplate()},
        {std::string(Names::kChestClips) + ".asset.json", MakeChestClips()},
    };
}

// Stops at the first file that fails and returns its status. Files written before it stay on disk:
// if the third fails, the first two are new and the fourth is not attempted.
Status WriteShopContent(const std::filesystem::path& resourcesDir) {
    for (const auto& [path, json] : MakeShopContent())
        if (Status s = WriteContentFile(resourcesDir / path, AssetText(json)); !s) return s;
    return {};
}

}  // namespace grell
