// SPDX-License-Identifier: GPL-2.0-or-later
// Game controllers on the desktop, through SDL's virtual joysticks: which
// of a controller's buttons and sticks give the machine's cursor keys
// (the d-pad and the left stick, nothing else), controllers plugged in and
// out, and the real host played to the open lock by controllers alone.
#include <gtest/gtest.h>

#include "game/lock.h"
#include "host/controllers.h"
#include "host/sdl_host.h"
#include "host/settings.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "support/system.h"
#include "support/test_host.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// A controller of every button and axis SDL knows, plugged in as a virtual
// joystick; unplugged when it goes.
class VirtualController {
public:
    explicit VirtualController(const char* name = "bax test controller") {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = name;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index >= 0) joystick_ = SDL_JoystickOpen(index);
        if (joystick_ != nullptr) instance_ = SDL_JoystickInstanceID(joystick_);
    }
    ~VirtualController() { Unplug(); }
    VirtualController(const VirtualController&) = delete;
    VirtualController& operator=(const VirtualController&) = delete;

    bool Plugged() const { return joystick_ != nullptr; }
    SDL_JoystickID Instance() const { return instance_; }
    void Button(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
    }
    void Axis(SDL_GameControllerAxis axis, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, axis, value); }
    void Unplug() {
        if (joystick_ == nullptr) return;
        SDL_JoystickClose(joystick_);
        // The device index of a virtual joystick is found again by its instance.
        for (int index = 0; index < SDL_NumJoysticks(); ++index) {
            if (SDL_JoystickGetDeviceInstanceID(index) == instance_) {
                SDL_JoystickDetachVirtual(index);
                break;
            }
        }
        joystick_ = nullptr;
    }

private:
    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID instance_ = -1;
};

// The controllers of a host, fed from SDL's event queue as the host's wait
// feeds them; what they did, and the keys the machine's keyboard got.
struct Fixture {
    TestHost host;
    bax::Controllers controllers;
    std::vector<bax::Controllers::Outcome> outcomes;

    Fixture() {
        // The keys are read back at leisure: the host never runs out of patience.
        host.patience = 1e9;
        controllers.Open();
    }

    void Pump() {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            const auto outcome = controllers.HandleEvent(event, host.now);
            if (outcome != bax::Controllers::Outcome::kNone) outcomes.push_back(outcome);
        }
    }
    // The keys waiting in the machine's keyboard, in words.
    std::string Keys() {
        std::string keys;
        for (std::string key; !(key = ReadKey()).empty();) {
            if (!keys.empty()) keys += ' ';
            if (key == pc98::kKeyUp) keys += "up";
            else if (key == pc98::kKeyDown) keys += "down";
            else if (key == pc98::kKeyLeft) keys += "left";
            else if (key == pc98::kKeyRight) keys += "right";
            else keys += "?";
        }
        return keys;
    }
};

TEST(Controllers, TheDPadAndTheLeftStickAreTheCursorKeysAndNothingElseIsAKey) {
    Fixture fixture;
    VirtualController pad;
    ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
    fixture.Pump();
    ASSERT_EQ(fixture.controllers.Count(), 1);

    struct Case {
        SDL_GameControllerButton button;
        const char* key;
    };
    const Case buttons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, "up"},       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "down"},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "left"},   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "right"},
        {SDL_CONTROLLER_BUTTON_A, ""},               {SDL_CONTROLLER_BUTTON_B, ""},
        {SDL_CONTROLLER_BUTTON_X, ""},               {SDL_CONTROLLER_BUTTON_Y, ""},
        {SDL_CONTROLLER_BUTTON_BACK, ""},            {SDL_CONTROLLER_BUTTON_GUIDE, ""},
        {SDL_CONTROLLER_BUTTON_START, ""},           {SDL_CONTROLLER_BUTTON_LEFTSTICK, ""},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, ""},      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, ""},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, ""},   {SDL_CONTROLLER_BUTTON_MISC1, ""},
        {SDL_CONTROLLER_BUTTON_PADDLE1, ""},         {SDL_CONTROLLER_BUTTON_PADDLE4, ""},
    };
    for (const Case& c : buttons) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
        fixture.outcomes.clear();
        pad.Button(c.button, true);
        fixture.Pump();
        pad.Button(c.button, false);
        fixture.Pump();
        EXPECT_EQ(fixture.Keys(), c.key);
        // Every button going down is seen, so that a wait for any button
        // can end on it; only the d-pad's give keys.
        ASSERT_EQ(fixture.outcomes.size(), 1u);
        EXPECT_EQ(fixture.outcomes[0], *c.key != 0 ? bax::Controllers::Outcome::kKey
                                                   : bax::Controllers::Outcome::kButton);
    }

    struct Push {
        SDL_GameControllerAxis axis;
        Sint16 value;
        const char* key;
    };
    const Push pushes[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, "right"},  {SDL_CONTROLLER_AXIS_LEFTX, -32768, "left"},
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, "up"},    {SDL_CONTROLLER_AXIS_LEFTY, 32767, "down"},
        {SDL_CONTROLLER_AXIS_LEFTX, 16000, ""},       {SDL_CONTROLLER_AXIS_LEFTX, 17000, "right"},
        {SDL_CONTROLLER_AXIS_RIGHTX, 32767, ""},      {SDL_CONTROLLER_AXIS_RIGHTX, -32768, ""},
        {SDL_CONTROLLER_AXIS_RIGHTY, 32767, ""},      {SDL_CONTROLLER_AXIS_RIGHTY, -32768, ""},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, ""}, {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, ""},
    };
    for (const Push& push : pushes) {
        SCOPED_TRACE(std::string(SDL_GameControllerGetStringForAxis(push.axis)) + " " + std::to_string(push.value));
        pad.Axis(push.axis, push.value);
        fixture.Pump();
        EXPECT_EQ(fixture.Keys(), push.key);
        pad.Axis(push.axis, 0);
        fixture.Pump();
        EXPECT_EQ(fixture.Keys(), "");
    }
}

