#include "platform/x11/X11KeyboardService.hpp"

#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include <fmt/format.h>

#include "core/keys/KeyCodeTable.hpp"
#include "core/keys/KeyLabel.hpp"
#include "core/support/MosaroLog.hpp"
#include "platform/KeyNameTable.hpp"

namespace mosaro::platform::x11 {

namespace {

bool isGenericOf(const xcb_generic_event_t& event, std::optional<std::uint8_t> opcode, std::uint16_t eventType) {
    if (!opcode || (event.response_type & 0x7f) != XCB_GE_GENERIC) return false;
    const auto& ge = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    return ge.extension == *opcode && ge.event_type == eventType;
}

}  // namespace

// ------------------------------------------------------------------------------------------
class X11KeyboardService::Tap final : public KeyboardTap {
public:
    Tap(X11KeyboardService& service, std::function<bool(const KeyEvent&)> handler)
        : service_(&service), handler_(std::move(handler)) {
        service_->tap_ = this;
    }
    ~Tap() override {
        if (!service_) return;
        setEnabled(false);
        service_->tap_ = nullptr;
    }
    bool isEnabled() const override { return enabled_; }
    void setEnabled(bool enabled) override {
        if (!service_ || enabled == enabled_) return;
        enabled_ = enabled;
        service_->connection_.wantRawKeys(enabled);
        if (!enabled) {
            service_->heldModifierKeys_.clear();
            service_->heldFlags_ = 0;
        }
        service_->regrab();
    }
    void setInterest(const KeyInterest& interest) override {
        if (interest == interest_) return;
        interest_ = interest;
        if (service_ && enabled_) service_->regrab();
    }
    // The handler may end the tap itself (a command that stops the engine): it runs from a
    // copy, and nothing of the tap is touched after it.
    // A handler that throws must not leave the keyboard grabbed by an overlay that is
    // broken now: the grab goes, and the key counts as taken.
    bool deliver(const KeyEvent& event) {
        if (!enabled_ || !handler_) return false;
        auto handler = handler_;
        auto* service = service_;
        try {
            return handler(event);
        } catch (const std::exception& e) {
            if (service) service->handlerFailed(e.what());
        } catch (...) {
            if (service) service->handlerFailed("unknown exception");
        }
        return true;
    }
    std::vector<UnavailableChord> refusedChords() const override { return service_ ? service_->refused_ : std::vector<UnavailableChord>{}; }
    const KeyInterest& interest() const { return interest_; }
    void detach() { service_ = nullptr; }

private:
    X11KeyboardService* service_;
    std::function<bool(const KeyEvent&)> handler_;
    bool enabled_ = false;
    KeyInterest interest_;
};

// ------------------------------------------------------------------------------------------
X11KeyboardService::X11KeyboardService(X11Connection& connection, Scheduler& scheduler)
    : connection_(connection), scheduler_(scheduler) {
    symbols_ = xcb_key_symbols_alloc(connection_.xcb());
    readModifierMap();
    listener_ = connection_.listen([this](const xcb_generic_event_t& e) { listen(e); });
}

X11KeyboardService::~X11KeyboardService() {
    *alive_ = false;
    keyboardRetry_.reset();
    releaseKeyboard();
    if (tap_) {
        tap_->detach();
        connection_.wantRawKeys(false);
        tap_ = nullptr;
    }
    ungrabAll();
    connection_.flush();
    if (symbols_) xcb_key_symbols_free(symbols_);
}

std::vector<xcb_keycode_t> X11KeyboardService::keycodesOf(std::uint32_t keysym) const {
    std::vector<xcb_keycode_t> result;
    if (!symbols_) return result;
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, keysym);
    if (!codes) return result;
    for (auto* c = codes; *c != XCB_NO_SYMBOL; ++c) result.push_back(*c);
    std::free(codes);
    return result;
}

namespace {
// Every key's symbol of shift level one, by X key code: what KeyNameTable decides a key's
// code from (its symbol, else its place).
std::array<KeyNameTable::KeySym, 256> levelOneSymbols(xcb_key_symbols_t* symbols) {
    std::array<KeyNameTable::KeySym, 256> levelOne{};
    for (std::size_t k = 8; k < levelOne.size(); ++k) levelOne[k] = xcb_key_symbols_get_keysym(symbols, static_cast<xcb_keycode_t>(k), 0);
    return levelOne;
}
std::vector<xcb_keycode_t> keysOfCode(xcb_key_symbols_t* symbols, std::uint16_t code) {
    std::vector<xcb_keycode_t> keys;
    if (!symbols) return keys;
    for (auto k : KeyNameTable::keysOf(code, levelOneSymbols(symbols))) keys.push_back(static_cast<xcb_keycode_t>(k));
    return keys;
}
}  // namespace

