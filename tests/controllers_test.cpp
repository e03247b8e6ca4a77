// SPDX-License-Identifier: GPL-2.0-or-later
// Game controllers on the desktop, through SDL's virtual joysticks: what a
// controller's buttons and sticks hand the host core (the d-pad and the
// left stick as held directions, any other button as a press), controllers
// plugged in and out, and the real host played to the open lock by
// controllers alone.
#include <gtest/gtest.h>

#include "game/lock.h"
#include "host/core/host_core.h"
#include "host/desktop/controllers.h"
#include "host/desktop/sdl_front_end.h"
#include "pc98/host.h"
#include "pc98/keyboard.h"
#include "support/system.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <utility>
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
    void Axis(SDL_GameControllerAxis axis, Sint16 value) {
        SDL_JoystickSetVirtualAxis(joystick_, axis, value);
    }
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

// What the controllers hand the core, in words: "up down 1" is the first
// controller's up going down, "other up 1" one of its other buttons let go,
// "stick y 0.92 2" its second's stick. A controller's buttons are all the
// core's pad buttons, never a bare press or direction.
class Recording final : public bax::Controls {
public:
    void Press() override { said_.push_back("press"); }
    void Button(bax::HeldKeys::Holder holder, bax::Direction direction, bool down) override {
        said_.push_back("direction " + std::to_string(static_cast<int>(direction)) +
                        (down ? " down " : " up ") + Who(holder));
    }
    void Pad(bax::HeldKeys::Holder holder, bax::PadButton button, bool down) override {
        static const char* const kNames[] = {"up", "down", "left", "right", "repeat", "other"};
        said_.push_back(std::string(kNames[static_cast<int>(button)]) + (down ? " down " : " up ") +
                        Who(holder));
    }
    void Stick(bax::HeldKeys::Holder holder, bax::StickAxis axis, double value) override {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", value);
        said_.push_back(std::string("stick ") + (axis == bax::StickAxis::kX ? "x " : "y ") + text + " " +
                        Who(holder));
    }
    void Forget(bax::HeldKeys::Holder holder) override { said_.push_back("forget " + Who(holder)); }

    // What was said since the last look.
    std::vector<std::string> Take() { return std::exchange(said_, {}); }

private:
    std::string Who(bax::HeldKeys::Holder holder) {
        const auto [at, fresh] = holders_.emplace(holder, static_cast<int>(holders_.size()) + 1);
        return std::to_string(at->second);
    }
    std::vector<std::string> said_;
    std::map<bax::HeldKeys::Holder, int> holders_;
};

// The controllers of a host, read and fed from SDL's event queue as the
// host's wait reads and feeds them.
struct Fixture {
    Recording recording;
    bax::Controllers controllers{recording};

    Fixture() { controllers.Open(); }

    std::vector<std::string> Pump() {
        controllers.Look();
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) controllers.HandleEvent(event);
        return recording.Take();
    }
};

using Said = std::vector<std::string>;

TEST(Controllers, TheDPadIsTheDirectionsYTheRepeatAndEveryOtherButtonAnother) {
    Fixture fixture;
    VirtualController pad;
    ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
    fixture.Pump();
    ASSERT_EQ(fixture.controllers.Count(), 1);

    struct Case {
        SDL_GameControllerButton button;
        const char* said;  // the core's name for it, told at the button's down and up
    };
    const Case buttons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, "up"},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "down"},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "left"},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "right"},
        {SDL_CONTROLLER_BUTTON_Y, "repeat"},
        {SDL_CONTROLLER_BUTTON_A, "other"},
        {SDL_CONTROLLER_BUTTON_B, "other"},
        {SDL_CONTROLLER_BUTTON_X, "other"},
        {SDL_CONTROLLER_BUTTON_BACK, "other"},
        {SDL_CONTROLLER_BUTTON_GUIDE, "other"},
        {SDL_CONTROLLER_BUTTON_START, "other"},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, "other"},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, "other"},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "other"},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "other"},
        {SDL_CONTROLLER_BUTTON_MISC1, "other"},
        {SDL_CONTROLLER_BUTTON_PADDLE1, "other"},
        {SDL_CONTROLLER_BUTTON_PADDLE4, "other"},
    };
    for (const Case& c : buttons) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
        pad.Button(c.button, true);
        Said said = fixture.Pump();
        pad.Button(c.button, false);
        // SDL lets the guide button go a moment late.
        for (int look = 0; look < 400 && said.size() < 2; ++look) {
            if (look > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            for (std::string& more : fixture.Pump()) said.push_back(more);
        }
        EXPECT_EQ(said, (Said{std::string(c.said) + " down 1", std::string(c.said) + " up 1"}));
    }

    struct Push {
        SDL_GameControllerAxis axis;
        Sint16 value;
        Said said;  // for the push and the way back to the middle
    };
    const Push pushes[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, {"stick x 1.00 1", "stick x 0.00 1"}},
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, {"stick x -1.00 1", "stick x 0.00 1"}},
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, {"stick y -1.00 1", "stick y 0.00 1"}},
        {SDL_CONTROLLER_AXIS_LEFTY, 16384, {"stick y 0.50 1", "stick y 0.00 1"}},
        {SDL_CONTROLLER_AXIS_RIGHTX, 32767, {}},
        {SDL_CONTROLLER_AXIS_RIGHTY, -32768, {}},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, {}},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, {}},
    };
    for (const Push& push : pushes) {
        SCOPED_TRACE(std::string(SDL_GameControllerGetStringForAxis(push.axis)) + " " +
                     std::to_string(push.value));
        pad.Axis(push.axis, push.value);
        Said said = fixture.Pump();
        pad.Axis(push.axis, 0);
        for (std::string& more : fixture.Pump()) said.push_back(more);
        EXPECT_EQ(said, push.said);
    }
}

