// The bomb record: the text one machine writes for a throw and how the others read it.
#include <gtest/gtest.h>

#include <cmath>

#include "combat/bomb_record.h"

namespace grell {
namespace {

TEST(BombRecordTest, WritesTheKeysInOrderWithoutWhitespace) {
    BombRecord egg;
    egg.position = {12.5f, 1.25f, -3};
    egg.rotation = {0, 90, 0};
    egg.type = 17;
    egg.indexForEggMaterial = 2;
    EXPECT_EQ(WriteBombRecord(egg),
              R"({"posX":12.5,"posY":1.25,"posZ":-3,"rotX":0,"rotY":90,"rotZ":0,"type":17,"indexForEggMaterial":2})");

    BombRecord star;
    star.type = 0;
    star.damage = 35;  // the thrower's damage goes last; an index of -1 is left out
    EXPECT_EQ(WriteBombRecord(star), R"({"posX":0,"posY":0,"posZ":0,"rotX":0,"rotY":0,"rotZ":0,"type":0,"damage":35})");

    // Seven digits where they read back, nine where they do not.
    BombRecord fine;
    fine.position = {std::nextafter(1.0f, 2.0f), 0.1f, 359.99f};
    const std::string text = WriteBombRecord(fine);
    EXPECT_NE(text.find(R"("posX":1.00000012,"posY":0.1,"posZ":359.99,)"), std::string::npos) << text;
    auto back = ReadBombRecord(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->position.x, std::nextafter(1.0f, 2.0f));
    EXPECT_EQ(back->position.z, 359.99f);

    // Very small and very large values come out in exponent form, always with a point: without
    // one the reader would take them for integers and read 0.
    BombRecord far;
    far.position = {1e-5f, 5e30f, -1.5e-7f};
    far.rotation = {1e7f, 0, 0};
    const std::string farText = WriteBombRecord(far);
    EXPECT_NE(farText.find(R"("posX":1.0E-05,"posY":5.0E+30,"posZ":-1.5E-07,"rotX":1.0E+07,)"), std::string::npos)
        << farText;
    auto farBack = ReadBombRecord(farText);
    ASSERT_TRUE(farBack);
    EXPECT_EQ(farBack->position, far.position);
    EXPECT_EQ(farBack->rotation, far.rotation);
}

TEST(BombRecordTest, ReadsNumbersByThePointRule) {
    struct Case {
        const char* text;
        Vector3 position;
        int type;
        int egg;
    };
    const Case cases[] = {
        // Everything missing: zeros, kind 0, no egg material.
        {R"({})", {0, 0, 0}, 0, -1},
        // Whole numbers are 64-bit integers; a point makes a double.
        {R"({"posX":3,"posY":-2.5,"posZ":1e2,"type":17.0,"indexForEggMaterial":4})", {3, -2.5f, 0}, 17, 4},
        // An exponent form without point is not a plain integer: it reads 0.
        {R"({"posX":1E-05,"posY":1.5E+01,"type":20})", {0, 15, 0}, 20, -1},
        // Integers beyond 64 bits read 0; other keys and nested values are ignored.
        {R"({"posZ":99999999999999999999,"who":{"posX":7},"list":[1,2],"type":5,"note":"x"})", {0, 0, 0}, 5, -1},
    };
    for (const Case& c : cases) {
        auto r = ReadBombRecord(c.text);
        ASSERT_TRUE(r) << c.text;
        EXPECT_EQ(r->position, c.position) << c.text;
        EXPECT_EQ(r->type, c.type) << c.text;
        EXPECT_EQ(r->indexForEggMaterial, c.egg) << c.text;
    }
    auto withDamage = ReadBombRecord(R"({"type":18,"damage":60})");
    ASSERT_TRUE(withDamage);
    EXPECT_EQ(withDamage->damage, 60);
}

TEST(BombRecordTest, RefusesWhatIsNotARecord) {
    for (const char* text : {"", "[1,2]", "17", R"("posX")", R"({"posX":1,)", R"({"posX":"1"})", R"({"type":null})",
                             R"({"rotY":1.0e300})", R"({"posX":1} trailing)"}) {
        std::string problem;
        EXPECT_FALSE(ReadBombRecord(text, &problem)) << text;
        EXPECT_FALSE(problem.empty()) << text;
    }
}

}  // namespace
}  // namespace grell