std::optional<std::uint16_t> X11KeyboardService::vocabularyCode(xcb_keycode_t keycode) const {
    if (!symbols_) return std::nullopt;
    return KeyNameTable::codes(levelOneSymbols(symbols_))[keycode];
}

void X11KeyboardService::readModifierMap() {
    auto* c = connection_.xcb();
    Reply<xcb_get_modifier_mapping_reply_t> map(xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    modifierFlagOfKey_.fill(0);
    isModifierKey_.fill(false);
    if (!map || !symbols_) return;
    const int perModifier = map->keycodes_per_modifier;
    const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(map.get());
    for (int row = 0; row < 8; ++row) {
        for (int i = 0; i < perModifier; ++i) {
            xcb_keycode_t key = keys[row * perModifier + i];
            if (key == 0) continue;
            isModifierKey_[key] = true;
            std::uint64_t flag = 0;
            if (row == 0) flag = eventflags::shift;
            if (row == 2) flag = eventflags::control;
            for (int column = 0; column < 2 && row >= 3; ++column) {
                auto sym = xcb_key_symbols_get_keysym(symbols_, key, column);
                if (sym == XK_Alt_L || sym == XK_Alt_R || sym == XK_Meta_L || sym == XK_Meta_R) {
                    optionMask_ = static_cast<std::uint16_t>(1u << row);
                    flag = eventflags::option;
                } else if (sym == XK_Super_L || sym == XK_Super_R) {
                    commandMask_ = static_cast<std::uint16_t>(1u << row);
                    flag = eventflags::command;
                } else if (sym == XK_Num_Lock) {
                    numLockMask_ = static_cast<std::uint16_t>(1u << row);
                }
            }
            if (flag) modifierFlagOfKey_[key] = flag;
        }
    }
}

std::optional<std::uint16_t> X11KeyboardService::maskOf(KeyModifiers modifiers) const {
    std::uint16_t mask = 0;
    if (modifiers.contains(KeyModifiers::shift)) mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers.contains(KeyModifiers::control)) mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers.contains(KeyModifiers::option)) mask |= optionMask_;
    if (modifiers.contains(KeyModifiers::command)) mask |= commandMask_;
    if (modifiers.contains(KeyModifiers::option) && modifiers.contains(KeyModifiers::command) && optionMask_ == commandMask_)
        return std::nullopt;  // one key for both: the chord cannot be told apart
    return mask;
}

std::uint64_t X11KeyboardService::flagsOf(std::uint16_t state) const {
    std::uint64_t flags = 0;
    if (state & XCB_MOD_MASK_SHIFT) flags |= eventflags::shift;
    if (state & XCB_MOD_MASK_LOCK) flags |= eventflags::capsLock;
    if (state & XCB_MOD_MASK_CONTROL) flags |= eventflags::control;
    if (state & optionMask_) flags |= eventflags::option;
    if (state & commandMask_) flags |= eventflags::command;
    return flags;
}

void X11KeyboardService::ungrabAll() {
    xcb_ungrab_key(connection_.xcb(), XCB_GRAB_ANY, connection_.root(), XCB_MOD_MASK_ANY);
    grabbed_.clear();
}