TEST(Controllers, TwoControllersComeAndGoEachItsOwnHolder) {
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
    EXPECT_EQ(fixture.Pump(), Said{"up down 1"});
    {
        VirtualController second("second");
        fixture.Pump();
        EXPECT_EQ(fixture.controllers.Count(), 2);
        second.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
        EXPECT_EQ(fixture.Pump(), Said{"up down 2"});
        // Unplugged with a direction held: SDL lets the button go, and the
        // core is told to let go of all the controller held.
    }
    EXPECT_EQ(fixture.Pump(), (Said{"up up 2", "forget 2"}));
    EXPECT_EQ(fixture.controllers.Count(), 1);
    // One plugged in after the host started is taken too.
    VirtualController third("third");
    fixture.Pump();
    third.Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    EXPECT_EQ(fixture.Pump(), Said{"down down 3"});
    // Closed as the host closes them at its end, each lets go of what it
    // held, none is kept, and the close of its destructor finds nothing to
    // let go a second time.
    fixture.controllers.Close();
    EXPECT_EQ(fixture.controllers.Count(), 0);
    Said closed = fixture.recording.Take();
    std::sort(closed.begin(), closed.end());
    EXPECT_EQ(closed, (Said{"forget 1", "forget 3"}));
}

TEST(Controllers, LeaveSdlsOwnReadingOffWhileOpenAndGiveItBackOnClose) {
    // Left on, SDL's wait for events would read a plugged-in controller a
    // thousand times a second.
    const Environment unset{{"SDL_AUTO_UPDATE_JOYSTICKS", nullptr}};
    Recording recording;
    bax::Controllers controllers{recording};
    controllers.Open();
    EXPECT_FALSE(SDL_GetHintBoolean(SDL_HINT_AUTO_UPDATE_JOYSTICKS, SDL_TRUE));
    // With none ever plugged in, the reader sleeps (given a moment to get
    // there), and the close ends it all the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    controllers.Close();
    EXPECT_TRUE(SDL_GetHintBoolean(SDL_HINT_AUTO_UPDATE_JOYSTICKS, SDL_TRUE));
}