TEST(Controllers, AHeldDirectionRepeatsUntilLetGoOrUnplugged) {
    Fixture fixture;
    VirtualController pad;
    ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
    fixture.Pump();

    // The stick held down for nearly a second: the key, then the repeats from half
    // a second on, as the host's wait hands them over.
    fixture.host.now = 100.0;
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 30000);
    fixture.Pump();
    for (; fixture.host.now < 100.99; fixture.host.now += 0.005) fixture.controllers.Repeat(fixture.host.now);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    fixture.Pump();
    for (; fixture.host.now < 102.0; fixture.host.now += 0.005) fixture.controllers.Repeat(fixture.host.now);
    std::string expected = "down";
    for (int i = 0; i < 15; ++i) expected += " down";
    EXPECT_EQ(fixture.Keys(), expected);

    // Unplugged with its d-pad held: the repeat stops with it.
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    fixture.Pump();
    EXPECT_EQ(fixture.Keys(), "right");
    pad.Unplug();
    fixture.Pump();
    EXPECT_EQ(fixture.controllers.Count(), 0);
    for (; fixture.host.now < 104.0; fixture.host.now += 0.005) fixture.controllers.Repeat(fixture.host.now);
    EXPECT_EQ(fixture.Keys(), "");
    EXPECT_EQ(fixture.controllers.NextRepeat(), std::numeric_limits<double>::infinity());
}

TEST(Controllers, TwoControllersComeAndGoEachWithItsOwnKeys) {
    // The joysticks stay up whatever the controllers do, so that the ones
    // plugged in here outlive the controllers' close at the end.
    struct Joysticks {
        Joysticks() { SDL_InitSubSystem(SDL_INIT_JOYSTICK); }
        ~Joysticks() { SDL_QuitSubSystem(SDL_INIT_JOYSTICK); }
    } joysticks;
    Fixture fixture;
    VirtualController first("first");
    fixture.Pump();
    first.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    fixture.Pump();
    {
        VirtualController second("second");
        fixture.Pump();
        EXPECT_EQ(fixture.controllers.Count(), 2);
        // Up held on the first, and on the second too: still one key.
        second.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
        second.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
        fixture.Pump();
        EXPECT_EQ(fixture.Keys(), "up left");
    }
    fixture.Pump();
    EXPECT_EQ(fixture.controllers.Count(), 1);
    // The first still holds up: let go and pressed again, it is a key.
    first.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
    fixture.Pump();
    first.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    fixture.Pump();
    EXPECT_EQ(fixture.Keys(), "up");
    // One plugged in after the host started is taken too.
    VirtualController third("third");
    fixture.Pump();
    third.Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    fixture.Pump();
    EXPECT_EQ(fixture.Keys(), "down");
    // Closed as the host closes them at its end, none is kept, and the
    // close of its destructor finds nothing to let go a second time.
    fixture.controllers.Close();
    EXPECT_EQ(fixture.controllers.Count(), 0);
}

// The real host, in a process of its own with an invisible window and no
// sound device: controllers plugged in and out while the game runs turn
// the dials of `bax 1234` to the combination, and the run ends with the
// opened lock's status 0. No key of the keyboard is pressed. Held (as
// BAX_HOLD=1 holds it), the opened lock waits for a controller's button:
// a run that ends before the button leaves with status 4 instead.
std::atomic<bool> answered{false};

// The controllers' events the host's SDL has queued: each change of the
// script waits for the host to have taken the one before, so that no press
// is lost on a busy machine, however long the host takes to look.
std::atomic<int> queued{0};

int SDLCALL CountControllerEvents(void*, SDL_Event* event) {
    if (event->type == SDL_CONTROLLERBUTTONDOWN || event->type == SDL_CONTROLLERBUTTONUP ||
        event->type == SDL_CONTROLLERAXISMOTION)
        ++queued;
    return 1;
}