// Only what changed is grabbed or let go: a chord that stays wanted keeps its grab without a
// moment's break when an overlay opens or closes or the keyboard mapping is read again (the
// server sends a new one whenever the typing comes from another keyboard device), so a chord
// pressed in that moment still comes here instead of to the focused window.
void X11KeyboardService::regrab() {
    updateKeyboardHold();
    struct Wanted {
        xcb_keycode_t keycode;
        std::uint16_t mask;
        std::string label;
        KeyInterest::Chord chord;
    };
    std::vector<Wanted> wanted;
    std::set<std::pair<xcb_keycode_t, std::uint16_t>> keep;
    std::optional<std::vector<UnavailableChord>> refused;
    if (tap_ && tap_->isEnabled() && !tap_->interest().capturing) {
        refused.emplace();
        const std::uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, numLockMask_, static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLockMask_)};
        for (const auto& chord : tap_->interest().chords) {
            auto label = KeyLabel::chord(chord.modifiers, chord.keyCode, KeyLanguage::english);
            auto mask = maskOf(chord.modifiers);
            auto keycodes = keysOfCode(symbols_, chord.keyCode);
            if (!mask || keycodes.empty()) {
                if (reportedConflicts_.insert(label).second)
                    MosaroLog::hotkeys.error(fmt::format("No key on this keyboard for the shortcut {}", label));
                refused->push_back({chord.modifiers, chord.keyCode, UnavailableChord::Reason::noKey});
                continue;
            }
            for (auto keycode : keycodes)
                for (auto lock : locks) {
                    const auto m = static_cast<std::uint16_t>(*mask | lock);
                    if (keep.emplace(keycode, m).second && !grabbed_.contains({keycode, m})) wanted.push_back(Wanted{keycode, m, label, chord});
                }
        }
    }

    auto* c = connection_.xcb();
    for (auto it = grabbed_.begin(); it != grabbed_.end();) {
        if (keep.contains(*it)) {
            ++it;
            continue;
        }
        xcb_ungrab_key(c, it->first, connection_.root(), it->second);
        it = grabbed_.erase(it);
    }
    // Every grab is sent before the first answer is awaited.
    std::vector<xcb_void_cookie_t> cookies;
    cookies.reserve(wanted.size());
    for (const auto& w : wanted)
        cookies.push_back(xcb_grab_key_checked(c, 0, connection_.root(), w.mask, w.keycode, XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_SYNC));
    connection_.flush();
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (auto* error = xcb_request_check(c, cookies[i])) {
            std::free(error);
            if (reportedConflicts_.insert(wanted[i].label).second)
                MosaroLog::hotkeys.error(fmt::format("The shortcut {} is taken by another program", wanted[i].label));
            const auto& chord = wanted[i].chord;
            if (refused && !UnavailableChord::find(*refused, chord.modifiers, chord.keyCode))
                refused->push_back({chord.modifiers, chord.keyCode, UnavailableChord::Reason::heldByAnotherProgram});
            continue;
        }
        grabbed_.emplace(wanted[i].keycode, wanted[i].mask);
    }
    // Told after the grabs are settled; the tap's handler may set a new interest.
    if (refused && *refused != refused_) {
        refused_ = std::move(*refused);
        if (tap_) tap_->deliver(KeyEvent{KeyEventType::refusalsChanged, 0, 0});
    }
}

bool X11KeyboardService::wantsKeyboard() const {
    return tap_ && tap_->isEnabled() && tap_->interest().overlayKeys && !tap_->interest().capturing;
}

// Takes the whole keyboard while an overlay wants it, gives it back when not; a new opening
// (the wish going away and coming back) starts with fresh tries.
void X11KeyboardService::updateKeyboardHold() {
    if (!wantsKeyboard()) {
        keyboardRetry_.reset();
        keyboardAttempts_ = 0;
        keyboardGivenUp_ = false;
        releaseKeyboard();
        return;
    }
    if (holdsKeyboard_ || keyboardGivenUp_ || keyboardAttempts_ > 0) return;
    tryKeyboardGrab();
}

void X11KeyboardService::tryKeyboardGrab() {
    keyboardRetry_.reset();
    if (!wantsKeyboard() || holdsKeyboard_ || keyboardGivenUp_) return;
    ++keyboardAttempts_;
    auto* c = connection_.xcb();
    // Our events only (owner events off): a key typed over one of our own panels comes here too.
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(
        c, xcb_grab_keyboard(c, 0, connection_.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), &error));
    std::free(error);
    const int status = reply ? reply->status : -1;
    if (status == XCB_GRAB_STATUS_SUCCESS) {
        holdsKeyboard_ = true;
        return;
    }
    const bool busy = status == XCB_GRAB_STATUS_ALREADY_GRABBED || status == XCB_GRAB_STATUS_FROZEN;
    if (busy && keyboardAttempts_ <= keyboardRetries) {
        std::weak_ptr<bool> alive = alive_;
        keyboardRetry_ = scheduler_.schedule(Duration(keyboardRetryDelay), [this, alive] {
            if (auto a = alive.lock(); a && *a) tryKeyboardGrab();
        });
        return;
    }
    keyboardGivenUp_ = true;
    std::string why = busy ? "another program holds it"
                    : status == XCB_GRAB_STATUS_INVALID_TIME ? "the server refused the grab's time"
                    : status == XCB_GRAB_STATUS_NOT_VIEWABLE ? "the root window is not viewable"
                                                               : "the server did not answer the grab";
    MosaroLog::hotkeys.error(fmt::format("Could not take the keyboard for the open overlay after {} tries: {}; its keys go to "
                                         "the focused window, the mouse still works",
                                         keyboardAttempts_, why));
}

