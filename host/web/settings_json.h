// SPDX-License-Identifier: GPL-2.0-or-later
// The settings a player may change in the page's Options, as the page reads
// them: the core's settings table as JSON, so that a setting added to the
// table is in the page's Options with nothing else written for it.
#pragma once

#include "host/core/settings.h"

#include <span>
#include <string>

namespace bax {

// The settings of `table` that have a label, in its order, as a JSON array,
// their labels and sentences in English, as the catalogue has them:
//   [{"name":"volume","label":"Volume","about":"...","flag":false,
//     "low":0,"high":100,"default":100}, ...,
//    {"name":"language","label":"Language","about":"...",
//     "choices":[["en","English"],["ja","日本語"]],"default":""}]
std::string MenuSettingsJson(std::span<const SettingInfo> table = AllSettings());

}  // namespace bax
