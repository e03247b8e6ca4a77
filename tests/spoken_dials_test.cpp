// SPDX-License-Identifier: GPL-2.0-or-later
// The dials spoken for a player who cannot see the screen, as the host core
// decides them: what is said after each key, never over the click's tones,
// cut short by the next key; and what the core tells of the run besides
// (the clicks as they begin, the turns and the time when the lock opens).

#include "game/lock.h"
#include "host/core/host_core.h"
#include "host/core/phrases.h"
#include "host/core/run_state.h"
#include "host/core/texts.h"
#include "pc98/tones.h"
#include "support/fake_front_end.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bax::Key;

const std::vector<std::string> kPractice = {"1234"};

bax::Settings Speaking(bool speak = true) {
    bax::Settings settings;
    settings.fast = true;
    settings.speak = speak;
    return settings;
}

// The texts said, in order, leaving out the cuts.
std::vector<std::string> Texts(const std::vector<FakeFrontEnd::Said>& said) {
    std::vector<std::string> texts;
    for (const auto& one : said)
        if (!one.text.empty()) texts.push_back(one.text);
    return texts;
}
std::vector<std::string> Texts(const FakeFrontEnd& front) { return Texts(front.said); }

// What a practice game says, from the first view to the open lock, in
// `language`: the texts and the cuts, with when each came.
std::vector<FakeFrontEnd::Said> PracticeGameSaid(const char* language = "en") {
    bax::UseLanguage(language);
    FakeFrontEnd front(Speaking());
    const Key keys[] = {Key::kLeft, Key::kDown,  Key::kRight, Key::kDown, Key::kRight,
                        Key::kDown, Key::kRight, Key::kRight, Key::kDown};
    double at = 1.0;
    for (Key key : keys) front.KeyAt(at += 0.5, key);
    EXPECT_EQ(RunUntilEnd([] { RunProgram(kPractice); }), 0);
    bax::UseLanguage("en");
    return front.said;
}

TEST(SpokenDials, APracticeGameFromTheFirstViewToTheOpenLock) {
    EXPECT_EQ(Texts(PracticeGameSaid()), (std::vector<std::string>{
                                             "Dials 2 3 4 5, dial 1 picked",
                                             "Dial 1, 2",  // left on dial 1 stays there, and says so
                                             "1",
                                             "Dial 2, 3",
                                             "2",
                                             "Dial 3, 4",
                                             "3",
                                             "Dial 4, 5",
                                             "Dial 4, 5",
                                             "Open",
                                         }));
}

// In Japanese the same game says the same things at the same moments, in
// Japanese words, cuts and all.
TEST(SpokenDials, InJapaneseTheSameWordsAtTheSameMoments) {
    const auto english = PracticeGameSaid("en");
    const auto japanese = PracticeGameSaid("ja");
    ASSERT_EQ(japanese.size(), english.size());
    for (std::size_t i = 0; i < english.size(); ++i) {
        EXPECT_EQ(japanese[i].time, english[i].time) << english[i].text;
        EXPECT_EQ(japanese[i].text.empty(), english[i].text.empty()) << english[i].text;
    }
    EXPECT_EQ(Texts(japanese), (std::vector<std::string>{"ダイヤル 2 3 4 5、ダイヤル1を選択", "ダイヤル1、2",
                                                         "1", "ダイヤル2、3", "2", "ダイヤル3、4", "3",
                                                         "ダイヤル4、5", "ダイヤル4、5", "開きました"}));
}

TEST(SpokenDials, EachKeyCutsShortWhatIsStillSaidAndItsWordsFollowIt) {
    FakeFrontEnd front(Speaking());
    front.KeyAt(1.0, Key::kDown);
    front.KeyAt(1.05, Key::kRight);
    EXPECT_THROW(RunProgram(kPractice), OutOfKeys);
    // The first view, then for each key a cut at once and its words.
    ASSERT_EQ(front.said.size(), 5u);
    EXPECT_EQ(front.said[0].text, "Dials 2 3 4 5, dial 1 picked");
    for (int key = 0; key < 2; ++key) {
        const auto& cut = front.said[1 + 2 * key];
        const auto& words = front.said[2 + 2 * key];
        EXPECT_EQ(cut.text, "");
        EXPECT_NEAR(cut.time, key == 0 ? 1.0 : 1.05, 1e-9);
        EXPECT_NEAR(words.time, cut.time, 0.02) << "no click: the words come at once";
    }
    EXPECT_EQ(front.said[4].text, "Dial 2, 3");
}

