// Sizes and resource ids of the artwork's density variants, as the editor
// computes them and as the committed resource lists name them.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>

#include "framework/editor/DrelDensity.h"

namespace {
// Worked: 23 * 1.5 = 34.5 rounds to 35, 31 * 1.25 = 38.75 to 39, and 5 * 1.1 to 6; 7 * 0.01 still
// gives 1 pixel, while a zero length, NaN or a negative scale gives 0.
TEST(DrelDensity, LengthsRoundHalvesUpAndScalesPickTheNextLargerSet) {
    struct Case {
        int length;
        float scale;
        int pixels;
    };
    for (const Case& c : {Case{23, 1.5f, 35},
                          {790, 1.5f, 1185},
                          {1, 1.5f, 2},
                          {31, 1.25f, 39},
                          {5, 1.1f, 6},
                          {350, 3.0f, 1050},
                          {7, 0.01f, 1},
                          {0, 2.0f, 0},
                          {10, NAN, 0},
                          {10, -1.0f, 0}})
        EXPECT_EQ(vexil::DrelScaledLength(c.length, c.scale), c.pixels)
            << c.length << " " << c.scale;
    // The chosen set is the smallest of 1, 1.5 and 2 that reaches the scale; above 2 it stays at
    // 2, and below 1 or NaN it is 1.
    for (const auto& c : {std::pair{1.0f, 1.0f},
                          {1.01f, 1.5f},
                          {1.5f, 1.5f},
                          {1.51f, 2.0f},
                          {2.0f, 2.0f},
                          {3.0f, 2.0f},
                          {0.5f, 1.0f},
                          {NAN, 1.0f}})
        EXPECT_EQ(vexil::DrelSourceDensity(c.first), c.second) << c.first;
}

// Reads id and file name pairs until extraction fails; a file that cannot be opened yields an
// empty map, and a repeated id keeps its last name.
std::map<int, std::string> ReadList(const std::string& path) {
    std::map<int, std::string> entries;
    std::ifstream in(path);
    int id;
    std::string file;
    while (in >> id >> file) entries[id] = file;
    return entries;
}

TEST(DrelDensity, EveryListedImageIsFoundAtEveryDensity) {
    // 150% adds 15000 to the id, 200% adds 20000, and 100% keeps it; other densities, id 0, a
    // negative id and 5000 give -1.
    EXPECT_EQ(vexil::DrelDensityResourceId(101, 100), 101);
    EXPECT_EQ(vexil::DrelDensityResourceId(101, 150), 15101);
    EXPECT_EQ(vexil::DrelDensityResourceId(130, 200), 20130);
    for (const auto& bad : {std::pair{101, 125}, {101, 0}, {0, 150}, {5000, 200}, {-3, 100}})
        EXPECT_EQ(vexil::DrelDensityResourceId(bad.first, bad.second), -1);

    // The generator's lists follow the same rule: each 1x image has its
    // variant under the mapped id, named with the density's tag.
    for (const char* product : {"quorvex", "quorvex_phaser", "quorvex_chorus", "quorvex_drive"}) {
        // QUORVEX_SOURCE_DIR has to be defined for the build as the tree's root, so the committed
        // lists are read in place.
        const std::string folder =
            std::string(QUORVEX_SOURCE_DIR) + "/products/" + product + "/resources/";
        const auto base = ReadList(folder + "resources.txt");
        ASSERT_FALSE(base.empty()) << product;
        for (const auto& [percent, tag] : {std::pair{150, "@1.5x"}, {200, "@2x"}}) {
            const auto dense = ReadList(folder + "resources" + tag + ".txt");
            // Equal sizes, together with every base id being found, mean the dense list holds no
            // entries beyond the mapped ones.
            EXPECT_EQ(dense.size(), base.size()) << product << tag;
            for (const auto& [id, file] : base) {
                const auto it = dense.find(vexil::DrelDensityResourceId(id, percent));
                ASSERT_NE(it, dense.end()) << product << " " << id << tag;
                EXPECT_EQ(it->second, file.substr(0, file.size() - 4) + tag + ".png");
            }
        }
    }
}
}  // namespace
