// SPDX-License-Identifier: GPL-2.0-or-later
// The core's settings table as the page's Options read it: only the
// settings a menu shows, each with its range and default, in JSON that
// stays JSON whatever the texts hold.

#include "host/web/settings_json.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingsJson, TheMenusSettingsWithTheirRangesAndDefaults) {
    const bax::SettingInfo table[] = {
        {"scale", &bax::Settings::scale, nullptr, 1, 8, "the window's own", nullptr, nullptr},
        {"hold", nullptr, &bax::Settings::hold, 0, 1, "held", "Hold \"it\"", "Back\\slash,\ttab\nand ünïcode."},
        {"volume", &bax::Settings::volume, nullptr, 0, 100, "loud", "Volume", nullptr},
    };
    EXPECT_EQ(bax::MenuSettingsJson(table),
              "[{\"name\":\"hold\",\"label\":\"Hold \\\"it\\\"\",\"about\":\"Back\\\\slash,\\u0009tab\\u000aand "
              "ünïcode.\",\"flag\":true,\"low\":0,\"high\":1,\"default\":0},"
              "{\"name\":\"volume\",\"label\":\"Volume\",\"about\":\"\",\"flag\":false,\"low\":0,\"high\":100,"
              "\"default\":100}]");
}

}  // namespace