// A turn that clicks: the words wait until the click's two tones have been
// heard (the front end hears the beeper 50 ms late), never over them.
TEST(SpokenDials, AfterAClickTheWordsWaitForItsTonesToBeHeard) {
    FakeFrontEnd front(Speaking());
    front.At(1.0, [](bax::HostCore& core) {
        bax::KeyPress up;
        up.named = Key::kUp;
        core.Key(up, false);
        PlayTones("mbmsl64n2n2");  // the game's click, as after a turn in step
    });
    EXPECT_THROW(RunProgram(kPractice), OutOfKeys);
    const std::vector<std::string> texts = Texts(front);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], "3");
    const double click = pc98::TheBeeper().SecondsLeft(pc98::kQueueParts);  // all played by now
    EXPECT_EQ(click, 0);
    const double said = front.said.back().time;
    // The click's tones end 13 + 4 + 13 ticks after it starts, at 600.5 ticks a second.
    EXPECT_GE(said, 1.0 + 30 / 600.5 + 0.05 - 1e-3);
    EXPECT_LT(said, 1.0 + 30 / 600.5 + 0.05 + 0.02);
}

// The same when the device's thread takes the click late: the words wait
// until it has been heard from then, not from when it was asked for.
TEST(SpokenDials, AClickTheDeviceTookLateIsHeardBeforeTheWords) {
    FakeFrontEnd front(Speaking());
    front.stalledUntil = 1.2;
    front.At(1.0, [](bax::HostCore& core) {
        bax::KeyPress up;
        up.named = Key::kUp;
        core.Key(up, false);
        PlayTones("mbmsl64n2n2");
    });
    EXPECT_THROW(RunProgram(kPractice), OutOfKeys);
    ASSERT_EQ(Texts(front).size(), 2u);
    ASSERT_FALSE(front.pulls.empty());
    const double taken = front.pulls.front();
    EXPECT_GE(taken, front.stalledUntil);
    EXPECT_GE(front.said.back().time, taken + 30 / 600.5 + 0.05);
}

TEST(SpokenDials, TheSpaceBarAsksForAllFourAndStaysTheGamesKey) {
    FakeFrontEnd front(Speaking());
    front.KeyAt(1.0, Key::kRight);
    front.KeyAt(2.0, Key::kSpace);
    EXPECT_THROW(RunProgram(kPractice), OutOfKeys);
    EXPECT_EQ(Texts(front), (std::vector<std::string>{"Dials 2 3 4 5, dial 1 picked", "Dial 2, 3",
                                                      "Dials 2 3 4 5, dial 2 picked"}));
    EXPECT_EQ(Selected, 2);
}

// Held, the space bar repeats into the game as any held key does; it asks
// for the four dials once, and its repeats neither ask again nor cut them.
TEST(SpokenDials, AHeldSpaceBarAsksOnceAndItsRepeatsCutNothing) {
    FakeFrontEnd front(Speaking());
    front.KeyAt(1.0, Key::kSpace);
    for (int repeat = 0; repeat < 10; ++repeat) front.KeyAt(1.5 + repeat / 30.0, Key::kSpace, true);
    EXPECT_THROW(RunProgram(kPractice), OutOfKeys);
    EXPECT_EQ(Texts(front),
              (std::vector<std::string>{"Dials 2 3 4 5, dial 1 picked", "Dials 2 3 4 5, dial 1 picked"}));
    ASSERT_FALSE(front.said.empty());
    EXPECT_EQ(front.said.back().text, "Dials 2 3 4 5, dial 1 picked") << "a repeat cut the dials short";
}

TEST(SpokenDials, NothingIsSaidUnlessAsked) {
    FakeFrontEnd front(Speaking(false));
    front.KeyAt(1.0, Key::kDown);
    front.KeyAt(2.0, Key::kSpace);
    EXPECT_THROW(RunProgram(kPractice), OutOfKeys);
    EXPECT_TRUE(front.said.empty());
}