// Sets a controller's state and waits until the host's SDL has queued the
// event of it (false when none came within five seconds).
template <typename Change>
bool Changed(Change change) {
    const int before = queued;
    change();
    for (int i = 0; i < 500 && queued == before; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return queued != before;
}

void Press(VirtualController& pad, SDL_GameControllerButton button) {
    Changed([&] { pad.Button(button, true); });
    Changed([&] { pad.Button(button, false); });
}

void Push(VirtualController& pad, SDL_GameControllerAxis axis, Sint16 value) {
    Changed([&] { pad.Axis(axis, value); });
    Changed([&] { pad.Axis(axis, 0); });
}

// A controller just plugged in is the host's once it has opened it (a
// button pressed before that is never seen, nor are the ones after it).
void WaitUntilOpened(const VirtualController& pad) {
    for (int i = 0; i < 2000 && SDL_GameControllerFromInstanceID(pad.Instance()) == nullptr; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void PlayByControllers(bool hold) {
    SetVariable("SDL_VIDEODRIVER", "offscreen");
    SetVariable("SDL_AUDIODRIVER", "dummy");
    // No window of an invisible display has the keyboard's focus.
    SetVariable("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
    bax::Settings settings;
    settings.fast = true;
    settings.hold = hold;
    auto* host = new bax::SdlHost(settings);
    pc98::AttachHost(*host);
    pc98::SetPaced(false);
    SDL_AddEventWatch(CountControllerEvents, nullptr);
    if (hold) std::atexit([] {
        if (!answered) std::_Exit(4);
    });

    // A run that the controllers failed to end must not hang the tests.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(60));
        std::_Exit(3);
    }).detach();
    std::thread([hold] {
        // The host takes up controllers once its window shows a frame (and
        // says so before it has done).
        while (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        {
            VirtualController first("first");
            WaitUntilOpened(first);
            // Buttons that are no keys of the machine's turn nothing and end nothing.
            for (auto button : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_BACK,
                                SDL_CONTROLLER_BUTTON_GUIDE, SDL_CONTROLLER_BUTTON_START})
                Press(first, button);
            Press(first, SDL_CONTROLLER_BUTTON_DPAD_DOWN);   // 1 3 4 5
            Press(first, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
            Press(first, SDL_CONTROLLER_BUTTON_DPAD_DOWN);   // 1 2 4 5
        }
        VirtualController second("second");
        WaitUntilOpened(second);
        Push(second, SDL_CONTROLLER_AXIS_LEFTX, 32767);
        Push(second, SDL_CONTROLLER_AXIS_LEFTY, 32767);      // 1 2 3 5
        Push(second, SDL_CONTROLLER_AXIS_LEFTX, 32767);
        Push(second, SDL_CONTROLLER_AXIS_LEFTY, 32767);      // 1 2 3 4: open
        if (hold) {
            // The opened lock, held: a second later, a button lets it go. A
            // press that comes before the lock is held is no answer, so the
            // button goes on being pressed until the run is over.
            std::this_thread::sleep_for(std::chrono::seconds(1));
            answered = true;
            for (;;) {
                Press(second, SDL_CONTROLLER_BUTTON_X);
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
        }
        std::this_thread::sleep_for(std::chrono::seconds(60));
    }).detach();
    const std::vector<std::string> arguments = {"1234"};
    RunProgram(arguments);
}

TEST(ControllersDeathTest, TheRealHostIsPlayedToTheOpenLockByControllersPluggedInAndOut) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(PlayByControllers(false), testing::ExitedWithCode(0), "");
}

TEST(ControllersDeathTest, AHeldOpenedLockWaitsForAControllersButton) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(PlayByControllers(true), testing::ExitedWithCode(0), "");
}

// With a controller plugged in, the host looks at SDL's queue every few
// milliseconds instead of sleeping in SDL's own wait: a wait with nothing
// coming still ends when it is due, or the game's pace would stop.
void WaitWithAControllerPluggedIn() {
    SetVariable("SDL_VIDEODRIVER", "offscreen");
    SetVariable("SDL_AUDIODRIVER", "dummy");
    SetVariable("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(30));
        std::_Exit(3);
    }).detach();
    auto* host = new bax::SdlHost(bax::Settings{});
    // The first frame shown, the host takes up controllers.
    host->Wait(host->Now() + 0.05);
    VirtualController pad;
    if (!pad.Plugged()) std::_Exit(4);
    while (SDL_GameControllerFromInstanceID(pad.Instance()) == nullptr) host->Wait(host->Now() + 0.01);
    for (int i = 0; i < 3; ++i) host->Wait(host->Now() + 0.1);
    std::_Exit(0);
}

TEST(ControllersDeathTest, AWaitEndsWhenDueWithAControllerPluggedIn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(WaitWithAControllerPluggedIn(), testing::ExitedWithCode(0), "");
}

}  // namespace