// Whether a press of `button` reaches SDL's queue within ten seconds with
// nobody looking: SDL_HasEvent neither pumps SDL's events nor reads a
// controller, so what arrives comes from the controllers' own reader.
bool ReadWithNobodyLooking(VirtualController& pad, SDL_GameControllerButton button) {
    pad.Button(button, true);
    for (int i = 0; i < 1000; ++i) {
        if (SDL_HasEvent(SDL_CONTROLLERBUTTONDOWN) == SDL_TRUE) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(Controllers, APressIsReadWithNobodyLookingWhilePluggedIn) {
    Fixture fixture;
    {
        VirtualController first("first");
        ASSERT_TRUE(first.Plugged()) << SDL_GetError();
        fixture.Pump();
        ASSERT_EQ(fixture.controllers.Count(), 1);
        EXPECT_TRUE(ReadWithNobodyLooking(first, SDL_CONTROLLER_BUTTON_DPAD_UP));
        EXPECT_EQ(fixture.Pump(), Said{"up down 1"});
    }
    fixture.Pump();
    ASSERT_EQ(fixture.controllers.Count(), 0);
    // The reader, with none left, goes to sleep (given a moment to get
    // there), and wakes for the next one plugged in.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    VirtualController second("second");
    fixture.Pump();
    ASSERT_EQ(fixture.controllers.Count(), 1);
    EXPECT_TRUE(ReadWithNobodyLooking(second, SDL_CONTROLLER_BUTTON_DPAD_DOWN));
    EXPECT_EQ(fixture.Pump(), Said{"down down 2"});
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
    for (int i = 0; i < 500 && queued == before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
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
    auto* host = new bax::SdlFrontEnd(settings, Variables());
    pc98::AttachHost(host->Core());
    SDL_AddEventWatch(CountControllerEvents, nullptr);
    if (hold)
        std::atexit([] {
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
        while (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        {
            VirtualController first("first");
            WaitUntilOpened(first);
            // Buttons that are no keys of the machine's turn nothing and end nothing.
            for (auto button : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_BACK,
                                SDL_CONTROLLER_BUTTON_GUIDE, SDL_CONTROLLER_BUTTON_START})
                Press(first, button);
            Press(first, SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // 1 3 4 5
            Press(first, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
            Press(first, SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // 1 2 4 5
        }
        VirtualController second("second");
        WaitUntilOpened(second);
        Push(second, SDL_CONTROLLER_AXIS_LEFTX, 32767);
        Push(second, SDL_CONTROLLER_AXIS_LEFTY, 32767);  // 1 2 3 5
        Push(second, SDL_CONTROLLER_AXIS_LEFTX, 32767);
        Push(second, SDL_CONTROLLER_AXIS_LEFTY, 32767);  // 1 2 3 4: open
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

// The real host on an invisible display, in a death test's process, which
// leaves with status 3 should the test hang; it has shown its first frame,
// and so taken up controllers.
bax::HostCore& ShownHost() {
    SetVariable("SDL_VIDEODRIVER", "offscreen");
    SetVariable("SDL_AUDIODRIVER", "dummy");
    // No window of an invisible display has the keyboard's focus.
    SetVariable("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(30));
        std::_Exit(3);
    }).detach();
    bax::HostCore& host = (new bax::SdlFrontEnd(bax::Settings{}, Variables()))->Core();
    host.Wait(host.Now() + 0.05);
    return host;
}

// Waits until the host has opened the controller just plugged in.
void WaitUntilOpenedBy(bax::HostCore& host, const VirtualController& pad) {
    while (SDL_GameControllerFromInstanceID(pad.Instance()) == nullptr) host.Wait(host.Now() + 0.01);
}

// With a controller plugged in, SDL's wait sleeps on the window system and
// the controllers are read beside it: a wait with nothing coming still ends
// when it is due, or the game's pace would stop.
void WaitWithAControllerPluggedIn() {
    bax::HostCore& host = ShownHost();
    VirtualController pad;
    if (!pad.Plugged()) std::_Exit(4);
    WaitUntilOpenedBy(host, pad);
    for (int i = 0; i < 3; ++i) host.Wait(host.Now() + 0.1);
    std::_Exit(0);
}

TEST(ControllersDeathTest, AWaitEndsWhenDueWithAControllerPluggedIn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(WaitWithAControllerPluggedIn(), testing::ExitedWithCode(0), "");
}

// SDL no longer reads the controllers in its own wait; a press that comes
// while the host sleeps there must still reach the game, as a key does, and
// end the wait long before it is due (status 3 when it never does, 5 when
// the wait ended without the key).
void PressWhileTheHostSleeps() {
    bax::HostCore& host = ShownHost();
    static VirtualController pad;
    if (!pad.Plugged()) std::_Exit(4);
    WaitUntilOpenedBy(host, pad);
    // Pressed once the host has gone to sleep, as far as a busy machine
    // lets a test tell; pressed earlier, the wait's first look takes it.
    static std::atomic<bool> waiting{false};
    std::thread([] {
        while (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    }).detach();
    waiting = true;
    host.Wait(host.Now() + 3600);
    std::_Exit(pc98::KeysWaiting() == 1 ? 0 : 5);
}

TEST(ControllersDeathTest, APressWhileTheHostSleepsReachesTheGame) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(PressWhileTheHostSleeps(), testing::ExitedWithCode(0), "");
}

// SDL reads a joystick only when asked to: with no controller plugged in,
// the host's own looks for input read them, and so find a controller
// plugged in (SDL's virtual ones announce themselves; a real one is found
// by a read). The test's joystick, which no controller mapping fits, the
// host leaves unopened, and the controllers' reader sleeps (status 3 when
// its button is never read, 6 when the host took it for a controller).
std::atomic<bool> joystickPressed{false};

int SDLCALL SeeJoystickPress(void*, SDL_Event* event) {
    if (event->type == SDL_JOYBUTTONDOWN) joystickPressed = true;
    return 1;
}

void JoystickReadByTheHostsLooks() {
    bax::HostCore& host = ShownHost();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.nbuttons = 1;
    desc.name = "bax test joystick";
    SDL_Joystick* joystick = SDL_JoystickOpen(SDL_JoystickAttachVirtualEx(&desc));
    if (joystick == nullptr) std::_Exit(4);
    for (int i = 0; i < 5; ++i) host.Wait(host.Now() + 0.01);
    if (SDL_GameControllerFromInstanceID(SDL_JoystickInstanceID(joystick)) != nullptr) std::_Exit(6);
    SDL_AddEventWatch(SeeJoystickPress, nullptr);
    SDL_JoystickSetVirtualButton(joystick, 0, 1);
    while (!joystickPressed) host.Wait(host.Now() + 0.05);
    std::_Exit(0);
}

TEST(ControllersDeathTest, TheHostsLooksReadTheJoysticksWithNoControllerPluggedIn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(JoystickReadByTheHostsLooks(), testing::ExitedWithCode(0), "");
}

}  // namespace