// Speak the dials turned off while the game runs (the page's Options, the
// core options): what is still being said stops at once, and nothing more
// is said; turned on again, the next key is heard.
TEST(SpokenDials, TurnedOffWhatIsSaidStopsAtOnce) {
    FakeFrontEnd front(Speaking());
    front.At(1.0, [](bax::HostCore& core) { core.ChangeSettings(Speaking(false)); });
    front.KeyAt(1.5, Key::kDown);
    front.At(2.0, [](bax::HostCore& core) { core.ChangeSettings(Speaking(true)); });
    front.KeyAt(2.5, Key::kDown);
    EXPECT_THROW(RunProgram(kPractice), OutOfKeys);
    ASSERT_GE(front.said.size(), 2u);
    EXPECT_EQ(front.said[0].text, "Dials 2 3 4 5, dial 1 picked");
    EXPECT_EQ(front.said[1].text, "");
    EXPECT_NEAR(front.said[1].time, 1.0, 0.02);
    EXPECT_EQ(Texts(front), (std::vector<std::string>{"Dials 2 3 4 5, dial 1 picked", "0"}));
}

TEST(SpokenDials, PhrasesFillInTheDials) {
    bax::DialsView view;
    view.selected = 3;
    view.digits = {9, 0, 7, 1};
    EXPECT_EQ(bax::Phrase(bax::kPhrases.dials, view), "Dials 9 0 7 1, dial 3 picked");
    EXPECT_EQ(bax::Phrase(bax::kPhrases.picked, view), "Dial 3, 7");
    EXPECT_EQ(bax::Phrase(bax::kPhrases.turned, view), "7");
    EXPECT_EQ(bax::Phrase("{5} {dial", view), " {dial")
        << "what is no name stays out, an unclosed brace stays";
    // In Japanese, as a Japanese player hears the same view.
    bax::UseLanguage("ja");
    EXPECT_EQ(bax::Phrase(bax::kPhrases.dials, view), "ダイヤル 9 0 7 1、ダイヤル3を選択");
    EXPECT_EQ(bax::Phrase(bax::kPhrases.picked, view), "ダイヤル3、7");
    EXPECT_EQ(bax::Phrase(bax::kPhrases.turned, view), "7");
    EXPECT_EQ(bax::Phrase(bax::kPhrases.open, view), "開きました");
    bax::UseLanguage("en");
}

// The summary's time is rounded to tenths before its unit is chosen: a
// run a hair short of a minute reads as the minute it rounds to.
TEST(RunSummary, TheTimeIsRoundedBeforeItIsToldInSecondsOrMinutes) {
    const struct {
        const char* language;
        int turns;
        double seconds;
        const char* text;
    } cases[] = {
        {"en", 4, 0.6, "The lock is open: 4 turns in 0.6 s."},
        {"en", 7, 59.94, "The lock is open: 7 turns in 59.9 s."},
        {"en", 7, 59.96, "The lock is open: 7 turns in 1 min 0 s."},
        {"en", 12, 125, "The lock is open: 12 turns in 2 min 5 s."},
        {"en", 1, 3.25, "The lock is open: 1 turn in 3.3 s."},
        {"ja", 7, 59.96, "7回、1分0秒で錠前が開きました。"},
        {"ja", 1, 0.6, "1回、0.6秒で錠前が開きました。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.seconds));
        bax::UseLanguage(c.language);
        EXPECT_EQ(bax::SummaryText({c.turns, c.seconds}), c.text);
    }
    bax::UseLanguage("en");
}

TEST(RunSummary, TheTurnsAndTheTimeFromTheFirstKeyWhenTheLockOpens) {
    FakeFrontEnd front(Speaking(false));
    const Key keys[] = {Key::kDown, Key::kRight, Key::kDown, Key::kLeft, Key::kRight, Key::kRight,
                        Key::kDown, Key::kRight, Key::kUp,   Key::kDown, Key::kDown};
    double at = 2.0;
    for (Key key : keys) front.KeyAt(at += 0.25, key);
    EXPECT_EQ(RunUntilEnd([] { RunProgram(kPractice); }), 0);
    ASSERT_EQ(front.opened.size(), 1u);
    EXPECT_EQ(front.opened[0].turns, 6);
    EXPECT_NEAR(front.opened[0].seconds, 10 * 0.25, 1e-9);
}

TEST(RunSummary, EachClickIsToldAsItBegins) {
    bax::Settings settings;  // a random lock, paced: the title clicks eight times
    FakeFrontEnd front(settings);
    EXPECT_THROW(RunProgram({}), OutOfKeys);
    EXPECT_EQ(front.clicks.size(), 8u);
    for (std::size_t i = 1; i < front.clicks.size(); ++i)
        EXPECT_GT(front.clicks[i] - front.clicks[i - 1], 0.1);
}

}  // namespace
