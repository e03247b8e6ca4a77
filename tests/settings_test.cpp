// SPDX-License-Identifier: GPL-2.0-or-later
// The BAX_ variables: what is taken, what is refused with a warning.

#include "host/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

struct Result {
    bax::Settings settings;
    std::vector<std::string> warnings;
};

Result Read(const std::map<std::string, std::string>& environment) {
    Result result;
    result.settings = bax::ReadSettings(
        [&](const char* name) -> const char* {
            const auto found = environment.find(name);
            return found == environment.end() ? nullptr : found->second.c_str();
        },
        result.warnings);
    return result;
}

TEST(Settings, NothingSetGivesTheDefaults) {
    const Result r = Read({});
    EXPECT_EQ(r.settings.scale, 2);
    EXPECT_FALSE(r.settings.fullScreen);
    EXPECT_FALSE(r.settings.fast);
    EXPECT_TRUE(r.warnings.empty());
}

TEST(Settings, Scale) {
    struct Case {
        const char* value;
        int scale;
        bool warned;
    };
    const Case cases[] = {
        {"1", 1, false},   {"2", 2, false},  {"5", 5, false},  {"8", 8, false},
        {" 3 ", 3, false}, {"", 2, false},   {"0", 2, true},   {"9", 2, true},
        {"-1", 2, true},   {"3x", 2, true},  {"2.5", 2, true}, {"big", 2, true},
        {"+4", 2, true},   {"99999999999", 2, true},
    };
    for (const Case& c : cases) {
        const Result r = Read({{"BAX_SCALE", c.value}});
        EXPECT_EQ(r.settings.scale, c.scale) << '"' << c.value << '"';
        ASSERT_EQ(r.warnings.size(), c.warned ? 1u : 0u) << '"' << c.value << '"';
        if (c.warned) {
            EXPECT_NE(r.warnings[0].find("BAX_SCALE"), std::string::npos);
        }
    }
}

TEST(Settings, Switches) {
    struct Case {
        const char* value;
        bool on;
        bool warned;
    };
    const Case cases[] = {
        {"1", true, false}, {"0", false, false}, {"", false, false}, {" 1", true, false},
        {"yes", false, true}, {"2", false, true}, {"10", false, true},
    };
    for (const char* name : {"BAX_FULLSCREEN", "BAX_FAST"}) {
        for (const Case& c : cases) {
            const Result r = Read({{name, c.value}});
            const bool on = std::string(name) == "BAX_FAST" ? r.settings.fast : r.settings.fullScreen;
            EXPECT_EQ(on, c.on) << name << "=\"" << c.value << '"';
            ASSERT_EQ(r.warnings.size(), c.warned ? 1u : 0u) << name << "=\"" << c.value << '"';
            if (c.warned) {
                EXPECT_NE(r.warnings[0].find(name), std::string::npos);
            }
        }
    }
}

TEST(Settings, EachBadValueIsReportedOnceAndTheRestStillCount) {
    const Result r = Read({{"BAX_SCALE", "12"}, {"BAX_FULLSCREEN", "1"}, {"BAX_FAST", "on"}});
    EXPECT_EQ(r.settings.scale, 2);
    EXPECT_TRUE(r.settings.fullScreen);
    EXPECT_FALSE(r.settings.fast);
    EXPECT_EQ(r.warnings.size(), 2u);
}

}  // namespace