void X11KeyboardService::releaseKeyboard() {
    if (!holdsKeyboard_) return;
    holdsKeyboard_ = false;
    xcb_ungrab_keyboard(connection_.xcb(), XCB_CURRENT_TIME);
    connection_.flush();
}

void X11KeyboardService::handlerFailed(const char* what) {
    MosaroLog::hotkeys.error(fmt::format("A key handler failed ({}); the keyboard is given back", what));
    if (!wantsKeyboard()) return;
    keyboardRetry_.reset();
    keyboardGivenUp_ = true;
    releaseKeyboard();
}

void X11KeyboardService::listen(const xcb_generic_event_t& event) {
    const auto type = event.response_type & 0x7f;
    switch (type) {
    case XCB_KEY_PRESS:
        handleKeyPress(reinterpret_cast<const xcb_key_press_event_t&>(event));
        return;
    case XCB_KEY_RELEASE: {
        // Nothing to answer: the keyboard runs on since the key-down was decided. An answer
        // here would arrive after the next chord's key-down has frozen the keyboard again,
        // and when that came in the same millisecond the server would take it for the answer
        // to that chord: a key-down we then decline would not be replayed, but lost.
        const auto& release = reinterpret_cast<const xcb_key_release_event_t&>(event);
        if (holdsKeyboard_ && isModifierKey_[release.detail]) handleRawKey(release.detail, false);
        return;
    }
    case XCB_MAPPING_NOTIFY: {
        auto copy = reinterpret_cast<const xcb_mapping_notify_event_t&>(event);
        if (symbols_) xcb_refresh_keyboard_mapping(symbols_, &copy);
        readModifierMap();
        if (tap_ && tap_->isEnabled()) regrab();
        return;
    }
    default:
        break;
    }
    const auto opcode = connection_.xinputOpcode();
    if (isGenericOf(event, opcode, XCB_INPUT_RAW_KEY_PRESS) || isGenericOf(event, opcode, XCB_INPUT_RAW_KEY_RELEASE)) {
        const auto& raw = reinterpret_cast<const xcb_input_raw_key_press_event_t&>(event);
        handleRawKey(static_cast<xcb_keycode_t>(raw.detail), raw.event_type == XCB_INPUT_RAW_KEY_PRESS);
    }
}

void X11KeyboardService::handleKeyPress(const xcb_key_press_event_t& event) {
    // A key that came through the whole-keyboard grab is never handed on, used or not.
    const bool held = holdsKeyboard_;
    bool consume = false;
    // Through that grab come the modifier keys too. They are modifier changes, never
    // key-downs of their own; and the server sends the grabbing client no raw events of a
    // keyboard it grabbed the core way, so these presses and releases are the changes.
    if (held && isModifierKey_[event.detail]) {
        handleRawKey(event.detail, true);
    } else if (auto code = vocabularyCode(event.detail); code && tap_) {
        consume = tap_->deliver(KeyEvent{KeyEventType::keyDown, *code, flagsOf(event.state)});
    }
    // A key that came through a chord's synchronous grab has the keyboard waiting until we
    // say what happens to it. When its command opened an overlay, the keyboard is ours now,
    // and a replay would end that grab.
    const bool keep = consume || held || holdsKeyboard_;
    xcb_allow_events(connection_.xcb(), keep ? XCB_ALLOW_ASYNC_KEYBOARD : XCB_ALLOW_REPLAY_KEYBOARD, event.time);
    connection_.flush();
}

void X11KeyboardService::handleRawKey(xcb_keycode_t keycode, bool pressed) {
    if (!tap_ || !tap_->isEnabled() || !modifierFlagOfKey_[keycode]) return;
    if (pressed) heldModifierKeys_.insert(keycode);
    else heldModifierKeys_.erase(keycode);
    std::uint64_t flags = 0;
    for (auto key : heldModifierKeys_) flags |= modifierFlagOfKey_[key];
    if (flags == heldFlags_) return;
    heldFlags_ = flags;
    tap_->deliver(KeyEvent{KeyEventType::flagsChanged, vocabularyCode(keycode).value_or(0), flags});
}

std::optional<std::uint64_t> X11KeyboardService::heldModifierFlags() {
    if (connection_.isBroken()) return std::nullopt;
    xcb_connection_t* c = connection_.xcb();
    Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, xcb_query_pointer(c, connection_.root()), nullptr));
    if (!pointer) return std::nullopt;
    const std::uint64_t held = flagsOf(pointer->mask);
    // A release that never came as an event (keys sent through XTest while another client
    // held a grab) leaves its key counted as held: the server knows better.
    std::erase_if(heldModifierKeys_, [&](xcb_keycode_t key) { return (modifierFlagOfKey_[key] & held) == 0; });
    heldFlags_ = 0;
    for (auto key : heldModifierKeys_) heldFlags_ |= modifierFlagOfKey_[key];
    return held;
}

std::expected<std::unique_ptr<KeyboardTap>, TapError> X11KeyboardService::createTap(std::function<bool(const KeyEvent&)> handler) {
    if (tap_) return std::unexpected(TapError::creationFailed);
    return std::make_unique<Tap>(*this, std::move(handler));
}

bool X11KeyboardService::postKeyPress(std::uint16_t keyCode, KeyModifiers modifiers) {
    if (!connection_.hasXTest()) return false;
    auto keycodes = keysOfCode(symbols_, keyCode);
    if (keycodes.empty()) return false;
    std::vector<xcb_keycode_t> held;
    auto modifierKey = [&](std::uint64_t flag) -> std::optional<xcb_keycode_t> {
        for (std::size_t k = 0; k < modifierFlagOfKey_.size(); ++k)
            if (modifierFlagOfKey_[k] == flag) return static_cast<xcb_keycode_t>(k);
        return std::nullopt;
    };
    const std::pair<KeyModifiers, std::uint64_t> order[] = {{KeyModifiers::control, eventflags::control},
                                                            {KeyModifiers::option, eventflags::option},
                                                            {KeyModifiers::shift, eventflags::shift},
                                                            {KeyModifiers::command, eventflags::command}};
    for (const auto& [modifier, flag] : order) {
        if (!modifiers.contains(modifier)) continue;
        auto key = modifierKey(flag);
        if (!key) return false;
        held.push_back(*key);
    }
    auto* c = connection_.xcb();
    const auto root = connection_.root();
    for (auto key : held) xcb_test_fake_input(c, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_test_fake_input(c, XCB_KEY_PRESS, keycodes.front(), XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_test_fake_input(c, XCB_KEY_RELEASE, keycodes.front(), XCB_CURRENT_TIME, root, 0, 0, 0);
    for (auto it = held.rbegin(); it != held.rend(); ++it) xcb_test_fake_input(c, XCB_KEY_RELEASE, *it, XCB_CURRENT_TIME, root, 0, 0, 0);
    connection_.flush();
    return true;
}

// ------------------------------------------------------------------------------------------
X11PointerService::X11PointerService(X11Desktop& desktop) : desktop_(desktop) {
    listener_ = desktop_.connection().listen([this](const xcb_generic_event_t& e) { listen(e); });
}

X11PointerService::~X11PointerService() {
    *alive_ = false;
    if (!handlers_.empty()) desktop_.connection().wantRawButtons(false);
}

Point X11PointerService::location() {
    auto* c = desktop_.connection().xcb();
    Reply<xcb_query_pointer_reply_t> r(xcb_query_pointer_reply(c, xcb_query_pointer(c, desktop_.connection().root()), nullptr));
    if (!r) return Point{0, 0};
    auto origin = desktop_.origin();
    return Point{r->root_x - origin.x, r->root_y - origin.y};
}

Subscription X11PointerService::monitorMouseDown(std::function<void(Point, MouseButton)> handler) {
    if (handlers_.empty()) desktop_.connection().wantRawButtons(true);
    auto id = next_++;
    handlers_.emplace(id, std::move(handler));
    std::weak_ptr<bool> alive = alive_;
    return Subscription([this, alive, id] {
        if (auto a = alive.lock(); !a || !*a) return;
        if (handlers_.erase(id) && handlers_.empty()) desktop_.connection().wantRawButtons(false);
    });
}

void X11PointerService::listen(const xcb_generic_event_t& event) {
    if (handlers_.empty() || !isGenericOf(event, desktop_.connection().xinputOpcode(), XCB_INPUT_RAW_BUTTON_PRESS)) return;
    const auto& raw = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(event);
    MouseButton button;
    switch (raw.detail) {
    case 1: button = MouseButton::left; break;
    case 3: button = MouseButton::right; break;
    case 4: case 5: case 6: case 7: return;  // wheel steps
    default: button = MouseButton::other; break;
    }
    auto where = location();
    auto handlers = handlers_;
    for (auto& [id, h] : handlers) h(where, button);
}

}  // namespace mosaro::platform::x11
